#!/usr/bin/python3
"""Makes lista.xlsx, the small list of the list window's tests, as an office keeps one: written by
openpyxl with real date cells, then saved again by LibreOffice, so the committed file is
LibreOffice's own. Usage: make_lista.py OUTDIR (needs python3-openpyxl and soffice)."""
import datetime
import os
import subprocess
import sys
import tempfile

import openpyxl

ROWS = [
    # COGNOME, NOME, Data di nascita, Sesso, Comune di nascita, Prov.
    ("Rossi", "Mario", datetime.date(1980, 1, 1), "M", "Roma", "RM"),         # ok
    ("Verdi", "Anna", datetime.date(1925, 5, 15), "F", "Vignola", ""),        # ambiguo
    ("Bianchi", "Luca", "31/02/1990", "M", "Milano", "MI"),                   # errore: no such day
    ("Neri", "Giulia", datetime.date(1985, 10, 10), "F", "Reggio Emilia", ""),  # non trovato
    (None, None, None, None, None, None),                                     # blank, kept
    ("Gialli", "Paolo", datetime.date(1960, 3, 3), "M", "Torino", "TO"),      # ok
]


def main():
    out = sys.argv[1]
    book = openpyxl.Workbook()
    sheet = book.active
    sheet.title = "Dipendenti"
    sheet.append(["COGNOME", "NOME", "Data di nascita", "Sesso", "Comune di nascita", "Prov."])
    for row in ROWS:
        sheet.append(list(row))
    for cell in sheet["C"][1:]:
        if isinstance(cell.value, datetime.date):
            cell.number_format = "DD/MM/YYYY"
    sheet["A1"].font = openpyxl.styles.Font(bold=True)
    notes = book.create_sheet("Note")
    notes["A1"] = "Assunzioni 2026"
    with tempfile.TemporaryDirectory() as tmp:
        made = os.path.join(tmp, "lista.xlsx")
        book.save(made)
        saved = os.path.join(tmp, "out")
        subprocess.run(["soffice", f"-env:UserInstallation=file://{tmp}/profile", "--headless",
                        "--convert-to", "xlsx", "--outdir", saved, made], check=True,
                       stdout=subprocess.DEVNULL)
        os.replace(os.path.join(saved, "lista.xlsx"), os.path.join(out, "lista.xlsx"))


if __name__ == "__main__":
    main()
