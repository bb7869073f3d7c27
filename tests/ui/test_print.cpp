// The result sheet, printed to PDF files through the very code that feeds the printer, and read
// back with poppler's pdftotext: words, lines, positions and widths.
#include <QApplication>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QPageLayout>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <memory>

#include "archive/archive.h"
#include "controls.h"
#include "ui/field.h"
#include "ui/frmzet.h"
#include "ui/platform/messagebox.h"
#include "ui/print.h"
#include "ui/textedge.h"

using namespace zet;
using namespace zet::ui;
using namespace zet::ui::testing;

namespace {

// Converts centimetres to PDF points: 72 points to the inch and 2.54 cm to the inch, so the 2 cm
// indent that layout() expects comes to about 56.69 points.
constexpr double kPointsPerCm = 72.0 / 2.54;
// The largest difference, in points, allowed between a position or width read back from the PDF
// and the one worked out from the font metrics.
constexpr double kTolerance = 0.25;  // points

const QString kHeading = "Calcolo del codice fiscale per le persone fisiche";

// One word box as pdftotext -bbox reports it; yMax is matched by the pattern but not kept, since
// only tops and horizontal extents are compared.
struct Word {
  double xMin, yMin, xMax;
  QString text;
};

// One printed line: its words, and its text rebuilt with as many blanks between two words as
// their gap holds, so double blanks can be told from single ones.
struct Line {
  QList<Word> words;
  QString text;
  // left(), top() and right() read the first and last words without checks; ReadLines creates
  // every Line with one word already in it, so words is never empty.
  double left() const { return words.first().xMin; }
  double top() const { return words.first().yMin; }
  double right() const { return words.last().xMax; }
};

// Waits up to 20 seconds; a timeout, a crash or a non-zero exit logs the tool's error output and
// returns an empty string, so ReadLines then finds no words and PageCount returns -1, and the
// comparisons fail.
QString Run(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  if (!p.waitForFinished(20000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
    qWarning("%s failed: %s", qPrintable(program), p.readAllStandardError().constData());
    return {};
  }
  return QString::fromUtf8(p.readAllStandardOutput());
}

// pdftotext writes each word as XML text, so entities are turned back into characters; "&amp;" is
// replaced last so that a printed "&lt;" comes back as "&lt;" and not as "<".
QString Unescape(QString s) {
  s.replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"").replace("&apos;", "'");
  return s.replace("&amp;", "&");
}

// Lines of one page, top to bottom; blankWidth in points.
QList<Line> ReadLines(const QString& pdf, double blankWidth) {
  // Compiled once; captures xMin, yMin, xMax and the word's text. The text cannot hold "<" because
  // pdftotext escapes it, which is what lets [^<]* end at the closing tag.
  static const QRegularExpression re(
      R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="[\d.]+">([^<]*)</word>)re");
  QList<Line> lines;
  const QString xml = Run("pdftotext", {"-bbox", pdf, "-"});
  for (auto m = re.globalMatch(xml); m.hasNext();) {
    const auto w = m.next();
    const Word word{w.captured(1).toDouble(), w.captured(2).toDouble(), w.captured(3).toDouble(),
                    Unescape(w.captured(4))};
    // A word whose top is more than 1 point away from the current line's top starts a new line;
    // this relies on pdftotext giving the words of a line one after another.
    if (lines.isEmpty() || std::abs(lines.last().top() - word.yMin) > 1.0) {
      lines.append({{word}, word.text});
    } else {
      // Turns the gap into a count of blanks, rounded and at least one: with a blank 3 points
      // wide, a gap of 6.2 points gives lround(2.07) = 2, so "ROSSI  MARIO" keeps its double
      // blank, and a gap under half a blank still gives one.
      const int blanks = std::max(
          1, static_cast<int>(std::lround((word.xMin - lines.last().right()) / blankWidth)));
      lines.last().text += QString(blanks, ' ') + word.text;
      lines.last().words.append(word);
    }
  }
  return lines;
}

int PageCount(const QString& pdf) {
  // pdfinfo prints a "Pages:" line; when the tool fails or the line is not there, the result is
  // -1, which no expected count matches.
  static const QRegularExpression re(R"(Pages:\s+(\d+))");
  const auto m = re.match(Run("pdfinfo", {pdf}));
  return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// A PDF printer whose printable area lies apart from the page's corner.
std::unique_ptr<QPrinter> PdfPrinter(const QString& file, QMarginsF marginsMm) {
  // The margins are in millimetres, in QMarginsF order (left, top, right, bottom); layout() reads
  // the resulting paint rectangle back in points, so these margins shift every expected position.
  auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  printer->setOutputFormat(QPrinter::PdfFormat);
  printer->setOutputFileName(file);
  printer->setPageSize(QPageSize(QPageSize::A4));
  printer->setPageMargins(marginsMm, QPageLayout::Millimeter);
  return printer;
}

// The expected widths and line heights come from this font, so it has to be the one the sheet is
// printed with for layout() to pass.
QFont SheetFont(bool bold) {
  QFont f("Times new Roman");
  f.setPointSizeF(12.0);
  f.setBold(bold);
  return f;
}

// Font measures as the printer takes them, in points.
struct Measures {
  double regularLine, boldLine, blank;
  double regularWidth(QPrinter& p, const QString& s) const { return width(p, s, false); }
  double boldWidth(QPrinter& p, const QString& s) const { return width(p, s, true); }
  // horizontalAdvance is in printer device units; multiplying by 72 / logicalDpiX gives points. At
  // 1200 dpi, for example, 1200 units make 72 points.
  static double width(QPrinter& p, const QString& s, bool bold) {
    return QFontMetricsF(SheetFont(bold), &p).horizontalAdvance(s) * 72.0 / p.logicalDpiX();
  }
};

// Line spacings are scaled with the vertical resolution and the blank with the horizontal one;
// blank is the width ReadLines divides gaps by.
Measures Measure(QPrinter& p) {
  const double toPt = 72.0 / p.logicalDpiY();
  return {QFontMetricsF(SheetFont(false), &p).lineSpacing() * toPt,
          QFontMetricsF(SheetFont(true), &p).lineSpacing() * toPt, Measures::width(p, " ", false)};
}

// These values match the lines layout() expects, for example "Comune di nascita : 00100  -  ROMA
// (RM)"; edgeCases_data starts each row from this record and changes single fields.
SheetData Rossi() {
  return {"ROSSI", "MARIO", "01/01/80", "M", "00100", "ROMA", "RM", "RSS MRA 80A01 H501 U"};
}

// What the message box handler saw when a box came up: its texts and icon, whether the print
// button was enabled at that moment, and the window's cursor shape.
struct Box {
  QString text, title;
  MsgIcon icon;
  bool buttonEnabled;
  Qt::CursorShape cursor;
};

}  // namespace

// Lets SheetData be a column type in edgeCases_data and be fetched with QFETCH.
Q_DECLARE_METATYPE(SheetData)

class TestPrint : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  // Created by openWindow and destroyed in cleanup; ui() builds MainControls from it on each call,
  // so it is only usable once a window is open.
  std::unique_ptr<FrmZet> w_;
  MainControls ui() const { return MainControls(w_.get()); }
  QList<Box> boxes_;

  QString pdfPath(const char* name) const { return dir_.filePath(QString(name) + ".pdf"); }

  // The sheet for one set of window texts, as lines of text.
  QStringList sheetText(const SheetData& data) {
    // Removes any earlier sheet first, so a print that fails cannot leave old pages to be read
    // back as if they were new.
    const QString file = pdfPath("sheet");
    QFile::remove(file);
    auto printer = PdfPrinter(file, {10, 10, 10, 10});
    // An empty string means the sheet was printed, as layout() checks; otherwise the message is
    // only logged, and the caller's comparisons then show what is missing.
    const QString problem = PrintSheet(*printer, data);
    if (!problem.isEmpty()) qWarning("%s", qPrintable(problem));
    QStringList out;
    for (const Line& l : ReadLines(file, Measure(*printer).blank)) out << l.text;
    return out;
  }

  // printTarget: where "Stampa" prints; null, the system's default printer.
  void openWindow(QPrinter* printTarget) {
    OpenedArchive archive;
    // The folder path ends with "/" and the archive path is built from it, in the temporary folder
    // the PDFs also go to.
    archive.folder = dir_.path().toStdString() + "/";
    archive.ArchivePath = archive.folder + "COMUNI.ZET";
    w_ = std::make_unique<FrmZet>(archive, printTarget);
    w_->show();
    QVERIFY(QTest::qWaitForWindowActive(w_.get()));
  }

  // The window as the calculation leaves it after ROSSI MARIO, ROMA.
  void showResult() {
    ui().TxtCgn->setFieldText("rossi");
    ui().TxtNom->setFieldText("mario");
    ui().TxtNas->setFieldText("01/01/80");
    ui().TxtSex->setFieldText("M");
    ui().TxtComu->setFieldText("ROMA");
    ui().TxtProv->setFieldText("RM");
    ui().TxtZet->setText("RSS MRA 80A01 H501 U");
    ui().LblCap->setText("00100");
    // Marks the window clean after setting the texts directly, as a finished calculation leaves
    // it; printsWhatTheWindowShows repeats this after changing texts again.
    SetDirty(*w_, false);
  }

 private slots:
  void init() {
    QVERIFY(dir_.isValid());
    boxes_.clear();
    // Records each box instead of showing it. The button state and cursor are sampled when the box
    // is raised, which is how failuresAreReported sees the disabled button and the wait cursor of
    // a print still under way; without a window both fall back to the defaults.
    MessageBox::setHandler([this](const MessageBoxData& b) {
      const bool enabled = w_ && ui().CmdPrint ? ui().CmdPrint->isEnabled() : true;
      const Qt::CursorShape cursor = w_ ? w_->cursor().shape() : Qt::ArrowCursor;
      boxes_.append({FromCp1252(b.text), FromCp1252(b.title), b.icon, enabled, cursor});
    });
  }
  void cleanup() {
    MessageBox::clearHandler();
    w_.reset();
  }

  // Positions count from the printable area, whatever margins the printer has.
  void layout_data() {
    QTest::addColumn<QMarginsF>("margins");
    QTest::newRow("narrow margins") << QMarginsF(5, 5, 5, 5);
    QTest::newRow("wide, uneven margins") << QMarginsF(25, 40, 10, 15);
  }
  void layout() {
    QFETCH(QMarginsF, margins);
    const QString file = pdfPath("layout");
    auto printer = PdfPrinter(file, margins);
    // The printable area in points; every expected position below is an offset from its top-left
    // corner, so both rows of margins must give the same offsets.
    const QRectF area = printer->pageLayout().paintRect(QPageLayout::Point);
    QCOMPARE(PrintSheet(*printer, Rossi()), QString());
    const Measures m = Measure(*printer);
    const QList<Line> lines = ReadLines(file, m.blank);

    QCOMPARE(PageCount(file), 1);
    QStringList texts;
    for (const Line& l : lines) texts << l.text;
    QCOMPARE(texts,
             QStringList({kHeading, "Cognome e Nome : ROSSI  MARIO", "Maschio; nato il: 01/01/80",
                          "Comune di nascita : 00100  -  ROMA  (RM)",
                          "Codice Fiscale : RSS MRA 80A01 H501 U"}));

    // With 5 mm margins, for example, the area starts at 14.17 points and the text at 14.17 +
    // 56.69 = 70.87 points.
    const double left = area.left() + 2 * kPointsPerCm;
    for (const Line& l : lines)
      QVERIFY2(std::abs(l.left() - left) < kTolerance, qPrintable(l.text));

    // Two empty lines above the heading, one regular and one bold; two bold ones below it.
    const double headingTop = area.top() + 2 * kPointsPerCm + m.regularLine + m.boldLine;
    QVERIFY(std::abs(lines[0].top() - headingTop) < kTolerance);
    // The first data line sits three bold lines below the heading's top: the heading itself and
    // the two empty bold lines after it.
    QVERIFY(std::abs(lines[1].top() - (headingTop + 3 * m.boldLine)) < kTolerance);
    // From the second data line on, each line is one regular line below the one before.
    for (int i = 2; i < lines.size(); ++i)
      QVERIFY(std::abs(lines[i].top() - lines[i - 1].top() - m.regularLine) < kTolerance);

    // Widths tell the type: the heading bold, the code label regular, the code bold after it.
    QVERIFY(std::abs(lines[0].right() - (left + m.boldWidth(*printer, kHeading))) < kTolerance);
    // Comparing with the regular width tells this line's font apart from the heading's, since bold
    // text is wider.
    QVERIFY(std::abs(lines[1].right() -
                     (left + m.regularWidth(*printer, "Cognome e Nome : ROSSI  MARIO"))) <
            kTolerance);
    const double codeLeft = left + m.regularWidth(*printer, "Codice Fiscale : ");
    const Line& code = lines[4];
    // Words 0 to 2 are "Codice", "Fiscale" and ":", so word 3 is where the bold code starts.
    QCOMPARE(code.words[3].text, QString("RSS"));
    QVERIFY(std::abs(code.words[3].xMin - codeLeft) < kTolerance);
    QVERIFY(std::abs(code.right() - (codeLeft + m.boldWidth(*printer, "RSS MRA 80A01 H501 U"))) <
            kTolerance);
  }

  void edgeCases_data() {
    QTest::addColumn<SheetData>("data");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("text");
    SheetData d = Rossi();
    d.cap = "";
    // With no postal code, the blank after the colon and the two before the dash make one gap,
    // rebuilt as three blanks.
    QTest::newRow("empty postal code") << d << 3 << "Comune di nascita :   -  ROMA  (RM)";
    d = Rossi();
    d.province = "";
    QTest::newRow("empty province") << d << 3 << "Comune di nascita : 00100  -  ROMA  ()";
    d = Rossi();
    d.cap = "Sopp.";
    d.comune = "  SAN  MARCO ";
    d.province = " PA ";
    // Leading and trailing blanks go, but the double blank inside "SAN  MARCO" is kept.
    QTest::newRow("blanks around go, blanks inside stay")
        << d << 3 << "Comune di nascita : Sopp.  -  SAN  MARCO  (PA)";
    d = Rossi();
    d.surname = "  DE  LUCA ";
    d.firstName = " ANNA MARIA  ";
    QTest::newRow("trimmed names") << d << 1 << "Cognome e Nome : DE  LUCA  ANNA MARIA";
    d = Rossi();
    d.sex = "f";
    d.birthDate = " 31/12/99 ";
    QTest::newRow("female, trimmed date") << d << 2 << "Femmina; nato il: 31/12/99";
    d = Rossi();
    d.sex = "m";
    QTest::newRow("small m") << d << 2 << "Maschio; nato il: 01/01/80";
    d = Rossi();
    d.sex = "";
    // Anything other than M or m gives "Femmina", the empty field included.
    QTest::newRow("empty sex field") << d << 2 << "Femmina; nato il: 01/01/80";
    d = Rossi();
    d.code = "BNC LGU 85T10 Z110 X";
    QTest::newRow("code as shown") << d << 4 << "Codice Fiscale : BNC LGU 85T10 Z110 X";
  }
  void edgeCases() {
    QFETCH(SheetData, data);
    QFETCH(int, line);
    QFETCH(QString, text);
    const QStringList lines = sheetText(data);
    // Every case still gives all five lines, so the checked line index always points at the same
    // row of the sheet.
    QCOMPARE(lines.size(), 5);
    QCOMPARE(lines[line], text);
  }

  void sexWord_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("word");
    QTest::newRow("M") << "M"
                       << "Maschio";
    QTest::newRow("m") << "m"
                       << "Maschio";
    QTest::newRow("F") << "F"
                       << "Femmina";
    QTest::newRow("empty") << ""
                           << "Femmina";
    // The field is not trimmed before it is tested, so " M" counts as another letter.
    QTest::newRow("blank before M") << " M"
                                    << "Femmina";
    QTest::newRow("other letter") << "X"
                                  << "Femmina";
  }
  void sexWord() {
    QFETCH(QString, field);
    QFETCH(QString, word);
    QCOMPARE(SexWord(field), word);
  }

  // The window: what "Stampa" does with the texts it finds there.

  void refusedWithoutResult_data() {
    QTest::addColumn<QString>("result");
    QTest::newRow("empty") << "";
    QTest::newRow("blanks only") << "    ";
  }
  void refusedWithoutResult() {
    QFETCH(QString, result);
    const QString file = pdfPath("refused");
    auto printer = PdfPrinter(file, {10, 10, 10, 10});
    openWindow(printer.get());
    showResult();
    ui().TxtZet->setText(result);
    ui().CmdPrint->click();
    QCOMPARE(boxes_.size(), 1);
    QCOMPARE(boxes_[0].text, QString("Prima di stampare occorre eseguire un calcolo"));
    QCOMPARE(boxes_[0].title, QString(" Zet - Informazione sulla stampa"));
    QCOMPARE(boxes_[0].icon, MsgIcon::Exclamation);
    QVERIFY(boxes_[0].buttonEnabled);
    QCOMPARE(boxes_[0].cursor, Qt::ArrowCursor);
    // The refusal comes before any printing starts, so no PDF is created at all.
    QVERIFY(!QFile::exists(file));
    // The result field is left exactly as it was, blanks included.
    QCOMPARE(ui().TxtZet->text(), result);
  }

  // Pressing the button takes the focus from the edited field, which clears the result first.
  void refusedAfterAnEdit() {
    const QString file = pdfPath("after-edit");
    auto printer = PdfPrinter(file, {10, 10, 10, 10});
    openWindow(printer.get());
    showResult();
    // Typing a letter edits the name; the mouse click then takes the focus away, and the result is
    // cleared before the print check runs, so the refusal box appears and the code field is left
    // empty.
    ui().TxtNom->setFocus();
    QTest::keyClick(ui().TxtNom, Qt::Key_O);
    QTest::mouseClick(ui().CmdPrint, Qt::LeftButton);
    QCOMPARE(boxes_.size(), 1);
    QCOMPARE(boxes_[0].text, QString("Prima di stampare occorre eseguire un calcolo"));
    QVERIFY(!QFile::exists(file));
    QCOMPARE(ui().TxtZet->text(), QString());
  }

  void printsWhatTheWindowShows() {
    const QString file = pdfPath("window");
    auto printer = PdfPrinter(file, {10, 10, 10, 10});
    openWindow(printer.get());
    showResult();
    // The sheet prints the texts as they are in the window: "rossi" stays lower case and loses its
    // outer blanks on paper, while the field keeps them.
    ui().TxtCgn->setFieldText(" rossi ");
    ui().TxtSex->setFieldText("F");
    SetDirty(*w_, false);
    ui().CmdPrint->setFocus();
    // Pressed with the Space key, so the focus stays on the button, as the check below it expects.
    QTest::keyClick(ui().CmdPrint, Qt::Key_Space);
    QVERIFY(boxes_.isEmpty());
    QStringList texts;
    for (const Line& l : ReadLines(file, Measure(*printer).blank)) texts << l.text;
    QCOMPARE(texts,
             QStringList({kHeading, "Cognome e Nome : rossi  mario", "Femmina; nato il: 01/01/80",
                          "Comune di nascita : 00100  -  ROMA  (RM)",
                          "Codice Fiscale : RSS MRA 80A01 H501 U"}));
    QVERIFY(ui().CmdPrint->isEnabled());
    QCOMPARE(w_->cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(ui().CmdPrint));
    QCOMPARE(ui().TxtCgn->text(), QString(" rossi "));
    QCOMPARE(ui().TxtZet->text(), QString("RSS MRA 80A01 H501 U"));
  }

  // A printer that fails, and no printer at all: a box that says so while the print is under
  // way, then the button and the pointer come back and the window keeps everything.
  void failuresAreReported_data() {
    QTest::addColumn<bool>("toFile");
    QTest::addColumn<QString>("says");
    QTest::newRow("printer fails") << true << "Non è possibile avviare la stampa";
    QTest::newRow("no printer") << false << "Non è installata nessuna stampante";
  }
  void failuresAreReported() {
    QFETCH(bool, toFile);
    QFETCH(QString, says);
    // The folder does not exist, so a print to this file cannot start; the "no printer" row passes
    // no printer, so the window turns to the system's default one.
    auto printer = PdfPrinter(dir_.filePath("no/such/folder/sheet.pdf"), {10, 10, 10, 10});
    openWindow(toFile ? printer.get() : nullptr);
    showResult();
    ui().CmdPrint->click();
    QCOMPARE(boxes_.size(), 1);
    QVERIFY2(boxes_[0].text.contains(says), qPrintable(boxes_[0].text));
    QCOMPARE(boxes_[0].title, QString(" Zet - Informazione sulla stampa"));
    QCOMPARE(boxes_[0].icon, MsgIcon::Exclamation);
    // Sampled while the box was up: the button disabled and the wait cursor shown; the lines after
    // it check both are restored once the box is gone.
    QVERIFY(!boxes_[0].buttonEnabled);
    QCOMPARE(boxes_[0].cursor, Qt::WaitCursor);
    QVERIFY(ui().CmdPrint->isEnabled());
    QCOMPARE(w_->cursor().shape(), Qt::ArrowCursor);
    QVERIFY(w_->isVisible());
    QCOMPARE(ui().TxtCgn->text(), QString("rossi"));
    QCOMPARE(ui().TxtZet->text(), QString("RSS MRA 80A01 H501 U"));
    QCOMPARE(ui().LblCap->text(), QString("00100"));
    // A failed print leaves the window clean, as showResult left it.
    QVERIFY(!Dirty(*w_));
  }
};

// No test may reach a real printer: point the CUPS client at a server that is not there.
int main(int argc, char** argv) {
  // Set before QApplication is created, so that any printer lookup made during the tests already
  // sees it.
  qputenv("CUPS_SERVER", "/dev/null/no-cups.sock");
  QApplication app(argc, argv);
  TestPrint test;
  return QTest::qExec(&test, argc, argv);
}

#include "test_print.moc"
