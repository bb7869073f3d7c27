// The main window: its controls laid out in twips, its filters, the Enter chain and "Stampa".
#include "ui/frmzet.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileDialog>
#include <QFont>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>

#include "engine/text1252.h"
#include "ui/accessibility.h"
#include "ui/field.h"
#include "ui/frmcomuni.h"
#include "ui/frmlista.h"
#include "ui/frmrpl.h"
#include "ui/frmver.h"
#include "ui/icon.h"
#include "ui/platform/beep.h"
#include "ui/platform/messagebox.h"
#include "ui/platform/process.h"
#include "ui/print.h"
#include "ui/startup.h"
#include "ui/textedge.h"

namespace zet::ui {

namespace {

// The highlight colour (system colour 13) of the labels and the result.
QColor Highlight(const QWidget* w) {
  return w->palette().color(QPalette::Active, QPalette::Highlight);
}

QLabel* MakeLabel(QWidget* parent, const QString& caption, int left, int top, int width, int height,
                  bool highlight = false) {
  auto* label = new QLabel(caption, parent);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  PlaceTwips(label, left, top, width, height);
  if (highlight) {
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, Highlight(label));
    label->setPalette(pal);
  }
  return label;
}

ZetField* MakeField(QWidget* parent, int left, int top, int width, int height, int limit) {
  auto* field = new ZetField(parent);
  PlaceTwips(field, left, top, width, height);
  field->setLimit(limit);
  QPalette pal = field->palette();
  pal.setColor(QPalette::Text, Qt::black);
  field->setPalette(pal);
  return field;
}

QPushButton* MakeButton(QWidget* parent, const QString& caption, int left, int top, int width,
                        int height) {
  auto* button = new QPushButton(caption, parent);
  PlaceTwips(button, left, top, width, height);
  // Outside a dialog a button ignores Enter unless it is an auto-default one.
  button->setAutoDefault(true);
  QPalette pal = button->palette();
  pal.setColor(QPalette::Button, QColor(128, 128, 128));
  button->setPalette(pal);
  return button;
}

QGroupBox* MakeFrame(QWidget* parent, const QString& caption, int left, int top, int width,
                     int height) {
  auto* frame = new QGroupBox(caption, parent);
  PlaceTwips(frame, left, top, width, height);
  return frame;
}

// The caption on the border line, as the positions inside the frame assume: the children
// stand below the caption, not on the border. Set once the children exist: a child created
// under a frame that already has a style sheet gets the application's font, not the window's.
void StyleFrame(QGroupBox* frame) {
  frame->setStyleSheet(QStringLiteral(
      "QGroupBox { border: 1px solid palette(mid); border-radius: 2px; margin-top: 0.5em; }"
      "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left;"
      " left: 6px; padding: 0 2px; background-color: palette(window); }"));
}

void SelectAll(QLineEdit* field) { field->setSelection(0, static_cast<int>(field->text().size())); }

}  // namespace

FrmZet::FrmZet(const OpenedArchive& archive, QPrinter* printTarget, QWidget* parent)
    : QWidget(parent),
      archive_(std::make_shared<WatchedArchive>(archive.ArchivePath)),
      installedArchive_(archive.folder + std::string(kArchiveName)),
      printTarget_(printTarget) {
  archive_->FollowUserArchive(installedArchive_);
  InstallAccessibleInterfaces();  // before the fields exist: Qt keeps the first interface it makes
  InstallFontSubstitutes();
  SetUpWindow();
  BuildFields();
  BuildResult();
  BuildButtons();
  NameAndOrder();
  WireFields();
  ConnectCommands();
  TxtCgn->setFocus(Qt::OtherFocusReason);
}

// A fixed window with the classic form's title, font and size.
void FrmZet::SetUpWindow() {
  setWindowTitle(QStringLiteral("ZET - Codice Fiscale per le persone fisiche"));
  setWindowIcon(ZetIcon());
  // Fixed single border: a minimise button and the system menu, nothing to maximise or resize.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setPointSizeF(8.25);
  font.setBold(true);
  setFont(font);
  setFixedSize(Twips(6225), Twips(2505));
}

// The six fields with their labels, and the postal code's box.
void FrmZet::BuildFields() {
  Client = new QWidget(this);
  Client->setObjectName(QStringLiteral("Client"));
  Client->setGeometry(0, 0, Twips(6225), Twips(2505));
  QWidget* c = Client;

  Label1 = MakeLabel(c, QStringLiteral("Cognome"), 240, 120, 855, 255);
  Label2 = MakeLabel(c, QStringLiteral("Nome"), 3120, 120, 615, 255);
  TxtCgn = MakeField(c, 240, 360, 2535, 285, 0);
  TxtNom = MakeField(c, 3120, 360, 2895, 285, 0);
  Label3 = MakeLabel(c, QStringLiteral("Nascita"), 240, 840, 855, 255);
  Label4 = MakeLabel(c, QStringLiteral("Sesso"), 1200, 840, 615, 255);
  Label5 = MakeLabel(c, QStringLiteral("Comune di nascita"), 1800, 840, 1695, 255);
  Label6 = MakeLabel(c, QStringLiteral("Prov."), 4680, 840, 465, 195);

  FrmCap = MakeFrame(c, QStringLiteral("CAP"), 5160, 840, 855, 615);
  LblCap = MakeLabel(FrmCap, QString(), 120, 240, 615, 255, true);

  TxtNas = MakeField(c, 240, 1080, 975, 285, 8);
  TxtSex = MakeField(c, 1320, 1080, 255, 285, 1);
  TxtSex->setText(QStringLiteral("M"));
  TxtSex->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  TxtComu = MakeField(c, 1680, 1080, 2895, 285, 50);
  TxtProv = MakeField(c, 4680, 1080, 375, 285, 2);
  Label8 = MakeLabel(c, QStringLiteral("(gg/mm/aa)"), 240, 1350, 975, 255, true);
  Label9 = MakeLabel(c, QStringLiteral("M/F"), 1320, 1350, 375, 255, true);
}

// The code's box: read-only, in a typewriter face, on the window's colour.
void FrmZet::BuildResult() {
  Frame1 = MakeFrame(Client, QStringLiteral("Codice Fiscale"), 3000, 1680, 3015, 615);
  TxtZet = new QLineEdit(Frame1);
  PlaceTwips(TxtZet, 120, 240, 2775, 285);
  TxtZet->setReadOnly(true);
  TxtZet->setFrame(false);
  TxtZet->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  {
    QFont mono(QStringLiteral("Courier New"));
    mono.setPointSizeF(11.25);
    mono.setBold(true);
    mono.setStyleHint(QFont::TypeWriter);
    mono.setFixedPitch(true);
    TxtZet->setFont(mono);
    // Background: the inactive border colour, which is the face colour of the window. Said in
    // a style sheet, since the frame's own sheet would otherwise paint the box white.
    const QColor face = TxtZet->palette().color(QPalette::Active, QPalette::Window);
    TxtZet->setStyleSheet(
        QStringLiteral("QLineEdit { border: none; background-color: %1; color: %2; }")
            .arg(face.name(), Highlight(TxtZet).name()));
  }

  StyleFrame(FrmCap);
  StyleFrame(Frame1);
}

void FrmZet::BuildButtons() {
  QWidget* c = Client;
  ComInfo = MakeButton(c, QStringLiteral("Info"), 240, 1800, 495, 495);
  CmdPrint = MakeButton(c, QStringLiteral("Stampa"), 840, 1800, 975, 495);
  ComCalc = MakeButton(c, QStringLiteral("Calcola"), 1920, 1800, 975, 495);
}

// Each control's name, as the screen reader is told it; the order Tab goes in.
void FrmZet::NameAndOrder() {
  const std::pair<QWidget*, const char*> names[] = {
      {Label1, "Label1"},   {Label2, "Label2"},   {Label3, "Label3"},   {Label4, "Label4"},
      {Label5, "Label5"},   {Label6, "Label6"},   {Label8, "Label8"},   {Label9, "Label9"},
      {FrmCap, "FrmCap"},   {LblCap, "LblCap"},   {Frame1, "Frame1"},   {TxtZet, "TxtZet"},
      {TxtCgn, "TxtCgn"},   {TxtNom, "TxtNom"},   {TxtNas, "TxtNas"},   {TxtSex, "TxtSex"},
      {TxtComu, "TxtComu"}, {TxtProv, "TxtProv"}, {ComInfo, "ComInfo"}, {CmdPrint, "CmdPrint"},
      {ComCalc, "ComCalc"}};
  for (const auto& [widget, name] : names) widget->setObjectName(QLatin1String(name));
  DescribeMainWindow(this);

  QWidget* const order[] = {TxtCgn,  TxtNom,  TxtNas,  TxtSex,   TxtComu,
                            TxtProv, ComCalc, ComInfo, CmdPrint, TxtZet};
  for (std::size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);
}

// The fields' events to their handlers.
void FrmZet::WireFields() {
  TxtCgn->onChange = [this] { TxtCgn_Change(); };
  TxtNom->onChange = [this] { TxtNom_Change(); };
  TxtNas->onChange = [this] { TxtNas_Change(); };
  TxtSex->onChange = [this] { TxtSex_Change(); };
  TxtComu->onChange = [this] { TxtComu_Change(); };
  TxtProv->onChange = [this] { TxtProv_Change(); };
  TxtCgn->onLostFocus = [this] { TxtCgn_LostFocus(); };
  TxtNom->onLostFocus = [this] { TxtNom_LostFocus(); };
  TxtNas->onLostFocus = [this] { TxtNas_LostFocus(); };
  TxtSex->onLostFocus = [this] { TxtSex_LostFocus(); };
  TxtComu->onLostFocus = [this] { TxtComu_LostFocus(); };
  TxtProv->onLostFocus = [this] { TxtProv_LostFocus(); };
  TxtCgn->onKeyPress = [this](int& k) { TxtCgn_KeyPress(k); };
  TxtNom->onKeyPress = [this](int& k) { TxtNom_KeyPress(k); };
  TxtNas->onKeyPress = [this](int& k) { TxtNas_KeyPress(k); };
  TxtSex->onKeyPress = [this](int& k) { TxtSex_KeyPress(k); };
  TxtComu->onKeyPress = [this](int& k) { TxtComu_KeyPress(k); };
  TxtProv->onKeyPress = [this](int& k) { TxtProv_KeyPress(k); };
}

// The buttons, the keys F2, F3 and F4, and the result box's menu.
void FrmZet::ConnectCommands() {
  connect(ComCalc, &QPushButton::clicked, this, &FrmZet::ComCalc_Click);
  connect(CmdPrint, &QPushButton::clicked, this, &FrmZet::CmdPrint_Click);
  connect(ComInfo, &QPushButton::clicked, this, &FrmZet::ComInfo_Click);

  // The code check: F2 anywhere in the window, and an entry in the result box's menu.
  auto* verifyKey = new QShortcut(QKeySequence(Qt::Key_F2), this);
  verifyKey->setContext(Qt::WindowShortcut);
  connect(verifyKey, &QShortcut::activated, this, &FrmZet::ShowVerify);
  // Lists: F3 anywhere in the window, and an entry in the same menu.
  auto* listKey = new QShortcut(QKeySequence(Qt::Key_F3), this);
  listKey->setContext(Qt::WindowShortcut);
  connect(listKey, &QShortcut::activated, this, &FrmZet::ShowList);
  // The comuni from ANPR's file: F4, and an entry in the same menu.
  auto* updateKey = new QShortcut(QKeySequence(Qt::Key_F4), this);
  updateKey->setContext(Qt::WindowShortcut);
  connect(updateKey, &QShortcut::activated, this, &FrmZet::ShowUpdate);
  TxtZet->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(TxtZet, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    QMenu* menu = TxtZet->createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addSeparator();
    QAction* verify = menu->addAction(QStringLiteral("&Verifica un codice...\tF2"));
    verify->setObjectName(QStringLiteral("verify-code"));
    connect(verify, &QAction::triggered, this, &FrmZet::ShowVerify);
    QAction* list = menu->addAction(QStringLiteral("Calcola una &lista...\tF3"));
    list->setObjectName(QStringLiteral("open-list"));
    // Queued: the file dialog must not open inside the menu's own event handling.
    connect(list, &QAction::triggered, this, &FrmZet::ShowList, Qt::QueuedConnection);
    QAction* update = menu->addAction(QStringLiteral("A&ggiorna i comuni...\tF4"));
    update->setObjectName(QStringLiteral("update-comuni"));
    connect(update, &QAction::triggered, this, &FrmZet::ShowUpdate, Qt::QueuedConnection);
    menu->popup(TxtZet->mapToGlobal(at));
    DescribePopupMenu(menu, TxtZet);
  });
  // Maiusc+F10 opens it as the Menu key does.
  auto* menuKey = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), TxtZet);
  menuKey->setContext(Qt::WidgetShortcut);
  connect(menuKey, &QShortcut::activated, this, [this] {
    const QPoint at = TxtZet->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
    QContextMenuEvent event(QContextMenuEvent::Keyboard, at, TxtZet->mapToGlobal(at));
    QApplication::sendEvent(TxtZet, &event);
  });
}

FrmVer* FrmZet::ShowVerify() {
  // Only from the idle window: never over the selection list or a box.
  if (!Client->isEnabled() || QApplication::activeModalWidget()) return nullptr;
  auto* dialog = new FrmVer(
      *archive_, [this] { return TypedFields(); }, this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowModality(Qt::WindowModal);
  dialog->show();
  dialog->activateWindow();
  return dialog;
}

FrmLista* FrmZet::ShowList() {
  if (!Client->isEnabled() || QApplication::activeModalWidget()) return nullptr;
  QFileDialog dialog(this, QStringLiteral("Zet - Apri una lista"));
  dialog.setObjectName(QStringLiteral("DlgApri"));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilters({QStringLiteral("Liste di persone (*.xlsx *.ods *.csv)"),
                         QStringLiteral("Tutti i file (*)")});
  dialog.setDirectory(QDir::homePath());
  const QPointer<FrmZet> self(this);
  const int answer = dialog.exec();
  if (!self || ProgramEnding() || answer != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return nullptr;
  return OpenList(dialog.selectedFiles().first());
}

FrmComuni* FrmZet::ShowUpdate() {
  if (!Client->isEnabled() || QApplication::activeModalWidget()) return nullptr;
  auto* dialog = new FrmComuni(archive_, installedArchive_, this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowModality(Qt::WindowModal);
  dialog->show();
  dialog->activateWindow();
  return dialog;
}

FrmLista* FrmZet::OpenList(const QString& path) {
  auto* list = new FrmLista(archive_, path, this);
  list->show();
  list->raise();
  list->activateWindow();
  return list;
}

FrmZet::~FrmZet() {
  // Children outlive this part of the object; none of their events may reach it.
  for (ZetField* field : {TxtCgn, TxtNom, TxtNas, TxtSex, TxtComu, TxtProv}) {
    field->onChange = nullptr;
    field->onLostFocus = nullptr;
    field->onKeyPress = nullptr;
  }
}

void FrmZet::CentreOnScreen() {
  const QScreen* s = screen();
  if (!s) s = QGuiApplication::primaryScreen();
  if (!s) return;
  const QRect area = s->geometry();
  const QRect outer = frameGeometry();
  // Integer division truncates toward zero: a window wider than the screen by 1 stays at 0.
  move(area.x() + (area.width() - outer.width()) / 2,
       area.y() + (area.height() - outer.height()) / 2);
}

void FrmZet::SetBusy(bool busy) {
  // The text boxes carry a pointer of their own, which would hide the window's.
  if (busy) {
    setCursor(Qt::WaitCursor);
    for (QLineEdit* edit : Client->findChildren<QLineEdit*>()) edit->setCursor(Qt::WaitCursor);
  } else {
    unsetCursor();
    for (QLineEdit* edit : Client->findChildren<QLineEdit*>())
      edit->setCursor(edit->isReadOnly() ? Qt::ArrowCursor : Qt::IBeamCursor);
  }
}

void FrmZet::Ready() {
  Dirty = true;
  TxtCgn->setFocus(Qt::OtherFocusReason);
}

FrmRpl* FrmZet::Rpl() {
  if (!rpl_) rpl_ = new FrmRpl(this);
  return rpl_;
}

void FrmZet::DestroyRpl() {
  delete rpl_;
  rpl_ = nullptr;
}

void FrmZet::ComInfo_Click() { ShowInfo(this, ArchiveInUseText(*archive_, installedArchive_)); }

void FrmZet::CmdPrint_Click() {
  if (TrimBlanks(TxtZet->text()).isEmpty()) {
    MessageBox::showLast(
        this, {"Prima di stampare occorre eseguire un calcolo", kPrintTitle, MsgIcon::Exclamation});
    return;
  }
  // Disabling the focused button hands the focus on; take it back so Space prints again.
  const bool hadFocus = CmdPrint->hasFocus();
  SetBusy(true);
  CmdPrint->setEnabled(false);
  QString sent;
  if (!PrintPrev(&sent)) return;
  CmdPrint->setEnabled(true);
  if (hadFocus) CmdPrint->setFocus();
  SetBusy(false);
  Announce(this, sent);  // after the focus has come back, which would cut it short
}

bool FrmZet::PrintPrev(QString* sent) {
  const SheetData sheet = Sheet();
  QString problem;
  if (printTarget_) {
    problem = PrintSheet(*printTarget_, sheet);
    if (problem.isEmpty() && sent) *sent = SentNotice(*printTarget_);
  } else {
    problem = DefaultPrinterProblem();
    if (problem.isEmpty()) {
      QPrinter printer(QPrinter::HighResolution);
      problem = PrintSheet(printer, sheet);
      if (problem.isEmpty() && sent) *sent = SentNotice(printer);
    }
  }
  return problem.isEmpty() ||
         MessageBox::show(this, {ToCp1252(problem), kPrintTitle, MsgIcon::Exclamation});
}

SheetData FrmZet::Sheet() const {
  SheetData s;
  s.surname = TxtCgn->text();
  s.firstName = TxtNom->text();
  s.birthDate = TxtNas->text();
  s.sex = TxtSex->text();
  s.cap = LblCap->text();
  s.comune = TxtComu->text();
  s.province = TxtProv->text();
  s.code = TxtZet->text();
  return s;
}

void FrmZet::closeEvent(QCloseEvent* event) {
  // Closing the program would lose a list's settlements: each open list asks first.
  if (!ProgramEnding()) {
    for (FrmLista* list : findChildren<FrmLista*>(QString(), Qt::FindDirectChildrenOnly)) {
      if (!list->close()) {
        event->ignore();
        return;
      }
    }
  }
  event->accept();
  EndProgram(0);
}

// Change: any edit, typed or written by the program, unbinds a shown result from the fields.
void FrmZet::TxtCgn_Change() { Dirty = true; }
void FrmZet::TxtNom_Change() { Dirty = true; }
void FrmZet::TxtNas_Change() { Dirty = true; }
void FrmZet::TxtSex_Change() { Dirty = true; }
void FrmZet::TxtProv_Change() { Dirty = true; }
void FrmZet::TxtComu_Change() {
  Dirty = true;
  // A province belongs to its comune: it is typed (or written) after it.
  TxtProv->setFieldText(QString());
}

void FrmZet::ClearResultIfDirty() {
  if (!Dirty) return;
  TxtZet->setText(QString());
  LblCap->setText(QString());
}

void FrmZet::TxtCgn_LostFocus() { ClearResultIfDirty(); }
void FrmZet::TxtNom_LostFocus() { ClearResultIfDirty(); }
void FrmZet::TxtNas_LostFocus() { ClearResultIfDirty(); }
void FrmZet::TxtSex_LostFocus() { ClearResultIfDirty(); }
void FrmZet::TxtComu_LostFocus() { ClearResultIfDirty(); }
void FrmZet::TxtProv_LostFocus() { ClearResultIfDirty(); }

void FrmZet::EnterChainTo(QLineEdit* next) {
  next->setFocus(Qt::OtherFocusReason);
  SelectAll(next);
}

void FrmZet::TxtCgn_KeyPress(int& KeyAscii) {
  if (KeyAscii == 13) EnterChainTo(TxtNom);
}

void FrmZet::TxtNom_KeyPress(int& KeyAscii) {
  if (KeyAscii == 13) EnterChainTo(TxtNas);
}

void FrmZet::TxtComu_KeyPress(int& KeyAscii) {
  if (KeyAscii == 13) EnterChainTo(TxtProv);
}

// Digits anywhere; at the two separator places (after the day and after the month) any
// printable character, a letter in upper case.
void FrmZet::TxtNas_KeyPress(int& KeyAscii) {
  const int p = TxtNas->hasSelectedText() ? TxtNas->selectionStart() : TxtNas->cursorPosition();
  if (KeyAscii >= 32 && KeyAscii != 127) {
    KeyAscii = UpperChar(static_cast<unsigned char>(KeyAscii));
    if (!((KeyAscii >= '0' && KeyAscii <= '9') || p == 2 || p == 5)) {
      Beep();
      KeyAscii = 0;
    }
  } else if (KeyAscii == 13) {
    EnterChainTo(TxtSex);
  }
}

// "M" or "F", small or capital, replaces the whole field wherever the caret is; anything else
// is dropped without a sound.
void FrmZet::TxtSex_KeyPress(int& KeyAscii) {
  if (KeyAscii >= 32 && KeyAscii != 127) {
    const unsigned char c = UpperChar(static_cast<unsigned char>(KeyAscii));
    KeyAscii = c;
    if (c == 'F' || c == 'M') {
      TxtSex->setFieldText(QString(QChar(c)));
      TxtSex->setCursorPosition(1);
    } else {
      KeyAscii = 0;
    }
  } else if (KeyAscii == 13) {
    EnterChainTo(TxtComu);
  }
}

// Two letters A..Z; an accented capital lies above 127 and is refused too.
void FrmZet::TxtProv_KeyPress(int& KeyAscii) {
  if (KeyAscii >= 32 && KeyAscii != 127) {
    KeyAscii = UpperChar(static_cast<unsigned char>(KeyAscii));
    if (KeyAscii < 'A' || KeyAscii > 'Z') {
      Beep();
      KeyAscii = 0;
    }
  } else if (KeyAscii == 13) {
    ComCalc->setFocus(Qt::OtherFocusReason);
  }
}

}  // namespace zet::ui
