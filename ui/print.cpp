/*
 * Prints the one-page fiscal-code sheet for a person and turns each way printing can fail into an
 * Italian message. PrintSheet checks the printer, opens a QPainter on it and drives SheetWriter.
 * SheetWriter keeps a pen position in centimetres and converts it to device pixels through the
 * printer's logical DPI. After the painter ends, native output is also checked against libcups'
 * last status. An empty return means the sheet went out.
 */
#include "ui/print.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLibrary>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include "ui/textedge.h"

namespace zet::ui {

namespace {

constexpr double kCmPerInch = 2.54;

// The classic printer object: a font, a current position in centimetres from the printable
// area's top-left, texts drawn with their top-left there, and line ends that go one line height
// down in the current font.
class SheetWriter {
 public:
  SheetWriter(QPrinter& printer, QPainter& painter) : printer_(printer), painter_(painter) {
    InstallFontSubstitutes();
    font_ = QFont(QStringLiteral("Times new Roman"));
    font_.setPointSizeF(12.0);
    font_.setBold(false);
    painter_.setFont(font_);
    painter_.setPen(Qt::black);
  }

  void setBold(bool bold) {
    font_.setBold(bold);
    painter_.setFont(font_);
  }
  void setX(double cm) { x_ = cm; }
  void setY(double cm) { y_ = cm; }

  void print(const QString& text, bool endLine) {
    const QFontMetricsF fm(font_, &printer_);
    const QPointF topLeft(toDeviceX(x_), toDeviceY(y_));
    // drawText places text by its baseline, so adding the ascent puts the text's top at the
    // current position.
    painter_.drawText(topLeft + QPointF(0.0, fm.ascent()), text);
    if (endLine) {
      newLine();
    } else {
      // Converts the advance from device pixels back to centimetres. At 600 dpi, a 1200-pixel text
      // moves x by 1200*2.54/600 = 5.08 cm.
      x_ += fm.horizontalAdvance(text) * kCmPerInch / printer_.logicalDpiX();
    }
  }

  void newLine() {
    const QFontMetricsF fm(font_, &printer_);
    // A new line always returns to the printable area's left edge, which is why PrintSheet sets x
    // to 2 cm again before each line.
    x_ = 0.0;
    y_ += fm.lineSpacing() * kCmPerInch / printer_.logicalDpiY();
  }

 private:
  double toDeviceX(double cm) const { return cm * printer_.logicalDpiX() / kCmPerInch; }
  double toDeviceY(double cm) const { return cm * printer_.logicalDpiY() / kCmPerInch; }

  QPrinter& printer_;
  QPainter& painter_;
  QFont font_;
  double x_ = 0.0;
  double y_ = 0.0;
};

// Where the sheet was going, to follow "la stampa".
QString PrinterPlace(const QPrinter& printer) {
  if (!printer.outputFileName().isEmpty())
    return QStringLiteral("nel file \"%1\"").arg(printer.outputFileName());
  const QString name = printer.printerName();
  if (!name.isEmpty()) return QStringLiteral("sulla stampante \"%1\"").arg(name);
  return QStringLiteral("sulla stampante");
}

// Qt hands a finished sheet to CUPS and drops the answer: a queue that refuses the job goes
// unnoticed. libcups keeps the status of this thread's last request; the submission is that
// request. Empty when it succeeded (or CUPS was never asked).
QString CupsRefusal() {
  // When libcups (major version 2) cannot be loaded, both resolves return null and no refusal is
  // reported.
  QLibrary cups(QStringLiteral("cups"), 2);
  using LastError = int (*)();
  using LastErrorString = const char* (*)();
  const auto lastError = reinterpret_cast<LastError>(cups.resolve("cupsLastError"));
  const auto lastErrorString =
      reinterpret_cast<LastErrorString>(cups.resolve("cupsLastErrorString"));
  // Statuses below 0x0400 are not errors in IPP, so only this value and higher count as a refusal.
  constexpr int kFirstIppError = 0x0400;
  if (!lastError || lastError() < kFirstIppError) return {};
  const char* reason = lastErrorString ? lastErrorString() : nullptr;
  // An empty reason falls back to the number; status 0x0400, for example, reads "errore 1024".
  return reason && *reason ? QString::fromUtf8(reason)
                           : QStringLiteral("errore %1").arg(lastError());
}

}  // namespace

// Trims only the space character, not tabs or other whitespace: "  ROSSI " gives "ROSSI".
QString TrimBlanks(const QString& text) {
  qsizetype begin = 0;
  qsizetype end = text.size();
  while (begin < end && text[begin] == QChar(' ')) ++begin;
  while (end > begin && text[end - 1] == QChar(' ')) --end;
  return text.mid(begin, end - begin);
}

QString SexWord(const QString& sexField) {
  // Any field starting with m or M counts as male. Anything else, including an empty field, prints
  // as Femmina.
  if (!sexField.isEmpty() && sexField[0].toUpper() == QChar('M')) return QStringLiteral("Maschio");
  return QStringLiteral("Femmina");
}

QString SentNotice(const QPrinter& printer) {
  if (!printer.outputFileName().isEmpty())
    return QStringLiteral("Foglio scritto nel file \"%1\".").arg(printer.outputFileName());
  if (!printer.printerName().isEmpty())
    return QStringLiteral("Foglio inviato alla stampante \"%1\".").arg(printer.printerName());
  return QStringLiteral("Foglio inviato alla stampante.");
}

QString DefaultPrinterProblem() {
  // Having no printer at all is told apart from having printers without a default, so each message
  // names the step the user must take.
  if (QPrinterInfo::availablePrinterNames().isEmpty()) {
    return QStringLiteral(
        "Non è installata nessuna stampante, oppure il servizio di stampa non è attivo:\r"
        "il foglio non è stato stampato.\r"
        "Installare una stampante (o avviare il servizio di stampa) e ripetere la stampa.");
  }
  if (QPrinterInfo::defaultPrinter().isNull()) {
    return QStringLiteral(
        "Non è stata scelta una stampante predefinita: il foglio non è stato stampato.\r"
        "Impostare una stampante come predefinita e ripetere la stampa.");
  }
  return {};
}

QString PrintSheet(QPrinter& printer, const SheetData& sheet) {
  if (!printer.isValid()) {
    return QStringLiteral("Non è possibile avviare la stampa %1: il foglio non è stato stampato.")
        .arg(PrinterPlace(printer));
  }
  // Offsets count from the printable area, where the painter's origin lies.
  printer.setFullPage(false);
  QPainter painter;
  if (!painter.begin(&printer)) {
    return QStringLiteral(
               "Non è possibile avviare la stampa %1: il foglio non è stato stampato.\r"
               "Controllare la stampante e ripetere la stampa.")
        .arg(PrinterPlace(printer));
  }

  const QString sexWord = SexWord(sheet.sex);
  SheetWriter out(printer, painter);
  out.setX(2.0);
  out.setY(2.0);
  // The first newLine moves down one regular 12-point line and the second one bold line, so the
  // title sits two lines below 2 cm. Each newLine resets x to 0, so the left margin is set again
  // before each line.
  out.newLine();
  out.setBold(true);
  out.newLine();
  out.setX(2.0);
  out.print(QStringLiteral("Calcolo del codice fiscale per le persone fisiche"), true);
  out.newLine();
  out.newLine();
  out.setBold(false);
  out.setX(2.0);
  out.print(QStringLiteral("Cognome e Nome : ") + TrimBlanks(sheet.surname) + QStringLiteral("  ") +
                TrimBlanks(sheet.firstName),
            true);
  out.setX(2.0);
  out.print(sexWord + QStringLiteral("; nato il: ") + TrimBlanks(sheet.birthDate), true);
  out.setX(2.0);
  out.print(QStringLiteral("Comune di nascita : ") + sheet.cap + QStringLiteral("  -  ") +
                TrimBlanks(sheet.comune) + QStringLiteral("  (") + TrimBlanks(sheet.province) +
                QStringLiteral(")"),
            true);
  out.setX(2.0);
  out.print(QStringLiteral("Codice Fiscale : "), false);
  // The label was printed without ending the line, so x has moved past it and the code follows on
  // the same line in bold.
  out.setBold(true);
  out.print(sheet.code, true);
  out.setBold(false);

  // The painter's result, the printer's state and the CUPS status are all checked; any one failing
  // produces the error text.
  const bool ended = painter.end();
  const QString refusal =
      printer.outputFormat() == QPrinter::NativeFormat ? CupsRefusal() : QString();
  if (!ended || printer.printerState() == QPrinter::Error || !refusal.isEmpty()) {
    QString text = QStringLiteral("La stampa %1 non è riuscita: il foglio non è stato stampato.\r")
                       .arg(PrinterPlace(printer));
    if (!refusal.isEmpty())
      text += QStringLiteral("Il sistema di stampa risponde: %1\r").arg(refusal);
    return text + QStringLiteral("Controllare la stampante e ripetere la stampa.");
  }
  return {};
}

}  // namespace zet::ui
