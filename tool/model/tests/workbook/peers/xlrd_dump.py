#!/usr/bin/python3
"""Reads an .xls workbook with xlrd.

xlrd_dump.py FILE
    Prints each sheet as "sheet<TAB>index<TAB>name" followed by one line per
    cell that holds a value: "row<TAB>column<TAB>kind<TAB>value", kind being
    "number" (printed with %.17g; booleans as 0 and 1) or "text" (with
    backslash, tab, CR and LF escaped). Empty, blank and error cells are left out.

xlrd_dump.py --time RUNS FILE
    Opens the workbook and reads every cell value RUNS times and prints the
    median time of one run in milliseconds, measured inside Python.
"""
import statistics
import sys
import time

import xlrd


def escape(text):
    return (text.replace("\\", "\\\\").replace("\t", "\\t")
            .replace("\r", "\\r").replace("\n", "\\n"))


def dump(path):
    book = xlrd.open_workbook(path)
    out = []
    for index, sheet in enumerate(book.sheets()):
        out.append("sheet\t%d\t%s" % (index, escape(sheet.name)))
        for row in range(sheet.nrows):
            for column, cell in enumerate(sheet.row(row)):
                if cell.ctype in (xlrd.XL_CELL_NUMBER, xlrd.XL_CELL_DATE, xlrd.XL_CELL_BOOLEAN):
                    out.append("%d\t%d\tnumber\t%.17g" % (row, column, float(cell.value)))
                elif cell.ctype == xlrd.XL_CELL_TEXT:
                    out.append("%d\t%d\ttext\t%s" % (row, column, escape(cell.value)))
    sys.stdout.buffer.write(("\n".join(out) + "\n").encode("utf-8"))


def read_all(path):
    book = xlrd.open_workbook(path)
    count = 0
    for sheet in book.sheets():
        for row in range(sheet.nrows):
            for value in sheet.row_values(row):
                count += value is not None
    return count


def time_reads(runs, path):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        read_all(path)
        times.append((time.perf_counter() - start) * 1000.0)
    print("%.3f" % statistics.median(times))


if __name__ == "__main__":
    if len(sys.argv) == 4 and sys.argv[1] == "--time":
        time_reads(int(sys.argv[2]), sys.argv[3])
    elif len(sys.argv) == 2:
        dump(sys.argv[1])
    else:
        sys.exit(__doc__)
