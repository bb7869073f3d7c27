// The main window on its own: layout, the field events (Change, LostFocus, KeyPress), the
// filters, the Enter chain, buttons, pointer and centring.
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDialog>
#include <QFontInfo>
#include <QGroupBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <fstream>
#include <map>
#include <memory>

#include "archive/archive.h"
#include "archive/writer.h"
#include "controls.h"
#include "engine/fiscal_code.h"
#include "engine/text1252.h"
#include "ui/field.h"
#include "ui/frmzet.h"
#include "ui/platform/beep.h"
#include "ui/platform/messagebox.h"
#include "ui/platform/qttexts.h"
#include "ui/textedge.h"

using namespace zet;
using namespace zet::ui;
using namespace zet::ui::testing;

namespace {

// One key stroke that produces `ch`, as a keyboard sends it.
void Stroke(QWidget* target, QChar ch, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  // Picks the Qt key code the way a keyboard would: Backspace, V for character 22, Return for a
  // carriage return, and otherwise the upper-case code for ASCII, which is the Qt key code for
  // letters and digits ('r' becomes 0x52, which is Qt::Key_R). A non-ASCII character such as è
  // stays Key_unknown and reaches the field only through the event's text.
  int key = Qt::Key_unknown;
  if (ch == u'\b')
    key = Qt::Key_Backspace;
  else if (ch == QChar(22))
    key = Qt::Key_V;
  else if (ch == u'\r')
    key = Qt::Key_Return;
  else if (ch.toUpper().unicode() < 0x80)
    key = ch.toUpper().unicode();
  // Press and release are both sent with sendEvent, so the field has handled the stroke before
  // Stroke returns and the test can check the text right away without running the event loop.
  QKeyEvent press(QEvent::KeyPress, key, mods, QString(ch));
  QApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, key, mods, QString(ch));
  QApplication::sendEvent(target, &release);
}

// One Stroke per UTF-16 unit, so "\b\r" sends Backspace and then Return, just as two separate key
// presses would.
void Type(QWidget* target, const QString& text) {
  for (QChar ch : text) Stroke(target, ch);
}

// Ctrl+V as an X11 keyboard sends it: key V with the character 22.
void CtrlV(QWidget* target) { Stroke(target, QChar(22), Qt::ControlModifier); }

// The application-wide focus widget, which the tests compare with the control that each key or
// click should have moved focus to.
QWidget* Focused() { return QApplication::focusWidget(); }

}  // namespace

// Every test gets a new window from init(), built over the archive that initTestCase() wrote once,
// and cleanup() destroys it. Message boxes go to a handler that records them in boxes_, so tests
// can count and inspect them.
class TestFrmZet : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  // Owned here, created again by init() and reset by cleanup(), so no test sees a field text or
  // dirty flag left by another.
  std::unique_ptr<FrmZet> w_;
  // Builds a new MainControls view over the current window on each call, so it always points to
  // w_'s live controls.
  MainControls ui() const { return MainControls(w_.get()); }
  // Data of every message box raised since init() cleared it, in the order raised.
  QList<MessageBoxData> boxes_;

  // Finds a field by object name, so the names in the data tables must match the fields' object
  // names; findChild returns null when none does.
  ZetField* field(const QString& name) { return w_->findChild<ZetField*>(name); }

  // Maps the names used in layout_data to widgets; Client is absent because it appears only as a
  // parent name.
  std::map<QString, QWidget*> controls() {
    const MainControls w(w_.get());
    return {{"Label1", w.Label1},   {"Label2", w.Label2},     {"Label3", w.Label3},
            {"Label4", w.Label4},   {"Label5", w.Label5},     {"Label6", w.Label6},
            {"Label8", w.Label8},   {"Label9", w.Label9},     {"FrmCap", w.FrmCap},
            {"LblCap", w.LblCap},   {"Frame1", w.Frame1},     {"TxtZet", w.TxtZet},
            {"TxtCgn", w.TxtCgn},   {"TxtNom", w.TxtNom},     {"TxtNas", w.TxtNas},
            {"TxtSex", w.TxtSex},   {"TxtComu", w.TxtComu},   {"TxtProv", w.TxtProv},
            {"ComInfo", w.ComInfo}, {"CmdPrint", w.CmdPrint}, {"ComCalc", w.ComCalc}};
  }

  // A shown result, as the calculation leaves it.
  void showResult() {
    // Sets code, CAP and caption as a finished calculation does, then clears the dirty flag, so a
    // later focus loss sees no edit unless the test makes one.
    ui().TxtZet->setText("RSS MRA 80A01 H501 U");
    ui().LblCap->setText("00100");
    ui().FrmCap->setTitle("CAP");
    SetDirty(*w_, false);
  }
  // A result counts as shown when both the code and the CAP are non-empty; the caption plays no
  // part.
  bool resultShown() { return !ui().TxtZet->text().isEmpty() && !ui().LblCap->text().isEmpty(); }

 private slots:
  // Runs once for the whole class; the archive holds two comuni, and the calculation test relies
  // on the H501 entry for ROMA with province RM.
  void initTestCase() {
    QVERIFY(dir_.isValid());
    const std::string bytes = WriteArchive(
        {{"H501", "00100", "RM", '#', "ROMA"}, {"H502", "10000", "TO", '#', "ROMAGNANO"}});
    // Written in binary mode, so the bytes on disk are exactly those WriteArchive returned, with
    // no newline translation.
    std::ofstream(dir_.filePath("COMUNI.ZET").toStdString(), std::ios::binary) << bytes;
    InstallItalianQtTexts();  // as the program does at start-up
  }

  // The archive is opened again for each window; on failure the reported path shows which file was
  // refused.
  void init() {
    const OpenResult opened = OpenArchive(dir_.path().toStdString());
    QVERIFY2(opened.archive.has_value(), opened.failure.ArchivePath.c_str());
    w_ = std::make_unique<FrmZet>(*opened.archive);
    w_->show();
    // Focus can only be set and checked once the window is active, so the test waits for that
    // before moving focus to the surname field.
    QVERIFY(QTest::qWaitForWindowActive(w_.get()));
    ui().TxtCgn->setFocus();
    QCOMPARE(Focused(), ui().TxtCgn);
    boxes_.clear();
    // The handler captures this; cleanup() clears it before the window is destroyed.
    MessageBox::setHandler([this](const MessageBoxData& b) { boxes_.append(b); });
  }

  void cleanup() {
    MessageBox::clearHandler();
    w_.reset();
  }

  // The size is equal to both the minimum and the maximum, so the window cannot be resized, and
  // there is no maximise button.
  void window() {
    QCOMPARE(w_->windowTitle(), QString("ZET - Codice Fiscale per le persone fisiche"));
    const QSize client(Twips(6225), Twips(2505));
    QCOMPARE(w_->size(), client);
    QCOMPARE(w_->minimumSize(), client);
    QCOMPARE(w_->maximumSize(), client);
    QCOMPARE(ui().Client->geometry(), QRect(QPoint(0, 0), client));
    const Qt::WindowFlags flags = w_->windowFlags();
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(flags & Qt::WindowSystemMenuHint);
    QCOMPARE(w_->windowIcon().pixmap(32, 32).size(), QSize(32, 32));

    // QFontInfo reports the font actually resolved on this system, so a family that is missing and
    // replaced by another makes the test fail.
    const QFontInfo sans(ui().Label1->font());
    QCOMPARE(sans.family(), QString("Liberation Sans"));
    QVERIFY(sans.bold());
    // The point size is checked on the font as set, because the resolved size can round.
    QCOMPARE(ui().TxtCgn->font().pointSizeF(), 8.25);
    const QFontInfo mono(ui().TxtZet->font());
    QCOMPARE(mono.family(), QString("Liberation Mono"));
    QVERIFY(mono.fixedPitch());
    QVERIFY(mono.bold());
    QCOMPARE(ui().TxtZet->font().pointSizeF(), 11.25);
  }

  // Every control but the result box shows the window's font, as drawn, not only as set.
  void controlsUseTheWindowFont() {
    // Pixel size is compared as well as family, since equal point sizes can still draw differently
    // on another font.
    const QFontInfo window(w_->font());
    for (const auto& [name, widget] : controls()) {
      // The result box has its own fixed-pitch font, checked in window().
      if (widget == ui().TxtZet) continue;
      const QFontInfo shown(widget->font());
      QVERIFY2(shown.family() == window.family(), qPrintable(name));
      QVERIFY2(shown.bold(), qPrintable(name));
      QVERIFY2(shown.pixelSize() == window.pixelSize(), qPrintable(name));
    }
  }

  // Geometry is given in twips and converted only when compared. "Client" means the window's
  // client area; LblCap and TxtZet sit inside their group boxes, so their coordinates are relative
  // to those boxes.
  void layout_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QRect>("twips");
    QTest::addColumn<QString>("parent");
    const auto row = [](const char* name, const char* caption, int l, int t, int w, int h,
                        const char* parent = "Client") {
      QTest::newRow(name) << QString(name) << QString(caption) << QRect(l, t, w, h)
                          << QString(parent);
    };
    row("Label1", "Cognome", 240, 120, 855, 255);
    row("Label2", "Nome", 3120, 120, 615, 255);
    row("TxtCgn", "", 240, 360, 2535, 285);
    row("TxtNom", "", 3120, 360, 2895, 285);
    row("Label3", "Nascita", 240, 840, 855, 255);
    row("Label4", "Sesso", 1200, 840, 615, 255);
    row("Label5", "Comune di nascita", 1800, 840, 1695, 255);
    row("Label6", "Prov.", 4680, 840, 465, 195);
    row("FrmCap", "CAP", 5160, 840, 855, 615);
    row("LblCap", "", 120, 240, 615, 255, "FrmCap");
    row("TxtNas", "", 240, 1080, 975, 285);
    row("TxtSex", "M", 1320, 1080, 255, 285);
    row("TxtComu", "", 1680, 1080, 2895, 285);
    row("TxtProv", "", 4680, 1080, 375, 285);
    row("Label8", "(gg/mm/aa)", 240, 1350, 975, 255);
    row("Label9", "M/F", 1320, 1350, 375, 255);
    row("Frame1", "Codice Fiscale", 3000, 1680, 3015, 615);
    row("TxtZet", "", 120, 240, 2775, 285, "Frame1");
    row("ComInfo", "Info", 240, 1800, 495, 495);
    row("CmdPrint", "Stampa", 840, 1800, 975, 495);
    row("ComCalc", "Calcola", 1920, 1800, 975, 495);
  }
  // The visible text is taken according to the widget type; an edit's text at start-up is empty,
  // except for TxtSex, which starts as "M".
  void layout() {
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QRect, twips);
    QFETCH(QString, parent);
    auto all = controls();
    // std::map::at throws if a table name has no entry in controls(), so a misspelt row fails at
    // once.
    QWidget* w = all.at(name);
    QCOMPARE(w->geometry(), QRect(Twips(twips.x()), Twips(twips.y()), Twips(twips.width()),
                                  Twips(twips.height())));
    // Every control in the table must be a direct child of its listed parent, not only placed
    // inside it.
    QWidget* expectedParent = parent == "Client" ? ui().Client : all.at(parent);
    QCOMPARE(w->parentWidget(), expectedParent);
    QString shown;
    if (auto* label = qobject_cast<QLabel*>(w))
      shown = label->text();
    else if (auto* edit = qobject_cast<QLineEdit*>(w))
      shown = edit->text();
    else if (auto* button = qobject_cast<QPushButton*>(w))
      shown = button->text();
    else if (auto* frame = qobject_cast<QGroupBox*>(w))
      shown = frame->title();
    QCOMPARE(shown, caption);
  }

  // Checks each field's length limit; the limits of TxtNas (8), TxtSex (1) and TxtProv (2) are the
  // ones the filter and paste tables rely on.
  void controlSettings() {
    QCOMPARE(ui().TxtCgn->limit(), 0);
    QCOMPARE(ui().TxtNom->limit(), 0);
    QCOMPARE(ui().TxtNas->limit(), 8);
    QCOMPARE(ui().TxtSex->limit(), 1);
    QCOMPARE(ui().TxtComu->limit(), 50);
    QCOMPARE(ui().TxtProv->limit(), 2);
    QVERIFY(ui().TxtSex->alignment() & Qt::AlignHCenter);
    QVERIFY(ui().TxtZet->alignment() & Qt::AlignHCenter);
    QVERIFY(ui().TxtZet->isReadOnly());
    QVERIFY(!ui().TxtZet->hasFrame());

    // The active Highlight colour is the text colour of the two hint labels, the CAP label and the
    // result.
    const QColor highlight = w_->palette().color(QPalette::Active, QPalette::Highlight);
    for (QLabel* label : {ui().LblCap, ui().Label8, ui().Label9})
      QCOMPARE(label->palette().color(QPalette::WindowText), highlight);
    QCOMPARE(ui().Label1->palette().color(QPalette::WindowText),
             w_->palette().color(QPalette::WindowText));
    QCOMPARE(ui().TxtZet->palette().color(QPalette::Text), highlight);
    QCOMPARE(ui().TxtZet->palette().color(QPalette::Base),
             w_->palette().color(QPalette::Active, QPalette::Window));
    const MainControls c = ui();
    // Input fields draw black text and refuse drops, so only typing, pasting and program writes
    // change them.
    for (ZetField* f : {c.TxtCgn, c.TxtNom, c.TxtNas, c.TxtSex, c.TxtComu, c.TxtProv}) {
      QCOMPARE(f->palette().color(QPalette::Text), QColor(0, 0, 0));
      QVERIFY2(!f->acceptDrops(), qPrintable(f->objectName()));
    }
    for (QPushButton* b : {ui().ComInfo, ui().CmdPrint, ui().ComCalc})
      QCOMPARE(b->palette().color(QPalette::Button), QColor(128, 128, 128));
  }

  // The list ends with TxtCgn again, so the last Tab checks that focus wraps from the result box
  // to the first field.
  void focusOrder() {
    const QList<QWidget*> order = {ui().TxtCgn,   ui().TxtNom,  ui().TxtNas,  ui().TxtSex,
                                   ui().TxtComu,  ui().TxtProv, ui().ComCalc, ui().ComInfo,
                                   ui().CmdPrint, ui().TxtZet,  ui().TxtCgn};
    // The loop starts at 1 because init() left focus on TxtCgn, which is order[0].
    for (int i = 1; i < order.size(); ++i) {
      QTest::keyClick(Focused(), Qt::Key_Tab);
      QCOMPARE(Focused(), order[i]);
    }
    // Shift+Tab from the first field goes back to the last control in the order, the result box.
    QTest::keyClick(Focused(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(Focused(), ui().TxtZet);
  }

  // Each filter: the field's text and caret before, one typed character, the text after and
  // whether the system beep sounded.
  void filters_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("selStart");  // caret, or start of the selection
    QTest::addColumn<int>("selLen");    // 0: no selection
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("after");
    QTest::addColumn<bool>("beep");
    const auto row = [](const char* tag, const char* name, const QString& before, int start,
                        int len, const QString& typed, const QString& after, bool beep) {
      QTest::newRow(tag) << QString(name) << before << start << len << typed << after << beep;
    };
    // È lies outside ASCII, so Stroke sends it as Key_unknown and only the text carries it; the
    // province filter rejects it with a beep.
    const QString e8 = QString::fromUtf8("è");
    row("prov small letter to capital", "TxtProv", "", 0, 0, "r", "R", false);
    row("prov second capital", "TxtProv", "R", 1, 0, "M", "RM", false);
    row("prov digit beeps", "TxtProv", "", 0, 0, "1", "", true);
    row("prov blank beeps", "TxtProv", "R", 1, 0, " ", "R", true);
    row("prov accented beeps", "TxtProv", "", 0, 0, e8, "", true);
    row("prov third letter over the limit", "TxtProv", "RM", 2, 0, "a", "RM", false);
    row("prov letter replaces selection", "TxtProv", "RM", 0, 2, "n", "N", false);
    row("prov backspace", "TxtProv", "RM", 2, 0, "\b", "R", false);
    row("sex f over M, caret at end", "TxtSex", "M", 1, 0, "f", "F", false);
    row("sex f over M, caret at start", "TxtSex", "M", 0, 0, "f", "F", false);
    row("sex f over selected M", "TxtSex", "M", 0, 1, "f", "F", false);
    row("sex capital M over F", "TxtSex", "F", 1, 0, "M", "M", false);
    row("sex m into empty", "TxtSex", "", 0, 0, "m", "M", false);
    row("sex other letter dropped silently", "TxtSex", "M", 1, 0, "x", "M", false);
    row("sex digit dropped silently", "TxtSex", "F", 0, 1, "7", "F", false);
    row("sex backspace", "TxtSex", "M", 1, 0, "\b", "", false);
    row("date digit", "TxtNas", "", 0, 0, "1", "1", false);
    // Digits are accepted anywhere: "0101" with the caret at 2 plus '9' gives "01901".
    row("date digit in the middle", "TxtNas", "0101", 2, 0, "9", "01901", false);
    row("date slash at 2", "TxtNas", "01", 2, 0, "/", "01/", false);
    row("date slash at 5", "TxtNas", "01/01", 5, 0, "/", "01/01/", false);
    row("date slash at 1 beeps", "TxtNas", "0", 1, 0, "/", "0", true);
    row("date slash at 3 beeps", "TxtNas", "01/", 3, 0, "/", "01/", true);
    row("date letter at 2 in capital", "TxtNas", "01", 2, 0, "a", "01A", false);
    row("date letter at 0 beeps", "TxtNas", "", 0, 0, "a", "", true);
    row("date blank at 5", "TxtNas", "01/02", 5, 0, " ", "01/02 ", false);
    // With "x" selected at 2, the place is 2, where a slash is allowed, so it replaces the x:
    // "01x01" becomes "01/01".
    row("date selection start is the place", "TxtNas", "01x01", 2, 1, "/", "01/01", false);
    // Selection starts at 1 ("1x"), where a slash is not allowed, so the text stays and the beep
    // sounds.
    row("date caret after a selection elsewhere", "TxtNas", "01x01", 1, 2, "/", "01x01", true);
    // A character over the limit is dropped with no beep, unlike a character the filter rejects.
    row("date ninth character over the limit", "TxtNas", "01/01/80", 8, 0, "1", "01/01/80", false);
    row("date backspace", "TxtNas", "01/", 3, 0, "\b", "01", false);
    row("surname takes anything", "TxtCgn", "d", 1, 0, "'", "d'", false);
    row("surname accented letter", "TxtCgn", "Nicol", 5, 0, QString::fromUtf8("ò"),
        QString::fromUtf8("Nicolò"), false);
    row("name backspace", "TxtNom", "Ma", 2, 0, "\b", "M", false);
    row("comune digit", "TxtComu", "", 0, 0, "1", "1", false);
  }
  // Each row is one typed character; the test measures the beep count as a difference, because the
  // counter runs on through the test run.
  void filters() {
    QFETCH(QString, name);
    QFETCH(QString, before);
    QFETCH(int, selStart);
    QFETCH(int, selLen);
    QFETCH(QString, typed);
    QFETCH(QString, after);
    QFETCH(bool, beep);
    ZetField* f = field(name);
    f->setFocus();
    // The text is written first and the caret or selection set afterwards, so the position applies
    // to the final text.
    f->setFieldText(before);
    if (selLen != 0)
      f->setSelection(selStart, selLen);
    else
      f->setCursorPosition(selStart);
    const int beeps = BeepCount();
    Type(f, typed);
    QCOMPARE(f->text(), after);
    QCOMPARE(BeepCount() - beeps, beep ? 1 : 0);
    QCOMPARE(Focused(), f);
    // In a sex row where the typed letter was kept, the caret ends after it: "f" over "M" with the
    // caret at 0 gives "F" with the caret at 1.
    if (name == "TxtSex" && typed.toUpper() == after) QCOMPARE(f->cursorPosition(), 1);
  }

  // A paste bypasses every filter but is cut to the limit: "12345" into the province field gives
  // "12", digits included, and "01/01/1980" into the date gives "01/01/19". A multi-line clip
  // keeps only its first line.
  void pasteSkipsFiltersButKeepsTheLimit_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("before");
    QTest::addColumn<bool>("selectAll");
    QTest::addColumn<QString>("clip");
    QTest::addColumn<QString>("after");
    QTest::newRow("prov digits") << "TxtProv"
                                 << "" << false << "12345"
                                 << "12";
    QTest::newRow("prov over selection") << "TxtProv"
                                         << "RM" << true << "napoli"
                                         << "na";
    QTest::newRow("prov full") << "TxtProv"
                               << "RM" << false << "X"
                               << "RM";
    QTest::newRow("date long") << "TxtNas"
                               << "" << false << "01/01/1980"
                               << "01/01/19";
    QTest::newRow("sex") << "TxtSex"
                         << "" << false << "xyz"
                         << "x";
    QTest::newRow("comune sixty") << "TxtComu"
                                  << "" << false << QString(60, 'A') << QString(50, 'A');
    QTest::newRow("surname first line") << "TxtCgn"
                                        << "" << false << "ROSSI\nBIANCHI"
                                        << "ROSSI";
  }
  void pasteSkipsFiltersButKeepsTheLimit() {
    QFETCH(QString, name);
    QFETCH(QString, before);
    QFETCH(bool, selectAll);
    QFETCH(QString, clip);
    QFETCH(QString, after);
    ZetField* f = field(name);
    f->setFocus();
    f->setFieldText(before);
    if (selectAll) f->selectAll();
    int codes = 0;
    // The field's own filter is kept and called from a wrapper that counts how many key codes are
    // raised while the paste runs.
    auto filter = f->onKeyPress;
    f->onKeyPress = [&](int& k) {
      ++codes;
      filter(k);
    };
    QApplication::clipboard()->setText(clip);
    const int beeps = BeepCount();
    // The clip is pasted first with Ctrl+V, then again through the context menu, starting from the
    // same text and selection.
    CtrlV(f);
    QCOMPARE(f->text(), after);

    // The same through the context menu.
    f->setFieldText(before);
    if (selectAll) f->selectAll();
    QContextMenuEvent menuEvent(QContextMenuEvent::Keyboard, QPoint(2, 2),
                                f->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(f, &menuEvent);
    // The field opens its menu without blocking, so the menu is found as the active popup and
    // driven directly.
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(menu);
    // "edit-paste" is the object name Qt gives the paste action in a line edit's standard menu.
    auto* paste = menu->findChild<QAction*>("edit-paste");
    QVERIFY(paste);
    paste->trigger();
    menu->close();
    QCOMPARE(f->text(), after);
    QCOMPARE(BeepCount(), beeps);
    // Neither route sounds a beep, and together they raise one code in all.
    QCOMPARE(codes, 1);  // Ctrl+V itself is character 22; the pasted ones raise nothing
  }

  // The result box keeps Qt's menu (copy, select all), in Italian like the fields' own.
  void resultMenuIsItalian() {
    // The caller owns the menu that createStandardContextMenu returns, so the unique_ptr deletes
    // it.
    ui().TxtZet->setText("RSS MRA 80A01 H501 U");
    std::unique_ptr<QMenu> menu(ui().TxtZet->createStandardContextMenu());
    QStringList words;
    for (const QAction* action : menu->actions())
      if (!action->isSeparator()) words << action->text().section(QLatin1Char('\t'), 0, 0);
    QCOMPARE(words, (QStringList{"&Copia", "Seleziona &tutto"}));
    // Key names as an Italian keyboard has them.
    QCOMPARE(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z).toString(QKeySequence::NativeText),
             QString("Ctrl+Maiusc+Z"));
    QCOMPARE(QKeySequence(Qt::Key_Delete).toString(QKeySequence::NativeText), QString("Canc"));
  }

  // A program write is never cut: setFieldText puts five letters into a two-letter field.
  void programWritesAreNeverCut() {
    ui().TxtProv->setFieldText("ABCDE");
    QCOMPARE(ui().TxtProv->text(), QString("ABCDE"));
    ui().TxtSex->setFieldText("MF");
    QCOMPARE(ui().TxtSex->text(), QString("MF"));
    // A long text may still be shortened, and nothing grows it.
    ui().TxtProv->setFocus();
    ui().TxtProv->setCursorPosition(5);
    // Backspace still shortens a text over the limit, from 5 to 4, but at 4 the field is still
    // over its limit of 2, so a typed X is dropped.
    Type(ui().TxtProv, "\b");
    QCOMPARE(ui().TxtProv->text(), QString("ABCD"));
    Type(ui().TxtProv, "X");
    QCOMPARE(ui().TxtProv->text(), QString("ABCD"));
  }

  // Writing the same text again still counts as an edit; a character the filter drops makes no
  // edit; a kept character and a Backspace each make one. QChar() marks a field whose filter drops
  // nothing.
  void everyWriteIsAChange() {
    // Per field: a character its filter keeps, and one it drops (no edit, so no Change).
    const std::tuple<ZetField*, QChar, QChar> fields[] = {
        {ui().TxtCgn, u'x', QChar()}, {ui().TxtNom, u'x', QChar()},  {ui().TxtNas, u'1', u'a'},
        {ui().TxtSex, u'f', u'1'},    {ui().TxtComu, u'x', QChar()}, {ui().TxtProv, u'a', u'1'}};
    for (const auto& [f, kept, dropped] : fields) {
      const char* name = qPrintable(f->objectName());
      f->setFocus();
      SetDirty(*w_, false);
      f->setFieldText(f->text());  // the same text again
      QVERIFY2(Dirty(*w_), name);
      f->setFieldText(QString());
      f->setCursorPosition(0);
      if (!dropped.isNull()) {
        SetDirty(*w_, false);
        Stroke(f, dropped);
        QVERIFY2(!Dirty(*w_), name);
      }
      SetDirty(*w_, false);
      Stroke(f, kept);
      QVERIFY2(Dirty(*w_), name);
      SetDirty(*w_, false);
      Stroke(f, u'\b');
      QVERIFY2(Dirty(*w_), name);
      QCOMPARE(f->text(), QString());
    }
  }

  // An edit to the comune clears the province, whether typed or written by the program, and even
  // when the new text equals the old.
  void comuneEditEmptiesProvince() {
    ui().TxtProv->setFieldText("RM");
    ui().TxtComu->setFocus();
    Type(ui().TxtComu, "R");
    QCOMPARE(ui().TxtProv->text(), QString());
    ui().TxtProv->setFieldText("RM");
    ui().TxtComu->setFieldText("R");  // the same text
    QCOMPARE(ui().TxtProv->text(), QString());
  }

  void leavingFieldsKeepsAResultUntilAnEdit() {
    showResult();
    ui().FrmCap->setTitle("");
    // Twelve Tabs pass every control in the ten-stop order at least once; with no edit along the
    // way, leaving each field keeps the result.
    for (int i = 0; i < 12; ++i) QTest::keyClick(Focused(), Qt::Key_Tab);
    QVERIFY(resultShown());
    QVERIFY(!Dirty(*w_));

    // One character typed into any field, then leaving it, clears code and CAP, not the caption.
    ui().TxtNom->setFocus();
    // The result stays while focus is still in the edited field; only leaving it clears code and
    // CAP.
    Type(ui().TxtNom, "x");
    QVERIFY(resultShown());
    QTest::keyClick(ui().TxtNom, Qt::Key_Tab);
    QCOMPARE(ui().TxtZet->text(), QString());
    QCOMPARE(ui().LblCap->text(), QString());
    QCOMPARE(ui().FrmCap->title(), QString());
  }

  // Typing "m" into "M" leaves the text unchanged, yet it counts as an edit, so leaving the field
  // clears the result.
  void typingTheShownSexLetterIsAnEdit() {
    ui().TxtSex->setFieldText("M");
    showResult();
    ui().TxtSex->setFocus();
    Type(ui().TxtSex, "m");
    QCOMPARE(ui().TxtSex->text(), QString("M"));
    QVERIFY(Dirty(*w_));
    QTest::keyClick(ui().TxtSex, Qt::Key_Tab);
    QVERIFY(!resultShown());
  }

  // Focus can leave TxtCgn without a move to another control: another window becoming active, the
  // field's own context menu, or the client area being disabled. None of these clears a dirty
  // result; a click on ComInfo does.
  void lostFocusOnlyInsideTheWindow() {
    // Dirty, as right after start-up: only a move to another control of the window clears.
    showResult();
    SetDirty(*w_, true);

    QDialog other;  // a box or the help viewer taking the activation
    other.show();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QVERIFY(resultShown());
    other.hide();
    w_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w_.get()));
    // When the window is active again, focus comes back to the field that had it, with the result
    // intact.
    QCOMPARE(Focused(), ui().TxtCgn);
    QVERIFY(resultShown());

    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(2, 2),
                                ui().TxtCgn->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(ui().TxtCgn, &menuEvent);
    QMenu* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(menu);
    menu->close();
    QVERIFY(resultShown());

    ui().Client->setEnabled(false);
    QVERIFY(resultShown());
    ui().Client->setEnabled(true);

    ui().TxtCgn->setFocus();
    QTest::mouseClick(ui().ComInfo, Qt::LeftButton);  // a click on another control counts
    // The one box is the info box the click opened.
    QCOMPARE(boxes_.size(), 1);
    QVERIFY(!resultShown());
  }

  // Return in each field moves to the next field in the chain and selects its whole text.
  void enterChainDrivesACalculation() {
    ui().TxtCgn->setFieldText("Rossi");
    ui().TxtNom->setFieldText("Mario");
    ui().TxtNas->setFieldText("01/01/80");
    ui().TxtSex->setFieldText("M");
    ui().TxtComu->setFieldText("Roma|");
    // The province is entered in lower case, yet the calculation still finds H501 and gives the
    // expected code.
    ui().TxtProv->setFieldText("rm");
    const QList<ZetField*> chain = {ui().TxtCgn, ui().TxtNom,  ui().TxtNas,
                                    ui().TxtSex, ui().TxtComu, ui().TxtProv};
    for (int i = 1; i < chain.size(); ++i) {
      Stroke(Focused(), u'\r');
      QCOMPARE(Focused(), chain[i]);
      QCOMPARE(chain[i]->selectionStart(), 0);
      QCOMPARE(chain[i]->selectedText(), chain[i]->text());
    }
    // Enter added no character anywhere along the chain, so the comune text is unchanged.
    QCOMPARE(ui().TxtComu->text(), QString("Roma|"));  // Enter inserted nothing anywhere
    QSignalSpy clicked(ui().ComCalc, &QPushButton::clicked);
    // Return from the last field only moves focus to ComCalc; the click needs a second Return on
    // the button.
    Stroke(Focused(), u'\r');
    QCOMPARE(Focused(), ui().ComCalc);
    QCOMPARE(clicked.count(), 0);
    QTest::keyClick(ui().ComCalc, Qt::Key_Return);
    QCOMPARE(clicked.count(), 1);
    QVERIFY(boxes_.isEmpty());
    QCOMPARE(ui().TxtZet->text(), QString("RSS MRA 80A01 H501 U"));
    // After a successful calculation, focus goes back to the surname field with its text selected,
    // ready for the next person.
    QCOMPARE(Focused(), ui().TxtCgn);
    QCOMPARE(ui().TxtCgn->selectedText(), QString("Rossi"));
  }

  // A mouse click fires on release, not on press; Return and Space on a focused button each fire
  // one click.
  void buttonsClickOnReleaseEnterAndSpace() {
    QSignalSpy clicked(ui().CmdPrint, &QPushButton::clicked);
    QTest::mousePress(ui().CmdPrint, Qt::LeftButton);
    QCOMPARE(clicked.count(), 0);
    QTest::mouseRelease(ui().CmdPrint, Qt::LeftButton);
    QCOMPARE(clicked.count(), 1);

    boxes_.clear();  // printing's own refusal of an empty result
    ui().ComInfo->setFocus();
    QTest::keyClick(ui().ComInfo, Qt::Key_Return);
    QTest::keyClick(ui().ComInfo, Qt::Key_Space);
    // Two boxes, one for Return and one for Space, both the info box.
    QCOMPARE(boxes_.size(), 2);
    QCOMPARE(QByteArray::fromStdString(boxes_[0].title),
             QByteArray("ZET - Informazioni sul programma"));
    QCOMPARE(boxes_[0].icon, MsgIcon::Information);
  }

  // Busy sets the wait pointer on the window and its children; clearing it brings back each
  // control's own pointer: I-beam in the fields and an arrow over the result box.
  void busyPointer() {
    w_->SetBusy(true);
    QCOMPARE(w_->cursor().shape(), Qt::WaitCursor);
    QCOMPARE(ui().TxtComu->cursor().shape(), Qt::WaitCursor);
    w_->SetBusy(false);
    QCOMPARE(w_->cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(ui().TxtComu->cursor().shape(), Qt::IBeamCursor);
    QCOMPARE(ui().TxtZet->cursor().shape(), Qt::ArrowCursor);
  }

  // The outer size minus the screen's, halved by an integer division that drops the remainder.
  void centring_data() {
    QTest::addColumn<int>("overWidth");  // outer width minus the screen width; 0: as built
    QTest::addColumn<int>("overHeight");
    QTest::newRow("as built") << 0 << 0;
    QTest::newRow("one wider and taller") << 1 << 1;
    QTest::newRow("three wider") << 3 << 5;
    QTest::newRow("far larger") << 401 << 300;
  }
  // The window is given a fixed client size that makes its outer frame exceed the screen by the
  // given amounts, then centred.
  void centring() {
    QFETCH(int, overWidth);
    QFETCH(int, overHeight);
    const QRect screen = w_->screen()->geometry();
    // The frame size is the window decoration, subtracted so that it is the outer size that
    // overshoots the screen.
    const QSize frame = w_->frameGeometry().size() - w_->size();
    if (overWidth != 0) {
      w_->setFixedSize(screen.width() + overWidth - frame.width(),
                       screen.height() + overHeight - frame.height());
    }
    w_->CentreOnScreen();
    const QRect outer = w_->frameGeometry();
    // C++ integer division truncates toward zero: 3 wider gives (−3)/2 = −1 and 5 taller gives −2,
    // so a window larger than the screen spills equally off both edges.
    QCOMPARE(outer.x() - screen.x(), (screen.width() - outer.width()) / 2);
    QCOMPARE(outer.y() - screen.y(), (screen.height() - outer.height()) / 2);
    if (overWidth != 0) {
      QCOMPARE(outer.x() - screen.x(), -(overWidth / 2));
      QCOMPARE(outer.y() - screen.y(), -(overHeight / 2));
    }
  }
};

// KeyPress of the field class itself: which keys raise it, with which code, and what the box
// does with a kept, replaced or dropped character.
class TestZetField : public QObject {
  Q_OBJECT

  std::unique_ptr<QWidget> window_;
  // Owned by window_ as a Qt child, so resetting window_ deletes it.
  ZetField* f_ = nullptr;
  QList<int> codes_;
  // A per-test rewrite step, called after each code is recorded; it may change the code in place,
  // and 0 drops the character.
  std::function<void(int&)> handler_;

 private slots:
  // A bare field with a limit of 4 in its own window, with a KeyPress handler that records every
  // code raised.
  void init() {
    window_ = std::make_unique<QWidget>();
    f_ = new ZetField(window_.get());
    f_->setLimit(4);
    codes_.clear();
    handler_ = nullptr;
    f_->onKeyPress = [this](int& k) {
      codes_.append(k);
      if (handler_) handler_(k);
    };
    window_->show();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    f_->setFocus();
  }
  void cleanup() { window_.reset(); }

  // Codes are Windows-1252 bytes: è is 0xE8, € is 0x80, and Ctrl+C is control character 3. Delete,
  // arrows and function keys raise no code, even when the event carries text such as "\x7f".
  void codes_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QList<int>>("expected");
    QTest::newRow("letter") << "a" << int(Qt::Key_A) << 0 << QList<int>{97};
    QTest::newRow("accented") << QString::fromUtf8("è") << int(Qt::Key_Egrave) << 0
                              << QList<int>{0xE8};
    QTest::newRow("euro") << QString::fromUtf8("€") << int(Qt::Key_unknown) << 0
                          << QList<int>{0x80};
    // A Latin letter outside Windows-1252 is its plain letter; anything else outside it is "?".
    QTest::newRow("Latin outside 1252")
        << QString::fromUtf8("Ł") << int(Qt::Key_unknown) << 0 << QList<int>{'L'};
    QTest::newRow("outside 1252") << QString::fromUtf8("Ж") << int(Qt::Key_unknown) << 0
                                  << QList<int>{'?'};
    QTest::newRow("backspace") << "\b" << int(Qt::Key_Backspace) << 0 << QList<int>{8};
    QTest::newRow("enter") << "\r" << int(Qt::Key_Return) << 0 << QList<int>{13};
    QTest::newRow("ctrl+c") << "\x03" << int(Qt::Key_C) << int(Qt::ControlModifier)
                            << QList<int>{3};
    QTest::newRow("shift+letter") << "A" << int(Qt::Key_A) << int(Qt::ShiftModifier)
                                  << QList<int>{65};
    // A shortcut that carries a printable text types nothing.
    QTest::newRow("ctrl+shift+letter")
        << "A" << int(Qt::Key_A) << int(Qt::ControlModifier | Qt::ShiftModifier) << QList<int>{};
    QTest::newRow("arrow") << "" << int(Qt::Key_Left) << 0 << QList<int>{};
    QTest::newRow("delete") << "\x7f" << int(Qt::Key_Delete) << 0 << QList<int>{};
    QTest::newRow("function key") << "" << int(Qt::Key_F5) << 0 << QList<int>{};
  }
  void codes() {
    QFETCH(QString, text);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QList<int>, expected);
    // Only the press is sent; a code must come from the press alone.
    QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), text);
    QApplication::sendEvent(f_, &press);
    QCOMPARE(codes_, expected);
  }

  // "axce" becomes b (from a), nothing (x is dropped), c, and È (from e), giving "bcÈ". In "aa",
  // the first b fills the fourth place and the second is over the limit. "\b\r" removes the b, and
  // Return inserts nothing.
  void keptReplacedDropped() {
    handler_ = [](int& k) {
      if (k == 'a')
        k = 'b';
      else if (k == 'x')
        k = 0;
      else if (k == 'e')
        k = 0xC8;  // È
    };
    Type(f_, "axce");
    QCOMPARE(f_->text(), QString::fromUtf8("bcÈ"));
    Type(f_, "aa");  // the limit holds for a replaced character too
    QCOMPARE(f_->text(), QString::fromUtf8("bcÈb"));
    Type(f_, "\b\r");
    QCOMPARE(f_->text(), QString::fromUtf8("bcÈ"));
  }

  // A character committed by an input method raises the same code as a key would (é is 0xE9), and
  // the handler's upper-case letter is what is inserted.
  void composedCharacterIsTyped() {
    handler_ = [](int& k) { k = UpperChar(static_cast<unsigned char>(k)); };
    QInputMethodEvent composed;
    composed.setCommitString(QString::fromUtf8("é"));
    QApplication::sendEvent(f_, &composed);
    QCOMPARE(codes_, QList<int>{0xE9});
    QCOMPARE(f_->text(), QString::fromUtf8("É"));
  }

  // A change is counted on every write, including the same text written twice and a paste of "ABC"
  // over the same selected text.
  void changeOnEveryWrite() {
    int changes = 0;
    f_->onChange = [&] { ++changes; };
    f_->setFieldText("AB");
    f_->setFieldText("AB");
    QCOMPARE(changes, 2);
    Type(f_, "C");
    QCOMPARE(changes, 3);
    f_->selectAll();
    QApplication::clipboard()->setText("ABC");
    CtrlV(f_);  // the same text over itself
    QCOMPARE(changes, 4);
  }
};

// Both classes run in one QApplication; each returns its failure count, and OR-ing them makes the
// status non-zero if either had a failure.
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  int status = 0;
  {
    TestZetField t;
    status |= QTest::qExec(&t, argc, argv);
  }
  {
    TestFrmZet t;
    status |= QTest::qExec(&t, argc, argv);
  }
  return status;
}

#include "test_frmzet.moc"
