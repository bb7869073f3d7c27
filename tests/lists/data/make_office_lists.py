#!/usr/bin/python3
"""Writes the lists as offices keep them, found by a new user: titles and an "Aggiornato al" line
above the header, the list on a later sheet under a merged title, headers spelled as people spell
them, a state column beside the city of those born abroad, dates typed as serial numbers, a
totals row; and their CSV exports, one of them by LibreOffice under an English locale. Real
writers: openpyxl, and LibreOffice headless for the .ods, the LibreOffice .xlsx and the CSVs.

Run from this folder:  /usr/bin/python3 make_office_lists.py   (needs python3-openpyxl, soffice)
"""
import datetime
import os
import shutil
import subprocess
import tempfile

from openpyxl import Workbook
from openpyxl.styles import Font
from openpyxl.utils.datetime import CALENDAR_MAC_1904

BASE_1900 = datetime.date(1899, 12, 30)
BASE_1904 = datetime.date(1904, 1, 1)


def title(ws, text, width):
    ws.append([text])
    ws.merge_cells(start_row=ws.max_row, start_column=1, end_row=ws.max_row, end_column=width)
    ws.cell(row=ws.max_row, column=1).font = Font(bold=True, size=14)


def payroll(path):
    """The payroll office: a summary first, the list on the second sheet under a merged title
    and an "Aggiornato al" line; PR for the province; a totals row with a formula."""
    wb = Workbook()
    first = wb.active
    first.title = "Riepilogo"
    first["A1"] = "Riepilogo paghe"
    first["A2"] = "Dipendenti"
    first["B2"] = "=COUNTA(Dipendenti!A5:A14)"
    ws = wb.create_sheet("Dipendenti")
    header = ["COGNOME", "NOME", "Data nasc.", "Sesso", "Luogo nascita", "PR", "Matricola", "Note"]
    title(ws, "Ufficio paghe - elenco dipendenti", len(header))
    ws.append(["Aggiornato al", datetime.date(2024, 3, 1)])
    ws.cell(row=2, column=2).number_format = "DD/MM/YYYY"
    ws.append([])
    ws.append(header)
    for c in ws[4]:
        c.font = Font(bold=True)
    rows = [
        ("Verdi", "Paolo", datetime.date(1971, 3, 14), "M", "Montecchio", "RE", 101, ""),
        ("Sartori", "Elisa", datetime.date(1983, 5, 2), "F", "Lugo", "VI", 102, ""),
        ("Conti", "Luca", datetime.date(1979, 10, 8), "M", "Roma", "MI", 103, "da controllare"),
        ("Gallo", "Sara", datetime.date(1990, 1, 31), "F", "Bologna", "BO", 104, ""),
        ("Ricci", "Marco", datetime.date(1966, 7, 19), "M", "Lecce", "LE", 105, ""),
    ]
    for r in rows:
        ws.append(list(r))
        ws.cell(row=ws.max_row, column=3).number_format = "DD/MM/YYYY"
    # A date typed as its serial number, in General format.
    ws.append(["Moretti", "Anna", (datetime.date(1985, 12, 24) - BASE_1900).days, "F", "Parma",
               "PR", 106, ""])
    ws.append([])
    ws.append(["TOTALE", None, None, None, None, None, "=COUNT(G5:G10)", None])
    wb.save(path)


def caf(path_xlsx):
    """The CAF: the city in "Comune (o Stato estero) di nascita" and the state in "Stato
    estero"; dates as text with a hint in the header; an empty code column; turned into .ods."""
    wb = Workbook()
    ws = wb.active
    ws.title = "Assistiti"
    header = ["Cognome", "Nome", "Data di nascita (gg/mm/aaaa)", "M/F",
              "Comune (o Stato estero) di nascita", "Prov. nascita", "Stato estero",
              "Cittadinanza", "Cod. fiscale"]
    ws.append(["CAF - assistiti 2024"])
    ws.append(["Aggiornato al 01/03/2024"])
    ws.append(header)
    rows = [
        ("Hassan", "Ahmed", "12/05/1978", "M", "Alessandria", "", "Egitto", "egiziana"),
        ("Silva", "Ana", "03/09/1985", "F", "San Paolo", "", "Brasile", "brasiliana"),
        ("Popescu", "Ion", "21/11/1990", "M", "Costanza", "", "Romania", "rumena"),
        ("Rossi", "Mario", "01/01/1980", "M", "Alessandria", "AL", "", "italiana"),
        ("Bianchi", "Ugo", "15/06/1975", "M", "Roma", "RM", "Italia", "italiana"),
        ("Ndiaye", "Awa", "30/04/1988", "F", "Dakar", "", "Atlantide", "senegalese"),
    ]
    for r in rows:
        ws.append(list(r))
    wb.create_sheet("Note")["A1"] = "Per le dichiarazioni"
    wb.save(path_xlsx)


def school(path_xlsx, epoch=None):
    """The school: header on row 3, dates typed as serial numbers in General format."""
    wb = Workbook()
    if epoch:
        wb.epoch = epoch
    base = BASE_1904 if epoch else BASE_1900
    ws = wb.active
    ws.title = "Alunni"
    ws.append(["Istituto comprensivo Dante Alighieri"])
    ws.append(["Classe 3A"])
    ws.append(["Cognome", "Nome", "Dt. nascita", "Sesso", "Comune/Stato estero", "Sigla prov.",
               "C.Fiscale", "Nazionalit\u00e0"])
    rows = [
        ("Esposito", "Chiara", datetime.date(2011, 2, 14), "F", "Napoli", "NA", "italiana"),
        ("Greco", "Matteo", datetime.date(2010, 11, 3), "M", "Palermo", "PA", "italiana"),
        ("Lopez", "Maria", datetime.date(2011, 6, 21), "F", "Spagna", "EE", "spagnola"),
    ]
    for r in rows:
        ws.append([r[0], r[1], (r[2] - base).days, r[3], r[4], r[5], None, r[6]])
    wb.save(path_xlsx)


def us_export(path_xlsx):
    """A list kept under an English locale: dates entered plainly take the default format and
    show month-first; those formatted by hand as Italian dates show day-first."""
    wb = Workbook()
    ws = wb.active
    ws.title = "Staff"
    ws.append(["Cognome", "Nome", "Data di nascita", "Sesso", "Comune", "Provincia"])
    rows = [
        ("Rossi", "Mario", datetime.date(1980, 4, 3), "M", "Roma", "RM", "mm-dd-yy"),
        ("Bianchi", "Anna", datetime.date(1975, 6, 30), "F", "Milano", "MI", "mm-dd-yy"),
        ("Verdi", "Paolo", datetime.date(1971, 3, 14), "M", "Torino", "TO", "[$-410]DD/MM/YYYY"),
        ("Neri", "Luisa", datetime.date(1988, 6, 12), "F", "Lecce", "LE", "[$-410]DD/MM/YYYY"),
        ("Gallo", "Sara", datetime.date(1990, 2, 5), "F", "Bologna", "BO", "mm-dd-yy"),
    ]
    for r in rows:
        ws.append(list(r[:6]))
        ws.cell(row=ws.max_row, column=3).number_format = r[6]
    wb.save(path_xlsx)


def soffice(locale, args, cwd):
    env = dict(os.environ, LC_ALL=locale, LANG=locale)
    profile = tempfile.mkdtemp()
    try:
        subprocess.run(["soffice", "-env:UserInstallation=file://" + profile, "--headless"] + args,
                       cwd=cwd, env=env, check=True, capture_output=True, timeout=180)
    finally:
        shutil.rmtree(profile, ignore_errors=True)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    with tempfile.TemporaryDirectory() as tmp:
        payroll(os.path.join(here, "uffici-paghe.xlsx"))
        school(os.path.join(here, "uffici-scuola-1904.xlsx"), CALENDAR_MAC_1904)
        caf(os.path.join(tmp, "uffici-caf.xlsx"))
        school(os.path.join(tmp, "uffici-scuola.xlsx"))
        us_export(os.path.join(tmp, "uffici-us.xlsx"))
        soffice("it_IT.UTF-8", ["--convert-to", "ods", "--outdir", here, "uffici-caf.xlsx"], tmp)
        # Saved again by LibreOffice: its own .xlsx.
        out = os.path.join(tmp, "lo")
        soffice("it_IT.UTF-8", ["--convert-to", "xlsx", "--outdir", out, "uffici-scuola.xlsx"], tmp)
        shutil.copy(os.path.join(out, "uffici-scuola.xlsx"), here)
        # The CSV exports, as an office's LibreOffice writes them (";" and UTF-8); the payroll's
        # list is its second sheet.
        csv = "csv:Text - txt - csv (StarCalc):59,34,76,1,,0,false,true,false,false,false,"
        soffice("it_IT.UTF-8", ["--convert-to", csv + "2", "--outdir", tmp,
                                os.path.join(here, "uffici-paghe.xlsx")], tmp)
        soffice("it_IT.UTF-8", ["--convert-to", csv + "1", "--outdir", tmp,
                                os.path.join(here, "uffici-caf.ods")], tmp)
        soffice("en_US.UTF-8", ["--convert-to", "csv", "--outdir", tmp, "uffici-us.xlsx"], tmp)
        for made, kept in [("uffici-paghe-Dipendenti.csv", "uffici-paghe.csv"),
                           ("uffici-caf-Assistiti.csv", "uffici-caf.csv"),
                           ("uffici-us.csv", "uffici-us.csv")]:
            shutil.copy(os.path.join(tmp, made), os.path.join(here, kept))


if __name__ == "__main__":
    main()
