"""One benchmark task in pandas: pandas_task.py TASK OUTPUT SALES [CUSTOMERS]

Columns are read with pandas' own type inference, as a user would; prices are written back
with two decimals so that the output text matches the input's.
"""
import sys

import pandas as pd


def main():
    if len(sys.argv) < 4:
        sys.exit("usage: pandas_task.py TASK OUTPUT SALES [CUSTOMERS]")
    task, out, sales_path = sys.argv[1:4]
    sales = pd.read_csv(sales_path)
    if task == "copy":
        result = sales
    elif task == "sort":
        result = sales.sort_values(["region", "price"], ascending=[True, False], kind="stable")
    elif task == "filter":
        result = sales[(sales["region"] == "North") & (sales["qty"] > 10)]
    elif task == "join":
        customers = pd.read_csv(sys.argv[4])
        result = sales.merge(customers, on="customer", how="inner")
    elif task == "lookup":
        customers = pd.read_csv(sys.argv[4], usecols=["customer", "name"])
        result = sales.merge(customers, on="customer", how="left")
    elif task == "dedupe":
        result = sales.drop_duplicates(["customer", "product"], keep="first")
    elif task == "case":
        result = sales.assign(note=sales["note"].str.upper())
    else:
        sys.exit("pandas_task.py: unknown task '%s'" % task)
    result.to_csv(out, index=False, float_format="%.2f")


if __name__ == "__main__":
    main()
