// One benchmark task in DuckDB (Node client):
//   node duckdb_task.mjs TASK OUTPUT THREADS SALES [CUSTOMERS]
// THREADS is a number or "all" (DuckDB's default: every core). Prices are read as
// DECIMAL(10,2) so that they are written back with their two decimals.
import { DuckDBInstance } from '@duckdb/node-api';

const [task, out, threads, salesPath, customersPath] = process.argv.slice(2);
if (!salesPath) {
    console.error('usage: node duckdb_task.mjs TASK OUTPUT THREADS SALES [CUSTOMERS]');
    process.exit(2);
}
const quote = (text) => "'" + String(text).replace(/'/g, "''") + "'";
const sales = `read_csv(${quote(salesPath)}, header = true, types = {'price': 'DECIMAL(10,2)'})`;

const queries = {
    copy: `SELECT * FROM ${sales}`,
    sort: `SELECT * FROM ${sales} ORDER BY region ASC, price DESC`,
    filter: `SELECT * FROM ${sales} WHERE region = 'North' AND qty > 10`,
    join: customersPath
        ? `SELECT * FROM ${sales} s JOIN read_csv(${quote(customersPath)}, header = true) c
           USING (customer)`
        : null,
    lookup: customersPath
        ? `SELECT s.*, c.name FROM ${sales} s LEFT JOIN
           read_csv(${quote(customersPath)}, header = true) c USING (customer)`
        : null,
    // The sales ids rise with the file order, so the lowest id is the first row of a group.
    case: `SELECT * REPLACE (upper(note) AS note) FROM ${sales}`,
    dedupe: `SELECT * FROM ${sales}
             QUALIFY row_number() OVER (PARTITION BY customer, product ORDER BY id) = 1`,
};
if (!queries[task]) {
    console.error(`duckdb_task.mjs: unknown task '${task}' or missing customers file`);
    process.exit(2);
}

const options = threads && threads !== 'all' ? { threads: String(threads) } : {};
const instance = await DuckDBInstance.create(':memory:', options);
const connection = await instance.connect();
await connection.run(`COPY (${queries[task]}) TO ${quote(out)} (HEADER, DELIMITER ',')`);
