// The result sheet: what it shows, as the window hands it over, and the drawing of it on any
// printer, so tests can send the very same sheet to a PDF file.
#pragma once
#include <QString>

class QPrinter;

namespace zet::ui {

// The window's texts as they stand, untouched; the sheet trims what it must.
struct SheetData {
  QString surname;    // TxtCgn
  QString firstName;  // TxtNom
  QString birthDate;  // TxtNas
  QString sex;        // TxtSex
  QString cap;        // caption of LblCap
  QString comune;     // TxtComu
  QString province;   // TxtProv
  QString code;       // TxtZet
};

// Removes blanks (character 32 only) at both ends.
QString TrimBlanks(const QString& text);

// "Maschio" when the first character is m or M, else "Femmina".
QString SexWord(const QString& sexField);

// Draws the sheet on the printer and ends the document. Returns an empty text, or an Italian
// message saying why nothing (or not all) was printed.
QString PrintSheet(QPrinter& printer, const SheetData& sheet);

// Why the system's default printer cannot be used (no printer at all, none set as default), or
// an empty text.
QString DefaultPrinterProblem();

// What is said once the sheet has gone out: "Foglio inviato alla stampante "NAME"." (or the file).
QString SentNotice(const QPrinter& printer);

inline constexpr char kPrintTitle[] = " Zet - Informazione sulla stampa";

}  // namespace zet::ui
