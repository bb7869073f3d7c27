#!/usr/bin/python3
"""Reads a workbook back with a real reader and prints what a test compares, as JSON:
{"sheets": [names], "rows": [[cell texts of the first sheet, or of the sheet named after the
path]], "extra": {...}}.
.xlsx through openpyxl (the formula of Riepilogo!B1 and whether A1 and the last header cell are
bold); .ods through odfpy. extra["formulas"]: each formula of the first sheet by its cell, A1;
extra["merged"]: its merged ranges.
"""
import datetime
import json
import sys


def text(v):
    if v is None:
        return ""
    if isinstance(v, (datetime.datetime, datetime.date)):
        return v.strftime("%d/%m/%Y")
    return str(v)


def ref(row, column):
    """A1 for row and column from 0."""
    name = ""
    column += 1
    while column:
        column, rest = divmod(column - 1, 26)
        name = chr(65 + rest) + name
    return name + str(row + 1)


def xlsx(path, sheet=None):
    from openpyxl import load_workbook
    wb = load_workbook(path)
    ws = wb[sheet] if sheet else wb.worksheets[0]
    rows = [[text(v) for v in r] for r in ws.iter_rows(values_only=True)]
    extra = {"header_bold": [bool(c.font and c.font.b) for c in ws[1]],
             "merged": sorted(str(m) for m in ws.merged_cells.ranges),
             "formulas": {c.coordinate: c.value for r in ws.iter_rows() for c in r
                          if c.data_type == "f"}}
    # The fill of each cell under a "Codice fiscale" header: a column filled in place keeps it.
    for r in ws.iter_rows():
        named = [c.column for c in r if c.value == "Codice fiscale"]
        if named:
            extra["code_fill"] = [ws.cell(row=k, column=named[0]).fill.fgColor.rgb
                                  for k in range(r[0].row + 1, ws.max_row + 1)]
            break
    if "Riepilogo" in wb.sheetnames:
        extra["formula"] = text(wb["Riepilogo"]["B1"].value)
    return wb.sheetnames, rows, extra


def ods(path, sheet=None):
    from odf.opendocument import load
    from odf.table import Table, TableRow, TableCell, CoveredTableCell
    from odf import teletype
    doc = load(path)
    tables = doc.spreadsheet.getElementsByType(Table)
    rows = []
    formulas = {}
    merged = []
    table = [t for t in tables if t.getAttribute("name") == sheet][0] if sheet else tables[0]
    for r in table.getElementsByType(TableRow):
        repeat = int(r.getAttribute("numberrowsrepeated") or 1)
        cells = []
        for c in r.childNodes:
            if c.qname[1] not in ("table-cell", "covered-table-cell"):
                continue
            times = int(c.getAttribute("numbercolumnsrepeated") or 1)
            covering = c.qname[1] == "table-cell"
            spanned = int(covering and c.getAttribute("numbercolumnsspanned") or 1)
            down = int(covering and c.getAttribute("numberrowsspanned") or 1)
            if spanned > 1 or down > 1:
                merged.append(ref(len(rows), len(cells)) + ":" +
                              ref(len(rows) + down - 1, len(cells) + spanned - 1))
            if c.getAttribute("formula"):
                formulas[ref(len(rows), len(cells))] = c.getAttribute("formula")
            # What the cell shows: its paragraphs, not the text of a note on it.
            value = "\n".join(teletype.extractText(p) for p in c.childNodes
                               if p.qname[1] == "p")
            cells.extend([value] * min(times, 64))
        while cells and cells[-1] == "":
            cells.pop()
        if not cells:
            if repeat > 1000:
                break
            rows.extend([[]] * repeat)
            continue
        rows.extend([cells] * repeat)
    while rows and not rows[-1]:
        rows.pop()
    import zipfile
    with zipfile.ZipFile(path) as z:
        first = z.infolist()[0]
        # An OpenDocument's mimetype comes first and stored, or readers take it for no document.
        extra = {"first_entry": [first.filename, first.compress_type == zipfile.ZIP_STORED],
                 "formulas": formulas, "merged": sorted(merged)}
    return [t.getAttribute("name") for t in tables], rows, extra


path = sys.argv[1]
sheets, rows, extra = (ods if path.endswith(".ods") else xlsx)(path, *sys.argv[2:3])
json.dump({"sheets": sheets, "rows": rows, "extra": extra}, sys.stdout, ensure_ascii=False)
