#!/usr/bin/python3
"""Writes a tag list in the tag view layout with xlwt (Debian's python3-xlwt),
which stores a text whose characters are all below U+0100 in 8 bits.

    xlwt_tag_rows.py FILE ROWS_JSON

ROWS_JSON is a list of rows from row 1 on, each a list of cells from column 0
on: a number is written as a number, a text as a text, null leaves the cell.
"""
import json
import sys

import xlwt

HEADER = ["ID", "Name", "RegType", "RegAddress", "DataType", "ModbusType", "ModbusAddress", "Description"]


def main(path, rows_json):
    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet("Sheet1")
    for column, title in enumerate(HEADER):
        sheet.write(0, column, title)
    for row, cells in enumerate(json.loads(rows_json), start=1):
        for column, value in enumerate(cells):
            if value is not None:
                sheet.write(row, column, value)
    book.save(path)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
