#!/usr/bin/python3
"""Writes a tag list in the tag view layout whose Name and RegAddress cells
are formulas, with xlwt (Debian's python3-xlwt). xlwt stores no formula
results, so each formula record here carries the result Excel would have
stored: a number in the record, a text in the STRING record after it.

    xlwt_formula_tags.py FILE
"""
import struct
import sys

import xlwt
from xlwt import Cell

# (row, column) -> (formula, stored result)
FORMULAS = {
    (1, 1): ('"F"&"Name"', "FName"),
    (1, 3): ("10+5", 15.0),
    (2, 1): ("6*7", 42.0),
    (2, 3): ('"4"&"0"&"0"&"0"&"1"', "40001"),
    (3, 1): ('""', ""),
}


def formula_with_result(cell):
    result = FORMULAS[(cell.rowx, cell.colx)][1]
    if isinstance(result, str):
        value = b"\0" * 6 + struct.pack("<H", 0xFFFF)
    else:
        value = struct.pack("<d", result)
    data = struct.pack("<3H", cell.rowx, cell.colx, cell.xf_idx) + value + struct.pack("<HL", 0, 0) + cell.frmla.rpn()
    record = struct.pack("<HH", 0x0006, len(data)) + data
    if isinstance(result, str):
        text = struct.pack("<HB", len(result), 1) + result.encode("utf-16-le")
        record += struct.pack("<HH", 0x0207, len(text)) + text
    return record


Cell.FormulaCell.get_biff_data = formula_with_result


def main(path):
    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet("Sheet1")
    header = ["ID", "Name", "RegType", "RegAddress", "DataType", "ModbusType", "ModbusAddress", "Description"]
    for column, title in enumerate(header):
        sheet.write(0, column, title)
    for row in (1, 2, 3):
        sheet.write(row, 0, row)
        sheet.write(row, 2, "4X")
        sheet.write(row, 4, "Word")
        sheet.write(row, 5, "4X(Holding Register)")
        sheet.write(row, 6, 10 * row)
        sheet.write(row, 7, "row %d" % row)
    for (row, column), (formula, _) in FORMULAS.items():
        sheet.write(row, column, xlwt.Formula(formula))
    book.save(path)


if __name__ == "__main__":
    main(sys.argv[1])
