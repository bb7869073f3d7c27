// The selection dialog on its own: layout, display, every way of confirming, and what must not
// end the display or lose the selection.
#include <QtTest/qtestspontaneevent.h>
#include <QApplication>
#include <QCloseEvent>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QtTest>
#include <cstdio>
#include <functional>

#include "controls.h"
#include "ui/frmrpl.h"
#include "ui/platform/messagebox.h"
#include "ui/textedge.h"

using namespace zet;
using namespace zet::ui;
using namespace zet::ui::testing;

namespace {

// A list line as the search builds it: record number in 5, blank, name in 50, (prov), cap.
QString Line(int record, const char* name, const char* prov, const char* cap) {
  // Holds the 66 characters the format yields when every field fits its width, plus the
  // terminator; snprintf cuts anything longer at 79 characters.
  char buf[80];
  // Columns by character index: record 0 to 4, blank 5, name 6 to 55, "(" at 56, province 57 to
  // 58, ")" at 59, blank 60, postal code 61 to 65. For example Line(8123, "ROMA", "RM", "00100")
  // gives "8123  ROMA", padded through index 55, then "(RM) 00100".
  std::snprintf(buf, sizeof buf, "%-5d %-50s(%-2s) %-5s", record, name, prov, cap);
  return QString::fromLatin1(buf);
}

// What display() returns when Choose reports a negative row, and what the clear-selection check
// reads when no item is selected.
const QString kNone = QStringLiteral("<no selection>");

}  // namespace

// Each test function gets a fresh, shown parent widget and a hidden FrmRpl from init(), and
// cleanup() deletes both; message boxes never reach the screen because the handler set in init()
// records them in boxes_.
class TestFrmRpl : public QObject {
  Q_OBJECT

  QWidget* main_ = nullptr;
  // Guarded pointer: it turns null when the dialog is destroyed, which cleanup() checks, the
  // watchdog in display() respects, and the destroyed-dialog case relies on.
  QPointer<FrmRpl> dlg_;
  // Every message box raised since init(), in order; tests require it empty or check its exact
  // text, title and icon.
  QList<MessageBoxData> boxes_;

  // Fills the list with `lines` rows numbered from 8123, cycling through the four names, so
  // fill(5) gives records 8123 to 8127, with row 4 named "SAN GIOVANNI A PIRO" again; every row
  // shares province and postal code.
  void fill(int lines) {
    const char* names[] = {"SAN GIOVANNI A PIRO", "SAN GIOVANNI AL NATISONE", "SAN GIOVANNI BIANCO",
                           "SAN GIOVANNI IN PERSICETO"};
    QStringList list;
    for (int i = 0; i < lines; ++i) list.append(Line(8123 + i, names[i % 4], "SA", "84070"));
    dlg_->SetLines(list);
  }

  // Shows the dialog modally as the calculation does, runs `during` once it is up, and gives
  // the selected line after the display ended. A display that does not end fails the test.
  QString display(const std::function<void(FrmRpl*)>& during,
                  const QString& caption = QStringLiteral(" Zet - Comuni selezionati n° 2 ")) {
    // The zero-delay timer fires only once an event loop runs, which here is the loop inside
    // Choose; if the dialog is not visible then, `during` is skipped and `ran` stays false, so the
    // test fails instead of acting on a hidden dialog.
    bool ran = false;
    QTimer::singleShot(0, this, [&] {
      if (!dlg_->isVisible()) return;
      ran = true;
      during(dlg_);
    });
    // Ten-second watchdog: hiding the dialog is what makes Choose return, so a display that never
    // ends is cut short and reported through `stuck` instead of hanging the run.
    bool stuck = false;
    QTimer guard;
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, this, [&] {
      stuck = true;
      if (dlg_) dlg_->hide();
    });
    guard.start(10000);
    // Blocks until the display ends; an empty optional means the dialog was destroyed during it, a
    // negative value means no line was selected.
    const std::optional<int> chosen = dlg_->Choose(caption);
    guard.stop();
    if (!ran) QTest::qFail("the callback never saw the dialog shown", __FILE__, __LINE__);
    if (stuck) QTest::qFail("the display did not end", __FILE__, __LINE__);
    if (!chosen) return QStringLiteral("<destroyed>");
    // The returned row is turned back into that row's text, so tests compare lines, not indexes.
    return *chosen < 0 ? kNone : Dialog(dlg_).LstComu->item(*chosen)->text();
  }

  // The centre of a row in the list viewport's coordinates, which is where mouse events sent to
  // the viewport must land to hit that line.
  QPoint lineCentre(int row) {
    return Dialog(dlg_).LstComu->visualItemRect(Dialog(dlg_).LstComu->item(row)).center();
  }

 private slots:
  // The handler goes in before the dialog exists so no box can appear unrecorded; the parent is
  // shown and exposed first so the dialog opens over a real window.
  void init() {
    boxes_.clear();
    MessageBox::setHandler([this](const MessageBoxData& b) { boxes_.append(b); });
    main_ = new QWidget;
    main_->resize(415, 167);
    main_->show();
    QVERIFY(QTest::qWaitForWindowExposed(main_));
    dlg_ = new FrmRpl(main_);
  }
  void cleanup() {
    MessageBox::clearHandler();
    delete main_;  // takes the dialog with it
    QVERIFY(!dlg_);
  }

  // The dialog starts hidden and empty under its own caption; the caller's caption replaces it
  // only while it is displayed.
  void createdHiddenWithItsCaptionAndFixedSize() {
    QVERIFY(!dlg_->isVisible());
    QCOMPARE(dlg_->windowTitle(), QString("Zet - Ricerca del Comune"));
    QCOMPARE(Dialog(dlg_).LstComu->count(), 0);
    // The classic 3630 twips and the band under the list that tells the period.
    const QSize client(Twips(7425), Twips(4050));
    // Size, minimum and maximum all equal the same client size, so the user cannot resize it.
    QCOMPARE(dlg_->size(), client);
    QCOMPARE(dlg_->minimumSize(), client);
    QCOMPARE(dlg_->maximumSize(), client);
    // A close button and a system menu, but neither minimize nor maximize, and an icon of its own.
    const Qt::WindowFlags flags = dlg_->windowFlags();
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(flags & Qt::WindowSystemMenuHint);
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(!dlg_->windowIcon().isNull());
  }

  // Expected geometry in twips as left, top, width, height, converted with Twips() before
  // comparing, so each check is exact to the pixel.
  void controlsStandWhereTheLayoutPutsThem() {
    struct {
      QWidget* w;
      int left, top, width, height;
    } const table[] = {
        {Dialog(dlg_).LstComu, 120, 1200, 7215, 2370},
        {Dialog(dlg_).CmdRpl, 240, 240, 1095, 495},
        {Dialog(dlg_).Lblrpl[0], 5280, 120, 1935, 615},
    };
    for (const auto& c : table)
      QCOMPARE(c.w->geometry(),
               QRect(Twips(c.left), Twips(c.top), Twips(c.width), Twips(c.height)));
    // The picture keeps its pixmap's native 32 by 32 pixels; only its position is given in twips.
    QCOMPARE(Dialog(dlg_).PicRpl->pos(), QPoint(Twips(3120), Twips(240)));
    QCOMPARE(Dialog(dlg_).PicRpl->pixmap().size(), QSize(32, 32));
    QCOMPARE(Dialog(dlg_).PicRpl->size(), QSize(32, 32));
    // Lblrpl[0] is the instruction, checked on its own; headings 1 to 3 share the top 960 and
    // differ only in left edge.
    const struct {
      int index;
      const char* text;
      int left;
    } headings[] = {
        {1, "Nome del Comune / Nazione estera", 960}, {2, "Prov", 6120}, {3, "CAP", 6720}};
    for (const auto& h : headings) {
      QCOMPARE(Dialog(dlg_).Lblrpl[h.index]->text(), QString(h.text));
      QCOMPARE(Dialog(dlg_).Lblrpl[h.index]->pos(), QPoint(Twips(h.left), Twips(960)));
    }
    QCOMPARE(Dialog(dlg_).CmdRpl->text(), QString("Conferma"));
    QCOMPARE(Dialog(dlg_).LstComu->selectionMode(), QAbstractItemView::SingleSelection);
    QVERIFY(!Dialog(dlg_).LstComu->isSortingEnabled());
    // Tab order: list, button, picture.
    QList<QWidget*> tabs;
    // Walks the focus chain once round from the list, keeping only widgets that accept Tab focus,
    // so labels drop out and the order must be exactly list, Conferma, picture.
    QWidget* w = Dialog(dlg_).LstComu;
    do {
      if (w->focusPolicy() & Qt::TabFocus) tabs.append(w);
      w = w->nextInFocusChain();
    } while (w != Dialog(dlg_).LstComu);
    const DialogControls c(dlg_);
    QCOMPARE(tabs, (QList<QWidget*>{c.LstComu, c.CmdRpl, c.PicRpl}));
  }

  // The doubled blanks after "o" and "con" must survive, so the text is plain; with word wrap on,
  // the wrapped text's height must fit inside the label's contents rectangle or its last line is
  // cut.
  void instructionKeepsItsDoubledBlanksAndFitsItsBox() {
    QLabel* label = Dialog(dlg_).Lblrpl[0];
    QCOMPARE(label->text(), QString("Seleziona con i tasti freccia o  con il mouse e conferma "
                                    "con  INVIO  o doppio click."));
    QCOMPARE(label->textFormat(), Qt::PlainText);
    QVERIFY(label->wordWrap());
    const QRect need = QFontMetrics(label->font())
                           .boundingRect(label->contentsRect(), Qt::TextWordWrap, label->text());
    QVERIFY2(need.height() <= label->contentsRect().height(), "the instruction is cut");
  }

  // A fixed-pitch list whose province and postal code stand under their headings, and whose
  // whole line shows beside the vertical scroll bar.
  void linesStandInColumnsUnderTheHeadings() {
    // Forty lines are more than the list shows at once, so the vertical scroll bar appears and the
    // width check includes it.
    fill(40);
    dlg_->show();
    QVERIFY(QTest::qWaitForWindowExposed(dlg_.data()));
    QListWidget* list = Dialog(dlg_).LstComu;
    // Together with the next check: the font claims fixed pitch, and 66 wide and 66 narrow letters
    // measure the same, so a character index maps to x linearly.
    QVERIFY(QFontInfo(list->font()).fixedPitch());
    const QString line = list->item(0)->text();
    QCOMPARE(line.size(), 66);
    const QFontMetricsF fm(list->font());
    QCOMPARE(fm.horizontalAdvance(QString(66, 'W')), fm.horizontalAdvance(QString(66, 'i')));
    // x of the start of character `i` of the line, in dialog coordinates
    const int textLeft =
        list->viewport()->mapTo(dlg_.data(), list->visualItemRect(list->item(0)).topLeft()).x();
    // at(i) is the x, in dialog coordinates, where character i of the first line starts; at(66) is
    // the right end of the whole line.
    auto at = [&](int i) { return textLeft + fm.horizontalAdvance(line.left(i)); };
    // One character's width, the slack that lets a heading start up to one cell left of its
    // column.
    const qreal cell = fm.horizontalAdvance(QLatin1Char('0'));
    // A heading stands over columns first to last when its left edge lies between one cell before
    // character `first` and the start of character `last`; for the names, between at(6) minus one
    // cell and at(20).
    auto under = [&](QLabel* heading, int first, int last) {
      const int left = heading->x();
      return left >= at(first) - cell && left <= at(last);
    };
    QVERIFY2(under(Dialog(dlg_).Lblrpl[1], 6, 20), "names not under their heading");
    // Index 56 is the "(", so the province heading may sit over the parenthesis.
    QVERIFY2(under(Dialog(dlg_).Lblrpl[2], 56, 58), "provinces not under their heading");
    QVERIFY2(under(Dialog(dlg_).Lblrpl[3], 61, 65), "postal codes not under their heading");
    QVERIFY(list->verticalScrollBar()->isVisible());
    QVERIFY(!list->horizontalScrollBar()->isVisible());
    // The viewport's right edge in dialog coordinates excludes the scroll bar, so the line's end
    // must fall left of it, with one pixel allowed for rounding.
    const int viewportRight =
        list->viewport()->mapTo(dlg_.data(), QPoint(list->viewport()->width(), 0)).x();
    QVERIFY2(at(66) <= viewportRight + 1, "the postal code is cut");
    // Shown with show() instead of Choose, so it is hidden by hand.
    dlg_->hide();
  }

  // The caption passed to Choose becomes the title, the first line is current and the list has
  // focus, all read once the dialog is active; Return then ends the display.
  void displayKeepsTheCallersCaptionSelectsAndFocusesTheList() {
    fill(3);
    QString title;
    // -2 is neither a row nor the -1 currentRow() gives without a current item, so a value left
    // unwritten shows up.
    int row = -2;
    bool focused = false;
    const QString chosen = display(
        [&](FrmRpl* d) {
          QTRY_VERIFY(d->isActiveWindow());
          title = d->windowTitle();
          row = Dialog(d).LstComu->currentRow();
          focused = Dialog(d).LstComu->hasFocus();
          QTest::keyClick(Dialog(d).LstComu, Qt::Key_Return);
        },
        QString::fromUtf8(" Zet - Comuni selezionati n° 3 "));
    QCOMPARE(title, QString::fromUtf8(" Zet - Comuni selezionati n° 3 "));
    QCOMPARE(row, 0);
    QVERIFY(focused);
    QCOMPARE(chosen, Dialog(dlg_).LstComu->item(0)->text());
  }

  // Seven ways, numbered as the switch below expects; all but the double click confirm row 2.
  void everyWayOfConfirmingEndsTheDisplayWithTheSelectedLine_data() {
    QTest::addColumn<int>("way");
    QTest::newRow("Conferma clicked") << 0;
    QTest::newRow("Conferma by Space") << 1;
    QTest::newRow("double click") << 2;
    QTest::newRow("Enter in the list") << 3;
    QTest::newRow("keypad Enter in the list") << 4;
    QTest::newRow("Space in the list") << 5;
    QTest::newRow("close button of the frame") << 6;
  }
  void everyWayOfConfirmingEndsTheDisplayWithTheSelectedLine() {
    QFETCH(int, way);
    fill(5);
    const QString chosen = display([&](FrmRpl* d) {
      QListWidget* list = Dialog(d).LstComu;
      // Two Down presses from the first row leave row 2 selected.
      QTest::keyClick(list, Qt::Key_Down);
      QTest::keyClick(list, Qt::Key_Down);
      QVERIFY(d->isVisible());  // moving the selection confirms nothing
      switch (way) {
        case 0: QTest::mouseClick(Dialog(d).CmdRpl, Qt::LeftButton); break;
        case 1: QTest::keyClick(Dialog(d).CmdRpl, Qt::Key_Space); break;
        case 2:  // as a real mouse delivers it: click, then press as double click, release
          QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, lineCentre(3));
          QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, lineCentre(3));
          QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, lineCentre(3));
          break;
        case 3: QTest::keyClick(list, Qt::Key_Return); break;
        case 4: QTest::keyClick(list, Qt::Key_Enter, Qt::KeypadModifier); break;
        case 5: QTest::keyClick(list, Qt::Key_Space); break;
        case 6: {
          // Built as spontaneous so the dialog treats it as coming from the window frame, unlike
          // close() called from code, which the closed-by-program case sees accepted.
          QCloseEvent close;  // as the window manager sends it
          QSpontaneKeyEvent::setSpontaneous(&close);
          // QWidget::event is protected while QObject::event is public, so the cast lets the test
          // call it; the virtual call still reaches the dialog's override.
          static_cast<QObject*>(d)->event(&close);
          QVERIFY(!close.isAccepted());  // refused: the dialog hides instead of closing
          break;
        }
      }
    });
    // Row 3 for the double click, which selects the line it hits; row 2 for every other way.
    QCOMPARE(chosen, Dialog(dlg_).LstComu->item(way == 2 ? 3 : 2)->text());
    QVERIFY(!dlg_->isVisible());
    // With a line selected, no way of confirming raises a message box.
    QVERIFY(boxes_.isEmpty());
  }

  // Return on the focused button must click it exactly once; the counter counts clicked signals,
  // whatever its name says.
  void enterOnTheButtonConfirmsOnce() {
    fill(2);
    int hides = 0;
    const QString chosen = display([&](FrmRpl* d) {
      Dialog(d).CmdRpl->setFocus();
      // Connected inside the callback, while the dialog is displayed, so only clicks during this
      // display count.
      connect(Dialog(d).CmdRpl, &QPushButton::clicked, this, [&] { ++hides; });
      QTest::keyClick(Dialog(d).CmdRpl, Qt::Key_Return);
    });
    QCOMPARE(hides, 1);
    QCOMPARE(chosen, Dialog(dlg_).LstComu->item(0)->text());
  }

  // With no line selected, Conferma shows one warning box and the display goes on; selecting row 1
  // and clicking again ends it with that line.
  void confirmingWithoutASelectedLineShowsTheBoxAndKeepsTheDialog() {
    fill(3);
    bool stillShown = false;
    const QString chosen = display([&](FrmRpl* d) {
      Dialog(d).LstComu->clearSelection();
      QTest::mouseClick(Dialog(d).CmdRpl, Qt::LeftButton);
      stillShown = d->isVisible();
      // In single selection mode, making row 1 current also selects it.
      Dialog(d).LstComu->setCurrentRow(1);
      QTest::mouseClick(Dialog(d).CmdRpl, Qt::LeftButton);
    });
    QVERIFY(stillShown);
    QCOMPARE(boxes_.size(), 1);
    QCOMPARE(boxes_[0].text, std::string("Devi selezionare almeno un Comune."));
    QCOMPARE(boxes_[0].title, std::string("Zet - Avviso"));
    QCOMPARE(boxes_[0].icon, MsgIcon::None);
    QCOMPARE(chosen, Dialog(dlg_).LstComu->item(1)->text());
  }

  // Escape on the list, on the dialog and on the button neither ends the display nor clears the
  // selection, so Return afterwards still gives row 1, reached with Down.
  void escapeDoesNothing() {
    fill(3);
    bool stillShown = false;
    const QString chosen = display([&](FrmRpl* d) {
      QTest::keyClick(Dialog(d).LstComu, Qt::Key_Down);
      QTest::keyClick(Dialog(d).LstComu, Qt::Key_Escape);
      QTest::keyClick(d, Qt::Key_Escape);
      QTest::keyClick(Dialog(d).CmdRpl, Qt::Key_Escape);
      stillShown = d->isVisible();
      QTest::keyClick(Dialog(d).LstComu, Qt::Key_Return);
    });
    QVERIFY(stillShown);
    QCOMPARE(chosen, Dialog(dlg_).LstComu->item(1)->text());
    QVERIFY(boxes_.isEmpty());
  }

  // Ctrl+click on the selected line and plain or Ctrl clicks on empty space under the last line
  // can each clear a single-selection list; the dialog must keep row 0 selected and stay shown.
  void theUserCannotClearTheSelection() {
    fill(2);
    bool stillShown = false;
    QString afterClicks;
    const QString chosen = display([&](FrmRpl* d) {
      QListWidget* list = Dialog(d).LstComu;
      QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, lineCentre(0));
      // below the last line, where no line is
      QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                        QPoint(20, list->viewport()->height() - 3));
      // Two lines fill only the top of the viewport, so a point three pixels above its bottom edge
      // hits no line.
      QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                        QPoint(20, list->viewport()->height() - 3));
      stillShown = d->isVisible();
      // Read through selectedItems rather than currentRow, since a current row can remain after
      // the selection is gone.
      afterClicks = list->selectedItems().isEmpty() ? kNone : list->selectedItems()[0]->text();
      QTest::keyClick(list, Qt::Key_Space, Qt::ControlModifier);  // Space confirms, Ctrl or not
    });
    QVERIFY(stillShown);
    QCOMPARE(afterClicks, Dialog(dlg_).LstComu->item(0)->text());
    QCOMPARE(chosen, Dialog(dlg_).LstComu->item(0)->text());
    QVERIFY(boxes_.isEmpty());
  }

  // End goes to row 29 of 30 and Up back to 28: navigation keys move the selection as usual and
  // confirm nothing.
  void otherKeysKeepTheirEffectInTheList() {
    fill(30);
    const QString chosen = display([&](FrmRpl* d) {
      QTest::keyClick(Dialog(d).LstComu, Qt::Key_End);
      QTest::keyClick(Dialog(d).LstComu, Qt::Key_Up);
      QVERIFY(d->isVisible());
      QTest::keyClick(Dialog(d).LstComu, Qt::Key_Return);
    });
    QCOMPARE(chosen, Dialog(dlg_).LstComu->item(28)->text());
  }

  // Centred from the outer size by integer division, again at each display wherever it was moved.
  void centredOnTheScreenAtEachDisplay() {
    fill(2);
    // Two rounds: the first ends with the dialog moved to (3, 5), so the second proves centring is
    // redone at each display, not kept from the last position.
    for (int round = 0; round < 2; ++round) {
      bool centred = false;
      display([&](FrmRpl* d) {
        const QRect screen = d->screen()->geometry();
        auto centre = [&] {
          const QSize outer = d->frameGeometry().size();
          // Example: a 1920 by 1080 screen and a 500 by 300 frame give (710, 390); an odd
          // difference such as 1921 minus 500, 1421, truncates to 710.
          return QPoint(screen.x() + (screen.width() - outer.width()) / 2,
                        screen.y() + (screen.height() - outer.height()) / 2);
        };
        // Under a window manager the frame comes after the show; offscreen there is none.
        QTRY_COMPARE(d->frameGeometry().topLeft(), centre());
        // Set only after the position matched, since a failing QTRY_COMPARE returns from the
        // callback and leaves it false.
        centred = true;
        d->move(3, 5);
        QTest::keyClick(Dialog(d).LstComu, Qt::Key_Return);
      });
      QVERIFY(centred);
    }
  }

  // Closed by the program, not by the user: nothing refuses it and nothing is asked.
  void closedOrDestroyedByTheProgram() {
    fill(2);
    bool closed = false;
    // close() from code is accepted, returns true and ends the display; the dialog is only hidden,
    // as the next check still dereferences dlg_.
    display([&](FrmRpl* d) { closed = d->close(); });
    QVERIFY(closed);
    QVERIFY(!dlg_->isVisible());

    // Deleting the dialog during its own display makes Choose return an empty optional, which
    // display() maps to "<destroyed>" without touching the deleted dialog.
    const QString chosen = display([&](FrmRpl* d) { delete d; });
    QCOMPARE(chosen, QString("<destroyed>"));
    QVERIFY(boxes_.isEmpty());
  }
};

// Builds the application and runs every private slot, with init() before and cleanup() after each
// test function.
QTEST_MAIN(TestFrmRpl)
#include "test_frmrpl.moc"
