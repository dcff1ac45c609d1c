#!/usr/bin/python3
"""Prints a workbook's first sheet as JSON, cell types and formats included, for the tests to compare."""
import datetime
import json
import sys

import openpyxl


def cell(c):
    value = c.value
    if isinstance(value, datetime.datetime):
        value = value.isoformat(timespec="seconds")
    elif value is not None:
        value = str(value)
    return {"value": value, "type": c.data_type, "format": c.number_format, "bold": bool(c.font.b)}


book = openpyxl.load_workbook(sys.argv[1])
sheet = book.worksheets[0]
json.dump({
    "sheet": sheet.title,
    "freeze": sheet.freeze_panes,
    "widths": [sheet.column_dimensions[openpyxl.utils.get_column_letter(i)].width
               for i in range(1, sheet.max_column + 1)],
    "rows": [[cell(c) for c in row] for row in sheet.iter_rows()],
}, sys.stdout)
