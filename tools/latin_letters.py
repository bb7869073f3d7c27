#!/usr/bin/env python3
"""Writes engine/latin_letters.inc: what Windows-1252 text stands for each Latin letter it lacks.

A letter made of a Latin letter and marks (NGUYỄN's Ễ, Ő, Ș) becomes the nearest letter
Windows-1252 has: its base letter with as many of its marks as compose into one Windows-1252
letter, in their canonical order (Ễ: E, circumflex, tilde → Ê). A letter with no canonical
decomposition becomes the letters of its compatibility one (ĳ → ij) or the letter its name is
built on (Ł, LATIN CAPITAL LETTER L WITH STROKE → L). The second table composes a letter and one
combining mark, for text typed or pasted in decomposed form.

Run it again only when Python's Unicode data grows:  python3 tools/latin_letters.py
"""
import pathlib
import re
import unicodedata

OUT = pathlib.Path(__file__).resolve().parent.parent / "engine" / "latin_letters.inc"
BLOCKS = [(0x0100, 0x024F), (0x1E00, 0x1EFF), (0x2C60, 0x2C7F), (0xA720, 0xA7FF)]
MARKS = range(0x0300, 0x0370)
# Letters whose name is built on no single letter, read as people write them without a keyboard
# for them.
NAMED = {"DOTLESS I": "I", "DOTLESS J": "J", "KRA": "K", "LONG S": "S", "SHARP S": "SS", "ENG": "N"}


def cp1252(text):
    try:
        return text.encode("cp1252")
    except UnicodeEncodeError:
        return None


def is_letter(ch):
    return unicodedata.category(ch).startswith("L")


def composed(base, marks):
    """The base letter with each mark that still gives one Windows-1252 letter."""
    current = base
    for mark in marks:
        candidate = unicodedata.normalize("NFC", current + mark)
        if len(candidate) == 1 and cp1252(candidate):
            current = candidate
    return current


def stand_in(ch):
    nfd = unicodedata.normalize("NFD", ch)
    if len(nfd) > 1 and cp1252(nfd[0]) and is_letter(nfd[0]):
        return composed(nfd[0], nfd[1:])
    nfkd = "".join(c for c in unicodedata.normalize("NFKD", ch) if not unicodedata.combining(c))
    if nfkd != ch and nfkd.isascii() and nfkd.isalpha():
        return nfkd
    m = re.match(r"LATIN (CAPITAL|SMALL) (?:LETTER|LIGATURE) (.+?)(?: WITH .*| PRECEDED BY .*)?$",
                 unicodedata.name(ch, ""))
    if not m:
        return None
    word = m.group(2)
    ligature = "LIGATURE" in unicodedata.name(ch)
    if word in NAMED:
        letters = NAMED[word]
    elif re.fullmatch(r"[A-Z]", word) or (ligature and re.fullmatch(r"[A-Z]{2}", word)):
        letters = word
    else:
        return None
    return letters if m.group(1) == "CAPITAL" else letters.lower()


def main():
    letters = []
    for first, last in BLOCKS:
        for cp in range(first, last + 1):
            ch = chr(cp)
            if not is_letter(ch) or cp1252(ch):
                continue
            text = stand_in(ch)
            if text:
                letters.append((cp, cp1252(text)))
    pairs = []
    for byte in range(0x41, 0x100):
        ch = bytes([byte]).decode("cp1252", errors="ignore")
        if not ch or not is_letter(ch):
            continue
        for mark in MARKS:
            c = unicodedata.normalize("NFC", ch + chr(mark))
            if len(c) == 1 and cp1252(c):
                pairs.append((byte, mark, cp1252(c)[0]))

    def literal(raw):
        return '"' + "".join(chr(b) if 0x20 <= b < 0x7F else f"\\x{b:02X}" for b in raw) + '"'

    lines = [
        f"// Written by tools/latin_letters.py from Unicode {unicodedata.unidata_version}; do not edit.",
        "// Each Latin letter Windows-1252 lacks, by code point, and the Windows-1252 text for it.",
        "constexpr LatinLetter kLatinLetters[] = {",
    ]
    row = []
    for cp, raw in letters:
        row.append(f"{{0x{cp:04X}, {literal(raw)}}},")
        if len(row) == 6:
            lines.append("    " + " ".join(row))
            row = []
    if row:
        lines.append("    " + " ".join(row))
    lines.append("};")
    lines.append("// A Windows-1252 letter and a combining mark that make another Windows-1252 letter.")
    lines.append("constexpr Composition kCompositions[] = {")
    row = []
    for byte, mark, result in pairs:
        row.append(f"{{0x{byte:02X}, 0x{mark:04X}, 0x{result:02X}}},")
        if len(row) == 6:
            lines.append("    " + " ".join(row))
            row = []
    if row:
        lines.append("    " + " ".join(row))
    lines.append("};")
    OUT.write_text("\n".join(lines) + "\n", encoding="ascii")
    print(f"{OUT}: {len(letters)} letters, {len(pairs)} compositions")


if __name__ == "__main__":
    main()
