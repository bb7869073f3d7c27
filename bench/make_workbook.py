#!/usr/bin/python3
"""A workbook of generated people for the list benchmark: the rows of bench/make_people.py as an
.xlsx written by openpyxl, with date cells. Usage: make_workbook.py PLACES_CSV ROWS OUT.xlsx"""
import csv
import datetime
import io
import os
import subprocess
import sys

from openpyxl import Workbook

places, rows, out = sys.argv[1], int(sys.argv[2]), sys.argv[3]
here = os.path.dirname(os.path.abspath(__file__))
text = subprocess.run([sys.executable, os.path.join(here, "make_people.py"), places, str(rows)],
                      check=True, capture_output=True, text=True).stdout
wb = Workbook(write_only=True)
ws = wb.create_sheet("Persone")
reader = csv.reader(io.StringIO(text), delimiter=";")
header = next(reader)
ws.append(header)
date_at = header.index("data_nascita") if "data_nascita" in header else None
for row in reader:
    if date_at is not None:
        try:
            d, m, y = (int(x) for x in row[date_at].split("/"))
            row[date_at] = datetime.date(y if y > 99 else 1900 + y, m, d)
        except ValueError:
            pass
    ws.append(row)
wb.save(out)
