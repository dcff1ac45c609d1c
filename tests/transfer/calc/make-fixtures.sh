#!/usr/bin/env bash
# Makes the CSV fixtures of this folder with LibreOffice Calc itself, as a user saving "Text CSV" would:
# atelier-fr.csv (UTF-8, ";"), atelier-1252.csv (Windows-1252, ";", as a French Excel), atelier-1256.csv
# (Windows-1256, ";", as an Arabic one) and atelier-tab.csv (UTF-8, tab). Run it again only to remake them.
# Needs python3-openpyxl and libreoffice-calc-nogui.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
/usr/bin/python3 "$here/make_sheets.py" "$work"
convert() { # workbook, filter options (separator, quote, character set), fixture name
  soffice -env:UserInstallation="file://$work/profile" --headless --convert-to "csv:Text - txt - csv (StarCalc):$2" \
    --outdir "$work/out" "$work/$1" >/dev/null
  mv "$work/out/${1%.xlsx}.csv" "$here/$3"
}
convert atelier-fr.xlsx 59,34,76 atelier-fr.csv
convert atelier-fr.xlsx 59,34,1 atelier-1252.csv
convert atelier-ar.xlsx 59,34,38 atelier-1256.csv
convert atelier-fr.xlsx 9,34,76 atelier-tab.csv
