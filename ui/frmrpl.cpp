#include "ui/frmrpl.h"

#include <QCloseEvent>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

#include "engine/message.h"
#include "ui/accessibility.h"
#include "ui/icon.h"
#include "ui/platform/messagebox.h"
#include "ui/platform/process.h"
#include "ui/textedge.h"

namespace zet::ui {

namespace {

// Qt's single-selection list lets Ctrl+click, Ctrl+Space and a click below the last line clear
// the selection; the calculation needs one, so the user may move it but never clear it.
class KeepSelectedList : public QListWidget {
 public:
  using QListWidget::QListWidget;

 protected:
  QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                       const QEvent* event) const override {
    const QItemSelectionModel::SelectionFlags flags = QListWidget::selectionCommand(index, event);
    const auto clearing = QItemSelectionModel::Deselect | QItemSelectionModel::Toggle;
    if (!index.isValid() || (flags & clearing)) return QItemSelectionModel::NoUpdate;
    return flags;
  }
};

constexpr const char* kInstruction =
    "Seleziona con i tasti freccia o  con il mouse e conferma con  INVIO  o doppio click.";

// "MS Sans Serif" 8.25 pt where it exists; its substitute runs wider, so the size steps down
// until the instruction fits its box as in the classic layout.
QFont DialogFont() {
  InstallFontSubstitutes();
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setStyleHint(QFont::SansSerif);
  const QRect box(0, 0, Twips(1935), Twips(615));
  for (double size = 8.25; size >= 6.0; size -= 0.25) {
    font.setPointSizeF(size);
    const QRect need =
        QFontMetrics(font).boundingRect(box, Qt::TextWordWrap, QString::fromLatin1(kInstruction));
    if (need.height() <= box.height() && need.width() <= box.width()) break;
  }
  return font;
}

// "Courier New" 8.25 pt, one character every 105 twips as on the classic screen, so the
// columns of the lines stand under their headings whichever fixed-pitch face is found.
QFont ListFont() {
  InstallFontSubstitutes();
  QFont font(QStringLiteral("Courier New"));
  font.setPointSizeF(8.25);
  font.setStyleHint(QFont::TypeWriter);
  font.setFixedPitch(true);
  const qreal advance = QFontMetricsF(font).horizontalAdvance(QLatin1Char('0'));
  font.setLetterSpacing(QFont::AbsoluteSpacing, Twips(105) - advance);
  return font;
}

}  // namespace

FrmRpl::FrmRpl(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint) {
  setWindowTitle(QStringLiteral("Zet - Ricerca del Comune"));
  setWindowIcon(ZetIcon());
  setFont(DialogFont());
  // Taller than the classic 3630 twips by the band under the list that tells the period.
  setFixedSize(Twips(7425), Twips(4050));

  BuildList();
  BuildHeadings();
  BuildPeriodLine();
  NameAndOrder();
  Connect();
}

// The places, one line each, as the classic list showed them.
void FrmRpl::BuildList() {
  LstComu = new KeepSelectedList(this);
  PlaceTwips(LstComu, 120, 1200, 7215, 2370);
  LstComu->setSelectionMode(QAbstractItemView::SingleSelection);
  LstComu->setSortingEnabled(false);
  LstComu->setUniformItemSizes(true);  // up to 1000 lines, all alike
  LstComu->setFont(ListFont());
  // Like the classic list: no horizontal scroll bar and no ellipsis; beside the vertical scroll
  // bar the postal code reaches the list's edge.
  LstComu->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  LstComu->setTextElideMode(Qt::ElideNone);
}

// The button, the picture, the instruction and the list's column headings above it.
void FrmRpl::BuildHeadings() {
  CmdRpl = new QPushButton(QStringLiteral("Conferma"), this);
  PlaceTwips(CmdRpl, 240, 240, 1095, 495);

  PicRpl = new QLabel(this);
  PicRpl->setPixmap(ZetPixmap());
  PicRpl->setGeometry(Twips(3120), Twips(240), PicRpl->pixmap().width(), PicRpl->pixmap().height());
  PicRpl->setFocusPolicy(Qt::TabFocus);

  Lblrpl[0] = new QLabel(QString::fromLatin1(kInstruction), this);
  PlaceTwips(Lblrpl[0], 5280, 120, 1935, 615);
  Lblrpl[0]->setWordWrap(true);
  Lblrpl[0]->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  const struct {
    const char* text;
    int left;
  } headings[] = {{"Nome del Comune / Nazione estera", 960}, {"Prov", 6120}, {"CAP", 6720}};
  for (int i = 1; i <= 3; ++i) {
    Lblrpl[i] = new QLabel(QString::fromLatin1(headings[i - 1].text), this);
    Lblrpl[i]->move(Twips(headings[i - 1].left), Twips(960));
    Lblrpl[i]->adjustSize();
  }
  for (QLabel* label : Lblrpl) label->setTextFormat(Qt::PlainText);
}

// The band under the list that tells the current place's period.
void FrmRpl::BuildPeriodLine() {
  LblPer = new QLabel(this);
  PlaceTwips(LblPer, 120, 3630, 7215, 390);
  LblPer->setWordWrap(true);
  LblPer->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  LblPer->setTextFormat(Qt::PlainText);
  LblPer->setObjectName(QStringLiteral("LblPer"));
}

// Each control's name, as the screen reader is told it; the order Tab goes in.
void FrmRpl::NameAndOrder() {
  LstComu->setObjectName(QStringLiteral("LstComu"));
  CmdRpl->setObjectName(QStringLiteral("CmdRpl"));
  PicRpl->setObjectName(QStringLiteral("PicRpl"));
  for (int i = 0; i < 4; ++i) Lblrpl[i]->setObjectName(QStringLiteral("Lblrpl%1").arg(i));
  DescribeSelectionDialog(LstComu, Lblrpl[1], Lblrpl[0], PicRpl);

  setTabOrder(LstComu, CmdRpl);
  setTabOrder(CmdRpl, PicRpl);
}

void FrmRpl::Connect() {
  connect(LstComu, &QListWidget::currentRowChanged, this, &FrmRpl::ShowPeriod);
  // Enter on the focused button clicks it; elsewhere the dialog has no default button.
  CmdRpl->setAutoDefault(true);
  connect(CmdRpl, &QPushButton::clicked, this, &FrmRpl::CmdRpl_Click);
  connect(LstComu, &QListWidget::itemDoubleClicked, this, &FrmRpl::CmdRpl_Click);
  LstComu->installEventFilter(this);
}

void FrmRpl::CentreOnScreen() {
  const QWidget* anchor = parentWidget() ? parentWidget()->window() : nullptr;
  const QScreen* screen = anchor ? anchor->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  // Before the first show the frame is unknown: take the main window's, drawn by the same
  // window manager, until the dialog knows its own.
  QMargins frame = FrameMargins(this);
  if (frame.isNull() && anchor && anchor->isVisible()) frame = FrameMargins(anchor);
  const int outerWidth = width() + frame.left() + frame.right();
  const int outerHeight = height() + frame.top() + frame.bottom();
  const QRect area = screen->geometry();
  // int division truncates toward zero, as the classic rule wants for a dialog larger than the
  // screen (-15 / 2 gives -7).
  const int top = (area.height() - outerHeight) / 2;
  const int left = (area.width() - outerWidth) / 2;
  move(area.x() + left, area.y() + top);
  centredFrame_ = frame;
}

QMargins FrmRpl::FrameMargins(const QWidget* window) {
  const QRect outer = window->frameGeometry();
  const QRect inner = window->geometry();
  return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
          outer.bottom() - inner.bottom()};
}

void FrmRpl::SetLines(const QList<RplLine>& lines, int first) {
  for (int n = LstComu->count(); n > 0; --n) delete LstComu->takeItem(0);
  lines_ = lines;
  first_ = first >= 0 && first < lines.size() ? first : 0;
  for (const RplLine& line : lines) {
    auto* item = new QListWidgetItem(line.text);
    QString spoken = line.spoken.isEmpty() ? line.text.simplified() : line.spoken;
    const QString period = PeriodLabel(line);
    if (!period.isEmpty()) spoken += QStringLiteral(", ") + period;
    item->setData(Qt::AccessibleTextRole, spoken);
    LstComu->addItem(item);
  }
  LblPer->clear();
}

void FrmRpl::SetLines(const QStringList& lines) {
  QList<RplLine> plain;
  for (const QString& text : lines) plain.append({text, {}, {}, false});
  SetLines(plain);
}

QString FrmRpl::PeriodLabel(const RplLine& line) {
  if (!line.notAtBirth) return line.period;
  QString text = QStringLiteral("Attenzione: non esisteva alla data di nascita");
  if (!line.period.isEmpty()) text += QStringLiteral(" (") + line.period + QStringLiteral(")");
  return text;
}

void FrmRpl::ShowPeriod(int row) {
  LblPer->setText(row >= 0 && row < lines_.size() ? PeriodLabel(lines_[row]) : QString());
}

std::optional<int> FrmRpl::Choose(const QString& caption) {
  // The first line whose place existed on the birth date: with the first line always selected,
  // one Enter gave the code of a place that did not exist yet, or no more.
  LstComu->setCurrentRow(first_);
  ShowPeriod(LstComu->currentRow());
  setWindowTitle(caption);
  const QPointer<FrmRpl> self(this);
  ShowModal();
  if (!self || ProgramEnding()) return std::nullopt;
  const QList<QListWidgetItem*> selected = LstComu->selectedItems();
  return selected.isEmpty() ? -1 : LstComu->row(selected.first());
}

void FrmRpl::ShowModal() {
  LstComu->setFocus(Qt::OtherFocusReason);
  if (QListWidgetItem* current = LstComu->currentItem()) LstComu->scrollToItem(current);
  CentreOnScreen();
  recentre_ = true;
  exec();
}

bool FrmRpl::event(QEvent* event) {
  // The window manager frames the dialog only after it is shown; should the frame differ from
  // the one assumed, centre again once, before the user can have moved it.
  switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::WindowActivate:
      if (recentre_ && !FrameMargins(this).isNull()) {
        recentre_ = false;
        if (FrameMargins(this) != centredFrame_) CentreOnScreen();
      }
      break;
    case QEvent::MouseButtonPress:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::KeyPress:
    case QEvent::Hide: recentre_ = false; break;
    default: break;
  }
  return QDialog::event(event);
}

void FrmRpl::CmdRpl_Click() {
  if (!LstComu->selectedItems().isEmpty()) {
    hide();
    return;
  }
  MessageBox::showLast(this, {"Devi selezionare almeno un Comune.", "Zet - Avviso", MsgIcon::None});
}

void FrmRpl::closeEvent(QCloseEvent* event) {
  // Closing from the frame confirms the selected line; any other close (the program, the
  // session) goes through.
  if (event->spontaneous()) {
    event->ignore();
    hide();
    return;
  }
  event->accept();
}

void FrmRpl::keyPressEvent(QKeyEvent* event) {
  // QDialog would reject on Esc (hiding the dialog, that is confirming) and press a default
  // button on Enter; here Esc does nothing and Enter counts only in the list or on the button.
  switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter: event->accept(); return;
    default: QDialog::keyPressEvent(event);
  }
}

bool FrmRpl::eventFilter(QObject* watched, QEvent* event) {
  if (watched == LstComu && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
                       !(key->modifiers() & Qt::ControlModifier);  // Ctrl+Enter types a line feed
    if (enter || key->key() == Qt::Key_Space) {
      const QPointer<FrmRpl> self(this);
      CmdRpl_Click();
      if (!self) return true;
    }
    // The key then reaches the list as usual.
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace zet::ui
