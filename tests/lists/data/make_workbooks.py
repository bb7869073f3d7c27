#!/usr/bin/python3
"""Writes the list fixtures as offices keep them, with real writers: an .xlsx by openpyxl (date
cells, a second sheet, a formula, styles), an .ods and the CSV exports by LibreOffice headless.

Run from this folder:  /usr/bin/python3 make_workbooks.py   (needs python3-openpyxl and soffice)
"""
import datetime
import os
import random
import shutil
import subprocess
import tempfile

from openpyxl import Workbook
from openpyxl.styles import Font, PatternFill

SURNAMES = ["Rossi", "Russo", "Ferrari", "Esposito", "Bianchi", "Romano", "Colombo", "Ricci",
            "Marino", "Greco", "Bruno", "Gallo", "Conti", "De Luca", "Mancini", "Costa",
            "Giordano", "Rizzo", "Lombardi", "Moretti", "D'Angelo", "Cantù", "Nicolò", "Barbieri"]
NAMES = [("Mario", "M"), ("Giulia", "F"), ("Luca", "M"), ("Francesca", "F"), ("Marco", "M"),
         ("Chiara", "F"), ("Andrea", "M"), ("Sara", "F"), ("Nicolò", "M"), ("Anna Maria", "F")]
PLACES = [("Roma", "RM"), ("Milano", "MI"), ("Napoli", "NA"), ("Torino", "TO"),
          ("Bologna", "BO"), ("Firenze", "FI"), ("Palermo", "PA"), ("Genova", "GE"),
          ("Verona", "VR"), ("Padova", "PD"), ("Modena", "MO"), ("Parma", "PR"),
          ("Brescia", "BS"), ("Lecce", "LE"), ("Forlì", "FC"), ("Cantù", "CO"),
          ("Perugia", "PG"), ("Udine", "UD"), ("Aosta", "AO"), ("Cagliari", "CA")]
# The rows that go wrong when a list is read carelessly, each with the outcome it must have.
DIFFICULT = [
    ("Verdi", "Paolo", datetime.date(1971, 3, 14), "M", "Montecchio", "RE"),
    ("Sciuto", "Agata", datetime.date(1968, 11, 2), "F", "Paterno", "CT"),
    ("Bellini", "Carla", datetime.date(1984, 7, 30), "F", "VIGNOLA", ""),
    ("Iori", "Dario", datetime.date(1990, 1, 5), "M", "Reggio Emilia", "RE"),
    ("Zanin", "Elena", datetime.date(1979, 9, 18), "F", "S. Donà di Piave", "VE"),
    ("Smith", "John", datetime.date(1975, 5, 21), "M", "USA", "EE"),
    ("Rossi", "Ugo", datetime.date(1966, 12, 1), "M", "Reggio Calabria", "RC"),
    ("Dupont", "Marie", datetime.date(1982, 2, 9), "F", "Francia", "EE"),
    ("Neri", "Luisa", datetime.date(1988, 6, 12), "F", "Montecchio Emilia", "RE"),
]


def people(seed):
    rng = random.Random(seed)
    rows = []
    for i in range(138):
        name, sex = rng.choice(NAMES)
        place, prov = rng.choice(PLACES)
        day = datetime.date(1945, 1, 1) + datetime.timedelta(days=rng.randrange(60 * 365))
        rows.append((rng.choice(SURNAMES), name, day, sex, place, prov))
    for k, row in enumerate(DIFFICULT):
        rows.insert(10 + k * 14, row)
    rows.insert(40, None)  # blank rows, as people leave them
    rows.insert(90, None)
    return rows[:147]


def payroll(path, month_first=False):
    """The payroll office: COGNOME, NOME, Data di nascita (date cells), Sesso, Comune di
    nascita, Prov., a Note column after them, a second sheet with a formula."""
    wb = Workbook()
    ws = wb.active
    ws.title = "Dipendenti"
    header = ["COGNOME", "NOME", "Data di nascita", "Sesso", "Comune di nascita", "Prov.", "Note"]
    ws.append(header)
    for c in ws[1]:
        c.font = Font(bold=True)
        c.fill = PatternFill("solid", fgColor="DDEEFF")
    for i, p in enumerate(people(20)):
        if p is None:
            ws.append([])
            continue
        ws.append(list(p) + ["matricola %d" % (1000 + i)])
        ws.cell(row=ws.max_row, column=3).number_format = "MM/DD/YYYY" if month_first else "DD/MM/YYYY"
    other = wb.create_sheet("Riepilogo")
    other["A1"] = "Dipendenti"
    other["B1"] = "=COUNTA(Dipendenti!A2:A200)"
    other["A2"] = "Aggiornato"
    other["B2"] = datetime.date(2026, 12, 1)
    wb.save(path)


def caf(path_xlsx):
    """The CAF: Cognome, Nome, Nato il, Sesso, Luogo di nascita, Provincia, and an empty Codice
    fiscale column to fill; turned into .ods by LibreOffice."""
    wb = Workbook()
    ws = wb.active
    ws.title = "Assistiti"
    ws.append(["Cognome", "Nome", "Nato il", "Sesso", "Luogo di nascita", "Provincia",
               "Codice fiscale", "Telefono"])
    for c in ws[1]:
        c.font = Font(bold=True)
    for i, p in enumerate(people(22)):
        if p is None:
            ws.append([])
            continue
        ws.append(list(p) + [None, "0521 %06d" % (i * 7919 % 1000000)])
        ws.cell(row=ws.max_row, column=3).number_format = "DD/MM/YYYY"
    wb.create_sheet("Note")["A1"] = "Lista per le dichiarazioni"
    wb.save(path_xlsx)


def gaps(path):
    """A sheet as people leave them: an empty first row, the header on the second, a yellow
    empty Codice fiscale column, a blank row kept tall (a row element with no cells), a
    formula in the notes."""
    wb = Workbook()
    ws = wb.active
    ws.title = "Elenco"
    ws.append([])
    ws.append(["Cognome", "Nome", "Data di nascita", "Sesso", "Comune", "Provincia",
               "Codice fiscale", "Note"])
    yellow = PatternFill("solid", fgColor="FFFF00")
    rows = [("Rossi", "Mario", datetime.date(1980, 1, 1), "M", "Roma", "RM"),
            ("Bianchi", "Anna", datetime.date(1975, 6, 30), "F", "Milano", "MI"),
            None,
            ("Verdi", "Paolo", datetime.date(1971, 3, 14), "M", "Montecchio", "RE"),
            ("Neri", "Luisa", datetime.date(1988, 6, 12), "F", "Lecce", "LE")]
    for r, p in enumerate(rows, start=3):
        if p is None:
            ws.row_dimensions[r].height = 30
            continue
        for c, v in enumerate(p, start=1):
            ws.cell(row=r, column=c, value=v)
        ws.cell(row=r, column=3).number_format = "DD/MM/YYYY"
        ws.cell(row=r, column=7).fill = yellow
        ws.cell(row=r, column=8, value="=LEN(A%d)" % r)
    wb.save(path)


def formulas(path):
    """Formulas where a list's new columns would go, as a sheet made by a program keeps them:
    openpyxl keeps no value for them, so each reads as empty. The code column holds formulas,
    a helper column without a header too, the header a count, and a row below the list one
    further right. A note beside a row, under no header, is no part of the list, nor is a row
    of notes alone; a note merged over three cells reaches furthest."""
    wb = Workbook()
    ws = wb.active
    ws.title = "Elenco"
    ws.append(["Cognome", "Nome", "Data di nascita", "Sesso", "Comune", "Provincia",
               "Codice fiscale", None, "=ROWS(A2:A3)"])
    for r, p in enumerate([("Rossi", "Mario", datetime.date(1980, 1, 1), "M", "Roma", "RM"),
                           ("Bianchi", "Anna", datetime.date(1975, 6, 30), "F", "Milano", "MI")],
                          start=2):
        ws.append(list(p) + ['=IF(A%d="x","?","")' % r, '=IF(B%d="x","?","")' % r])
        ws.cell(row=r, column=3).number_format = "DD/MM/YYYY"
    ws["J5"] = '=IF(A2="x","?","")'
    ws["J2"] = "nota a margine"
    ws["J4"] = "rivista il 10/12"
    ws["J3"] = "nota su tre colonne"
    ws.merge_cells("J3:L3")
    wb.save(path)


def runs(path):
    """A sheet whose rows and cells LibreOffice writes as runs: equal rows one after another,
    equal cells side by side, a merged cell, a note, a header row kept for printing, a group of
    rows, blanks and a line end inside a text."""
    from openpyxl.comments import Comment
    wb = Workbook()
    ws = wb.active
    ws.title = "Runs"
    ws.append(["a", "b", None, "d"])
    for _ in range(3):
        ws.append(["x", "x", "x"])
    ws.append(["y", "z", "z", "z"])
    ws.append(["m", None, "dopo"])
    ws.merge_cells("A6:B6")
    ws.append(["due  spazi", " avanti", "riga\nnuova"])
    ws["A7"].comment = Comment("nota da non leggere", "ufficio")
    ws.append([])
    ws.append([])
    ws.append(["fine"])
    ws.print_title_rows = "1:1"
    ws.row_dimensions.group(2, 4, hidden=False)
    wb.save(path)


def excel_rows(source, path):
    """The same sheet with its empty row written as Excel writes one, <row .../>."""
    import zipfile
    with zipfile.ZipFile(source) as zin, zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as zout:
        for item in zin.infolist():
            data = zin.read(item.filename)
            if item.filename == "xl/worksheets/sheet1.xml":
                data = data.replace(b'customHeight="1"></row>', b'customHeight="1"/>')
            zout.writestr(item, data)


def cut_strings(source, path):
    """The same workbook with its shared strings cut short, as a copy broken on its way."""
    import zipfile
    with zipfile.ZipFile(source) as zin, zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as zout:
        for item in zin.infolist():
            data = zin.read(item.filename)
            if item.filename == "xl/sharedStrings.xml":
                data = data[:len(data) // 2]
            zout.writestr(item, data)


def soffice(args, cwd):
    profile = tempfile.mkdtemp(prefix="zet-lo-")
    try:
        subprocess.run(["soffice", "-env:UserInstallation=file://" + profile, "--headless"] + args,
                       cwd=cwd, check=True, timeout=180, stdout=subprocess.DEVNULL)
    finally:
        shutil.rmtree(profile, ignore_errors=True)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    payroll(os.path.join(here, "paghe.xlsx"))
    gaps(os.path.join(here, "buchi.xlsx"))
    excel_rows(os.path.join(here, "buchi.xlsx"), os.path.join(here, "buchi-excel.xlsx"))
    formulas(os.path.join(here, "formule.xlsx"))
    # LibreOffice's own: formulas with the values it computed, as .xlsx and as .ods.
    with tempfile.TemporaryDirectory() as tmp:
        shutil.copy(os.path.join(here, "formule.xlsx"), os.path.join(tmp, "formule-lo.xlsx"))
        out = os.path.join(tmp, "lo")
        soffice(["--convert-to", "xlsx:Calc MS Excel 2007 XML", "--outdir", out,
                 os.path.join(tmp, "formule-lo.xlsx")], tmp)
        shutil.move(os.path.join(out, "formule-lo.xlsx"), os.path.join(here, "formule-lo.xlsx"))
        soffice(["--convert-to", "ods", "--outdir", here, os.path.join(here, "formule.xlsx")], here)
    with tempfile.TemporaryDirectory() as tmp:
        caf(os.path.join(tmp, "caf.xlsx"))
        soffice(["--convert-to", "ods", "--outdir", here, os.path.join(tmp, "caf.xlsx")], here)
        runs(os.path.join(tmp, "ripetute.xlsx"))
        soffice(["--convert-to", "ods", "--outdir", here, os.path.join(tmp, "ripetute.xlsx")], here)
        payroll(os.path.join(tmp, "paghe-mese-prima.xlsx"), month_first=True)
        # The same gaps as LibreOffice writes an .xlsx: shared strings, its own row attributes.
        gaps(os.path.join(tmp, "buchi-lo.xlsx"))
        out = os.path.join(tmp, "lo")
        soffice(["--convert-to", "xlsx:Calc MS Excel 2007 XML", "--outdir", out,
                 os.path.join(tmp, "buchi-lo.xlsx")], tmp)
        shutil.move(os.path.join(out, "buchi-lo.xlsx"), os.path.join(here, "buchi-lo.xlsx"))
        cut_strings(os.path.join(here, "buchi-lo.xlsx"), os.path.join(here, "buchi-rotto.xlsx"))
        # CSV as LibreOffice saves it: separator, quote, character set (76 UTF-8, 1252), first line.
        exports = [
            ("paghe-virgola-utf8.csv", "44,34,76,1", os.path.join(here, "paghe.xlsx")),
            ("paghe-puntoevirgola-1252.csv", "59,34,1252,1", os.path.join(here, "paghe.xlsx")),
            ("paghe-mese-prima.csv", "44,34,76,1", os.path.join(tmp, "paghe-mese-prima.xlsx")),
        ]
        for name, options, source in exports:
            out = os.path.join(tmp, "out")
            os.makedirs(out, exist_ok=True)
            soffice(["--convert-to", "csv:Text - txt - csv (StarCalc):" + options, "--outdir", out,
                     source], tmp)
            produced = os.path.join(out, os.path.splitext(os.path.basename(source))[0] + ".csv")
            shutil.move(produced, os.path.join(here, name))


if __name__ == "__main__":
    main()
