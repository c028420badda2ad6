# The work of scripts/excel-differential (see its header): reads, edits and compares.
# Arguments: FOLDER OUTDIR JOBS BOOK_SECONDS; the program in the EXCELSHEETS variable.

import concurrent.futures
import csv
import datetime
import json
import os
import re
import shutil
import subprocess
import sys
import threading

FOLDER, OUT, JOBS, BOOK_SECONDS = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
EXCELSHEETS = os.environ["EXCELSHEETS"]
MODES = ["add", "append", "overwrite"]
EDIT_ROWS = [["alpha", "1.5", "2024-02-29"], ["béta ü", "-3", "1999-12-31"],
             ["x", "42", "2000-01-01"]]
ERRORS = {"#NULL!", "#DIV/0!", "#VALUE!", "#REF!", "#NAME?", "#NUM!", "#N/A",
          "#GETTING_DATA", "#SPILL!", "#CALC!"}

# Reads each sheet with openpyxl or xlrd in a process of its own (bounded in time), printing
# {"sheet": name, "rows": [[value, ...]]} lines; values are tagged to keep their kind.
LIBRARY_READER = r'''
import datetime, json, sys
path = sys.argv[1]
def tag(v):
    if v is None: return ""
    if isinstance(v, bool): return {"b": v}
    if isinstance(v, (int, float)): return {"n": v}
    if isinstance(v, datetime.datetime): return {"d": v.isoformat()}
    if isinstance(v, datetime.date): return {"d": datetime.datetime(v.year, v.month, v.day).isoformat()}
    if isinstance(v, datetime.time): return {"t": v.isoformat()}
    if isinstance(v, datetime.timedelta): return {"dur": v.total_seconds()}
    return str(v)
try:
    if path.lower().endswith(".xls"):
        import xlrd
        book = xlrd.open_workbook(path, on_demand=True)
        for sheet in book.sheets():
            rows = []
            for r in range(sheet.nrows):
                row = []
                for c in range(sheet.ncols):
                    cell = sheet.cell(r, c)
                    if cell.ctype == xlrd.XL_CELL_DATE:
                        try:
                            row.append(tag(xlrd.xldate_as_datetime(cell.value, book.datemode)))
                        except Exception:
                            row.append(tag(cell.value))
                    elif cell.ctype == xlrd.XL_CELL_BOOLEAN:
                        row.append({"b": bool(cell.value)})
                    elif cell.ctype == xlrd.XL_CELL_ERROR:
                        row.append("")
                    else:
                        row.append(tag(cell.value))
                rows.append(row)
            print(json.dumps({"sheet": sheet.name, "rows": rows}))
    else:
        import warnings
        warnings.simplefilter("ignore")
        import openpyxl
        book = openpyxl.load_workbook(path, data_only=True, read_only=False)
        for sheet in book.worksheets:
            rows = [[tag(v) for v in row] for row in sheet.iter_rows(values_only=True)]
            print(json.dumps({"sheet": sheet.title, "rows": rows}))
except Exception as e:
    print(json.dumps({"error": "%s: %s" % (type(e).__name__, e)}))
'''


def run(command, timeout, cwd=None):
    """(exit code or None on a timeout, stdout, stderr); a command that runs past the time
    bound is ended with every process it started (soffice hands its work to another)."""
    p = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, cwd=cwd,
                         start_new_session=True)
    try:
        out, err = p.communicate(timeout=timeout)
        return p.returncode, out.decode("utf-8", "replace"), err.decode("utf-8", "replace")
    except subprocess.TimeoutExpired:
        try:
            os.killpg(p.pid, 9)
        except ProcessLookupError:
            pass
        p.communicate()
        return None, "", "timed out"


def json_lines(text):
    out = []
    for line in text.splitlines():
        try:
            out.append(json.loads(line))
        except ValueError:
            pass
    return out


def sheets_of(lines):
    """name -> rows, and the error of the whole book or None."""
    sheets, error = {}, None
    for item in lines:
        if "sheet" in item:
            sheets[item["sheet"]] = item.get("rows") if "rows" in item else {"error": item.get("error")}
        elif "error" in item:
            error = item["error"]
    return sheets, error


DATE_ISO = re.compile(r"^(\d{4})-(\d{2})-(\d{2})(?:[T ](\d{2}):(\d{2})(?::(\d{2})(?:\.(\d{1,3}))?)?)?$")
DATE_US = re.compile(r"^(\d{1,2})/(\d{1,2})/(\d{2,4})(?: (\d{1,2}):(\d{2})(?::(\d{2}))?(?: ?([AP]M))?)?$")
TIME_ONLY = re.compile(r"^(\d{1,2}):(\d{2})(?::(\d{2})(?:\.(\d+))?)?(?: ?([AP]M))?$")
# Minutes and seconds with their fraction (a duration's [mm]:ss.00 format).
MINUTES_SECONDS = re.compile(r"^(\d+):(\d{2})\.(\d+)$")


EPOCH = datetime.datetime(1899, 12, 31)


def serial(seconds):
    """A time of day or a duration as the day serial it is (compared with a tolerance)."""
    return "S:%.6f" % (seconds / 86400)


def canon_datetime(d):
    # Times of day and durations (serials before the day Excel's 1900 calendar gets wrong)
    # are compared as serials: readers show them as times, durations or early dates.
    if datetime.datetime(1899, 12, 30) <= d < datetime.datetime(1900, 3, 1):
        return serial((d - EPOCH).total_seconds())
    ms = round(d.microsecond / 1000)
    if (d.hour, d.minute, d.second, ms) == (0, 0, 0, 0):
        return "D:" + d.strftime("%Y-%m-%d")
    return "D:" + d.strftime("%Y-%m-%dT%H:%M:%S") + (".%03d" % ms if ms else "")


def canon_number(x):
    if x != x or x in (float("inf"), float("-inf")):
        return ""
    if x == 0:
        return "N:0"
    return "N:" + ("%.14g" % x)


def canon_text(s, lo=False):
    s = s.replace("\r\n", "\n").replace("\r", "\n")
    if s in ERRORS or (lo and s.startswith("Err:")):
        return ""
    if s == "":
        return ""
    m = DATE_ISO.match(s)
    if m:
        try:
            y, mo, d, h, mi, se, ms = m.groups()
            return canon_datetime(datetime.datetime(int(y), int(mo), int(d), int(h or 0),
                                                    int(mi or 0), int(se or 0),
                                                    int((ms or "0").ljust(3, "0")) * 1000))
        except ValueError:
            pass
    if lo:
        m = DATE_US.match(s)
        if m:
            try:
                mo, d, y, h, mi, se, ampm = m.groups()
                y = int(y)
                if y < 100:
                    y += 1900 if y >= 30 else 2000
                h = int(h or 0) % 12 + (12 if ampm == "PM" else 0) if ampm else int(h or 0)
                day = datetime.datetime(y, int(mo), int(d), h, int(mi or 0), int(se or 0))
                # LibreOffice counts the days before 1900-03-01 from 1899-12-30, without the
                # day Excel's 1900 calendar adds: the same serial shows one day earlier.
                if day < datetime.datetime(1900, 3, 1):
                    day += datetime.timedelta(days=1)
                return canon_datetime(day)
            except ValueError:
                pass
        if s.endswith("%"):
            try:
                return canon_number(float(s[:-1]) / 100)
            except ValueError:
                pass
        if s in ("TRUE", "FALSE"):
            return s.lower()
    # Times of day and durations as each reader shows them ("12:00", "30:55.20").
    m = MINUTES_SECONDS.match(s)
    if m:
        mi, se, frac = m.groups()
        return serial(int(mi) * 60 + int(se) + float("0." + frac))
    m = TIME_ONLY.match(s)
    if m:
        h, mi, se, frac, ampm = m.groups()
        h = int(h) % 12 + (12 if ampm == "PM" else 0) if ampm else int(h)
        return serial(h * 3600 + int(mi) * 60 + int(se or 0) + float("0." + (frac or "0")))
    if s in ("true", "false"):
        return s
    try:
        if s.strip() == s and not re.search(r"[a-zA-Z]", s.replace("E", "").replace("e", "")):
            return canon_number(float(s))
    except ValueError:
        pass
    return s


def canon_library(v):
    if v == "" or v is None:
        return ""
    if isinstance(v, dict):
        if "b" in v:
            return "true" if v["b"] else "false"
        if "n" in v:
            return canon_number(float(v["n"]))
        if "d" in v:
            return canon_datetime(datetime.datetime.fromisoformat(v["d"]))
        if "dur" in v:
            return serial(v["dur"])
        if "t" in v:
            t = datetime.time.fromisoformat(v["t"])
            return serial(t.hour * 3600 + t.minute * 60 + t.second + t.microsecond / 1e6)
    return canon_text(str(v))


def grid(rows, canon, lead_trimmed=True):
    """Canonical cells, trailing empties and (unless told otherwise) leading empty columns
    dropped."""
    g = [[canon(v) for v in row] for row in rows]
    for row in g:
        while row and row[-1] == "":
            row.pop()
    while g and not g[-1]:
        g.pop()
    if not lead_trimmed:
        return g
    lead = min((next(i for i, v in enumerate(row) if v != "") for row in g if row), default=0)
    return [row[lead:] for row in g]


def quarrow_grid(rows, other_rows):
    """Quarrow's cells; a cell with "|" (a hyperlink's target appended to its text, or a
    text holding one) stays text, and same() compares it."""
    return grid(rows, lambda v: v if "|" in v else canon_text(v))


def cell_name(r, c):
    name = ""
    c += 1
    while c:
        c, rem = divmod(c - 1, 26)
        name = chr(65 + rem) + name
    return "%s%d" % (name, r + 1)


# LibreOffice's CSV gives a boolean read from an .xls file as 1 or 0.
SAME = {("true", "N:1"), ("false", "N:0")}


def same(a, b):
    """Whether two canonical cells differ only by the readers' precision: numbers to 12
    digits, serials to a second, dates and times to a second (LibreOffice's text drops the
    milliseconds)."""
    if a == b or (a, b) in SAME or (b, a) in SAME:
        return True
    # Quarrow appends a hyperlink's target to its cell after "|".
    for x, y in ((a, b), (b, a)):
        if "|" in x and "|" not in y:
            for cut in [i for i, c in enumerate(x) if c == "|"]:
                if same(canon_text(x[:cut]), y):
                    return True
        if "|" in x and x.startswith(y + "|"):
            return True
    for prefix, tolerance in (("N:", None), ("S:", 1.5 / 86400)):
        if a.startswith(prefix) and b.startswith(prefix):
            try:
                x, y = float(a[2:]), float(b[2:])
            except ValueError:
                return False
            if tolerance is None:
                return abs(x - y) <= 1e-12 * max(abs(x), abs(y))
            return abs(x - y) <= tolerance
    if a.startswith("D:") and b.startswith("D:"):
        return a.split(".")[0] == b.split(".")[0]
    return False


def compare(a, b):
    """(count, first differences) between two canonical grids."""
    diffs = []
    for r in range(max(len(a), len(b))):
        ra = a[r] if r < len(a) else []
        rb = b[r] if r < len(b) else []
        for c in range(max(len(ra), len(rb))):
            va = ra[c] if c < len(ra) else ""
            vb = rb[c] if c < len(rb) else ""
            if not same(va, vb):
                diffs.append((r, c, va, vb))
    return len(diffs), diffs[:2]


def lo_profile():
    local = threading.local()
    return local


PROFILES = {}
PROFILE_LOCK = threading.Lock()


def profile_dir():
    me = threading.get_ident()
    with PROFILE_LOCK:
        if me not in PROFILES:
            PROFILES[me] = os.path.join(OUT, "profiles", str(len(PROFILES)))
        return PROFILES[me]


def libreoffice(files, outdir):
    """path -> {sheet: rows} from LibreOffice's CSV export of every sheet."""
    os.makedirs(outdir, exist_ok=True)
    command = ["soffice", "-env:UserInstallation=file://" + profile_dir(), "--headless",
               "--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76,1,,1033,false,true,"
               "false,false,false,-1", "--outdir", outdir] + files
    code, out, err = run(command, BOOK_SECONDS * 2)
    result = {f: {} for f in files}
    if code is None:
        return result, "LibreOffice timed out"
    # "Writing sheet NAME -> PATH" for each sheet; the files come in order.
    written = re.findall(r"^Writing sheet (.*) -> (.*)$", out, re.M)
    for name, path in written:
        base = os.path.basename(path)
        for f in files:
            stem = os.path.splitext(os.path.basename(f))[0]
            if base.startswith(stem + "-"):
                try:
                    with open(path, newline="", encoding="utf-8", errors="replace") as fh:
                        result[f][name] = list(csv.reader(fh))
                except OSError:
                    pass
                break
    return result, None


def check_book(index, book):
    work = os.path.join(OUT, "work", "%04d" % index)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    ext = os.path.splitext(book)[1].lower()
    paths = {"orig": os.path.join(work, "orig" + ext)}
    shutil.copyfile(book, paths["orig"])
    for mode in MODES:
        paths[mode] = os.path.join(work, mode + ext)
        shutil.copyfile(book, paths[mode])
    lines = []
    name = os.path.relpath(book, FOLDER)

    quarrow = {}
    for key in ["orig"] + MODES:
        command = [EXCELSHEETS] + (["--edit", key] if key != "orig" else []) + [paths[key]]
        code, out, err = run(command, BOOK_SECONDS)
        if code is None:
            lines.append("%s: quarrow %s: timed out" % (name, key))
            quarrow[key] = ({}, "timed out")
            continue
        sheets, error = sheets_of(json_lines(out))
        edit_error = next((i.get("error") for i in json_lines(out) if "edit" in i), None)
        if code not in (0, 1) and not error:
            error = "exit %s: %s" % (code, err.strip()[-200:])
        quarrow[key] = (sheets, error or edit_error)
    library = {}
    for key in ["orig"] + MODES:
        code, out, err = run([sys.executable, "-c", LIBRARY_READER, paths[key]], BOOK_SECONDS)
        library[key] = sheets_of(json_lines(out)) if code is not None else ({}, "timed out")
    lo, lo_error = libreoffice([paths[k] for k in ["orig"] + MODES], os.path.join(work, "lo"))
    office = {k: (lo[paths[k]], lo_error) for k in ["orig"] + MODES}
    readers = [("libreoffice", office, lambda v: canon_text(v, lo=True)),
               ("xlrd" if ext == ".xls" else "openpyxl", library, canon_library)]

    # Reading: Quarrow against each reader, sheet by sheet.
    q_sheets, q_error = quarrow["orig"]
    if q_error:
        others = ", ".join("%s %s" % (label, "reads it" if data["orig"][0] else "fails too")
                           for label, data, _ in readers)
        lines.append("%s: read: quarrow refuses: %s (%s)" % (name, q_error, others))
    for label, data, canon in readers:
        o_sheets, o_error = data["orig"]
        if o_error and not q_error:
            lines.append("%s: read: %s fails: %s" % (name, label, o_error))
        for sheet, q_rows in q_sheets.items():
            if isinstance(q_rows, dict):
                lines.append("%s [%s]: read: quarrow refuses the sheet: %s" % (name, sheet, q_rows["error"]))
                continue
            if sheet not in o_sheets:
                if not o_error:
                    lines.append("%s [%s]: read: %s has no such sheet" % (name, sheet, label))
                continue
            count, first = compare(quarrow_grid(q_rows, o_sheets[sheet]), grid(o_sheets[sheet], canon))
            if count:
                lines.append("%s [%s]: read: %d cell(s) differ from %s: %s" % (
                    name, sheet, count, label, "; ".join(
                        "%s quarrow=%r %s=%r" % (cell_name(r, c), a, label, b) for r, c, a, b in first)))

    # Edits: every other sheet reads as before, the edited sheet as what was written.
    expected = grid(EDIT_ROWS, canon_text)
    first_sheet = next(iter(q_sheets), None)
    for mode in MODES:
        e_sheets, e_error = quarrow[mode]
        if e_error:
            if not q_error:
                lines.append("%s: edit %s: quarrow fails: %s" % (name, mode, e_error))
            continue
        target = "QuarrowAdded" if mode == "add" else first_sheet
        if target is None:
            continue
        for label, data, canon in readers + [("quarrow", quarrow, lambda v: v if "|" in v else canon_text(v))]:
            before, b_error = data["orig"]
            after, a_error = data[mode]
            if a_error and not b_error:
                lines.append("%s: edit %s: %s cannot read the copy: %s" % (name, mode, label, a_error))
                continue
            if b_error:
                continue
            for sheet, rows in before.items():
                if sheet == target or isinstance(rows, dict):
                    continue
                if sheet not in after:
                    lines.append("%s [%s]: edit %s: %s lost the sheet" % (name, sheet, mode, label))
                    continue
                count, first = compare(grid(rows, canon), grid(after[sheet], canon))
                if count:
                    lines.append("%s [%s]: edit %s: %s reads %d cell(s) changed: %s" % (
                        name, sheet, mode, label, count, "; ".join(
                            "%s %r -> %r" % (cell_name(r, c), a, b) for r, c, a, b in first)))
            if target not in after or isinstance(after.get(target), dict):
                lines.append("%s [%s]: edit %s: %s finds no edited sheet" % (name, target, mode, label))
                continue
            # Quarrow reads from the first column that holds a value: its rows of an edited
            # sheet are compared from there, the other readers' from column A.
            from_a = label != "quarrow"
            got = grid(after[target], canon, lead_trimmed=not from_a)
            if mode == "append":
                old_rows = before.get(target, [])
                old = grid(old_rows, canon, lead_trimmed=not from_a) if not isinstance(old_rows, dict) else []
                # Quarrow's rows start at its first column with a value, which the appended
                # rows move to A: only the rows it appended are compared for it.
                count, first = compare(got[:len(old)], old) if from_a else (0, [])
                tail = [row for row in got[len(old):] if row]
                count2, first2 = compare(tail[-3:], expected)
                count += count2
                first = first + first2
            else:
                count, first = compare(got, expected)
            if count:
                lines.append("%s [%s]: edit %s: %s reads %d cell(s) not as written: %s" % (
                    name, target, mode, label, count, "; ".join(
                        "%s %r / %r" % (cell_name(r, c), a, b) for r, c, a, b in first)))
    return lines


def main():
    books = []
    for directory, _, files in os.walk(FOLDER):
        for f in sorted(files):
            if f.lower().endswith((".xls", ".xlsx", ".xlsm")):
                books.append(os.path.join(directory, f))
    books.sort()
    os.makedirs(OUT, exist_ok=True)
    total = 0
    differing = 0
    with open(os.path.join(OUT, "differences.txt"), "w") as report, \
            concurrent.futures.ThreadPoolExecutor(JOBS) as pool:
        futures = {pool.submit(check_book, i, b): b for i, b in enumerate(books)}
        for future in concurrent.futures.as_completed(futures):
            try:
                lines = future.result()
            except Exception as e:  # a fault of this script: say so, go on
                lines = ["%s: the check failed: %s: %s" % (futures[future], type(e).__name__, e)]
            total += 1
            differing += 1 if lines else 0
            for line in lines:
                print(line, flush=True)
                report.write(line + "\n")
            report.flush()
    print("%d workbook(s) checked, %d with differences; lines kept in %s" % (
        total, differing, os.path.join(OUT, "differences.txt")))


main()
