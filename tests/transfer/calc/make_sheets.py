#!/usr/bin/python3
"""Writes the workbooks from which make-fixtures.sh has LibreOffice Calc save the CSV fixtures: what a
workshop keeps in its own spreadsheet before it adopts the program, oldest first, with its dates as date
cells and its numbers as texts."""
import datetime
import sys

import openpyxl

TITLES = ["Cincere", "Appartenant", "Matricule Vehicule", "Marque", "Type", "N° Serie", "Marque Reservoir",
          "N° Reservoir", "Epreuve", "Capacity", "Date"]


def sheet(path, owners, rows, blank_after):
    book = openpyxl.Workbook()
    ws = book.active
    ws.append(TITLES)
    start = datetime.datetime(2026, 5, 11, 8, 30)
    for n in range(rows):
        owner = owners[n % len(owners)]
        values = ["%06d" % (759 + n), owner, "%05d-116-16" % (n + 1), "RENAULT", "CLIO", "VF1%014d" % n,
                  "TOMASETTO", "0%d" % (4410 + n), "03/2025", "60 L", start + datetime.timedelta(days=n, minutes=5 * n)]
        ws.append(values)
        row = ws.max_row
        for column in range(1, 11):
            ws.cell(row, column).number_format = "@"
        ws.cell(row, 11).number_format = "dd/mm/yy hh:mm"  # what Calc shows a French user
        if n + 1 == blank_after:
            ws.append([])  # an empty row inside the list: Calc saves it as separators only
    book.save(path)


folder = sys.argv[1]
sheet(folder + "/atelier-fr.xlsx", ["MÉLANIE GARÇON", "BENALI KARIM", "L'ŒUVRE SÂRL"], 23, 12)
sheet(folder + "/atelier-ar.xlsx", ["محمد بن علي", "سعيد"], 3, 0)
