#include "ui/frmlista.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QGuiApplication>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <new>
#include <stdexcept>
#include <utility>

#include "ui/accessibility.h"
#include "ui/frmrpl.h"
#include "ui/icon.h"
#include "ui/listdialogs.h"
#include "ui/listmodel.h"
#include "ui/listsession.h"
#include "ui/platform/messagebox.h"
#include "ui/platform/process.h"
#include "ui/textedge.h"

namespace zet::ui {

namespace {

constexpr int kComuneColumn = 1 + static_cast<int>(Column::Comune);

constexpr qint64 kProgressEveryMs = 3000;
constexpr qint64 kFirstShareMs = 1000;
// Each move of the bar or the state line is an event for a screen reader: ten a second flood
// Orca, which then drops what the window says.
constexpr qint64 kShowEveryMs = 500;

constexpr const char* kTableHint =
    "INVIO sceglie il comune di una riga ambigua o modifica un campo; F2 modifica la cella";

QString Number(int n) { return QLocale(QLocale::Italian).toString(n); }

// A sentence of a clause: its first letter upper case, one full stop at its end (a column
// named "Matr." brings its own).
QString Sentence(QString text) {
  if (text.isEmpty()) return text;
  text[0] = text[0].toUpper();
  if (!text.endsWith(QLatin1Char('.'))) text += QLatin1Char('.');
  return text;
}

// The comune of a row: its text, and the places the list core suggests, to pick or to type over.
// A suggestion picked fills the province too (a state leaves it as it is).
class PlaceDelegate : public QStyledItemDelegate {
 public:
  PlaceDelegate(ListModel* model, const std::unique_ptr<ListSession>* session, QObject* parent)
      : QStyledItemDelegate(parent), model_(model), session_(session) {}

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override {
    if (index.column() != kComuneColumn || !*session_)
      return QStyledItemDelegate::createEditor(parent, option, index);
    const QList<PlaceSuggestion> suggestions = SuggestionsAt(index);
    if (suggestions.isEmpty()) return QStyledItemDelegate::createEditor(parent, option, index);
    QStringList labels;
    for (const PlaceSuggestion& s : suggestions) labels << s.label;
    auto* box = new QComboBox(parent);
    box->setObjectName(QStringLiteral("CmbComune"));
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setAccessibleName(QStringLiteral("Comune, proposte: %1").arg(labels.join(", ")));
    return box;
  }

  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
      const QString text = index.data(Qt::EditRole).toString();
      box->clear();
      box->addItem(text);
      for (const PlaceSuggestion& s : SuggestionsAt(index)) box->addItem(s.label);
      box->setCurrentIndex(box->count() > 1 ? 1 : 0);  // the first suggestion, ready for Enter
      return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
  }

  void setModelData(QWidget* editor, QAbstractItemModel* model,
                    const QModelIndex& index) const override {
    auto* box = qobject_cast<QComboBox*>(editor);
    if (!box) return QStyledItemDelegate::setModelData(editor, model, index);
    // A suggestion as it stands in the list, or whatever was typed over it.
    const int at = box->currentIndex() - 1;
    const QList<PlaceSuggestion> suggestions = SuggestionsAt(index);
    if (at >= 0 && at < suggestions.size() && box->currentText() == box->itemText(at + 1)) {
      const PlaceSuggestion& s = suggestions[at];
      std::vector<ListSession::Change> changes = {{Column::Comune, s.name}};
      if (!s.province.isEmpty()) changes.push_back({Column::Province, s.province});
      model_->Edit(index.row(), changes);
      return;
    }
    model->setData(index, box->currentText().trimmed(), Qt::EditRole);
  }

 private:
  QList<PlaceSuggestion> SuggestionsAt(const QModelIndex& index) const {
    return (*session_)->Suggestions(model_->SessionRow(index.row()));
  }

  ListModel* model_;
  const std::unique_ptr<ListSession>* session_;
};

}  // namespace

FrmLista::FrmLista(std::shared_ptr<WatchedArchive> archive, const QString& path, QWidget* parent)
    : QWidget(parent, Qt::Window), archive_(std::move(archive)), path_(path) {
  InstallAccessibleInterfaces();  // before the cell editors exist
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("Zet - Lista"));
  setWindowIcon(ZetIcon());
  setObjectName(QStringLiteral("FrmLista"));
  BuildStateLines();
  BuildTable();
  BuildButtons();
  LayOut();
  NameAndOrder();
  Connect();
  FitScreen(parent);
  Start();
}

// The file, the state, the reason of a refusal, the progress and the counts, over the table.
void FrmLista::BuildStateLines() {
  LblFile = new QLabel(this);
  LblFile->setTextFormat(Qt::PlainText);
  LblFile->setText(QStringLiteral("Lista: %1").arg(QFileInfo(path_).fileName()));
  LblFile->setToolTip(QFileInfo(path_).absoluteFilePath());
  LblStato = new QLabel(QStringLiteral("Lettura della lista..."), this);
  // Why a list was refused, on a line that takes the focus and can be read again.
  TxtMotivo = new QLineEdit(this);
  TxtMotivo->setReadOnly(true);
  TxtMotivo->setAccessibleName(QStringLiteral("Motivo"));
  TxtMotivo->hide();
  PrgLista = new QProgressBar(this);
  PrgLista->setRange(0, 0);  // moving until the rows are known
  PrgLista->setAccessibleName(QStringLiteral("Avanzamento del calcolo"));
  CmdStop = new QPushButton(QStringLiteral("&Interrompi"), this);
  LblConti = new QLabel(this);
  LblConti->setTextFormat(Qt::PlainText);
  LblConti->setWordWrap(true);
  LblConti->setFocusPolicy(Qt::TabFocus);  // the counts can be reached and read again
  ChkDaSistemare = new QCheckBox(QStringLiteral("Solo le righe &da sistemare"), this);
  ChkDaSistemare->setEnabled(false);
}

// The table of rows over the model, its comune cells edited through the core's suggestions.
void FrmLista::BuildTable() {
  model_ = new ListModel(this);
  TblLista = new QTableView(this);
  TblLista->setModel(model_);
  TblLista->setSelectionBehavior(QAbstractItemView::SelectRows);
  TblLista->setSelectionMode(QAbstractItemView::SingleSelection);
  TblLista->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed);
  TblLista->setTabKeyNavigation(false);  // Tab leaves the table, as everywhere else
  TblLista->setWordWrap(false);
  TblLista->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  TblLista->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  TblLista->horizontalHeader()->setStretchLastSection(true);
  // Widths from the font, not from the rows: measuring 100,000 rows would stall the window.
  {
    const int widths[] = {15, 14, 12, 10, 6, 20, 6, 19};  // characters; the message takes the rest
    const int em = fontMetrics().horizontalAdvance(QLatin1Char('n'));
    for (int c = 0; c < static_cast<int>(std::size(widths)); ++c)
      TblLista->horizontalHeader()->resizeSection(c, widths[c] * em + 12);
  }
  TblLista->setAccessibleName(QStringLiteral("Righe della lista"));
  TblLista->setAccessibleDescription(QLatin1String(kTableHint));
  TblLista->setItemDelegate(new PlaceDelegate(model_, &session_, this));
  TblLista->installEventFilter(this);
  SayCurrentItemOnFocus(TblLista);
  TblLista->setEnabled(false);
}

// The help line, the columns read and the buttons under the table.
void FrmLista::BuildButtons() {
  LblAiuto = new QLabel(
      QStringLiteral("INVIO su una riga ambigua: scelta del comune. F2, INVIO o doppio click: "
                     "modifica di un campo, poi la riga si ricalcola. Ctrl+S salva."),
      this);
  LblAiuto->setWordWrap(true);
  CmdSalva = new QPushButton(QStringLiteral("Salva..."), this);
  CmdSalva->setEnabled(false);
  CmdChiudi = new QPushButton(QStringLiteral("Chiudi"), this);
  LblColonne = new QLabel(this);
  LblColonne->setTextFormat(Qt::PlainText);
  LblColonne->setWordWrap(true);
  CmdColonne = new QPushButton(QStringLiteral("C&olonne..."), this);
  CmdColonne->setEnabled(false);
}

void FrmLista::LayOut() {
  auto* top = new QHBoxLayout;
  top->addWidget(PrgLista, 1);
  top->addWidget(CmdStop);
  auto* filter = new QHBoxLayout;
  filter->addWidget(LblConti, 1);
  filter->addWidget(ChkDaSistemare);
  auto* columns = new QHBoxLayout;
  columns->addWidget(LblColonne, 1);
  columns->addWidget(CmdColonne);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(LblAiuto, 1);
  bottom->addWidget(CmdSalva);
  bottom->addWidget(CmdChiudi);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(LblFile);
  layout->addWidget(LblStato);
  layout->addWidget(TxtMotivo);
  layout->addLayout(top);
  layout->addLayout(filter);
  layout->addLayout(columns);
  layout->addWidget(TblLista, 1);
  layout->addLayout(bottom);
}

// Each control's name; the order Tab goes in.
void FrmLista::NameAndOrder() {
  const std::pair<QWidget*, const char*> names[] = {
      {LblFile, "LblFile"},       {LblStato, "LblStato"},   {TxtMotivo, "TxtMotivo"},   {PrgLista, "PrgLista"},
      {CmdStop, "CmdStop"},       {LblConti, "LblConti"},   {ChkDaSistemare, "ChkDaSistemare"},
      {TblLista, "TblLista"},     {LblAiuto, "LblAiuto"},   {CmdSalva, "CmdSalva"},
      {CmdChiudi, "CmdChiudi"},   {LblColonne, "LblColonne"}, {CmdColonne, "CmdColonne"}};
  for (const auto& [widget, name] : names) widget->setObjectName(QLatin1String(name));

  setTabOrder(TblLista, ChkDaSistemare);
  setTabOrder(ChkDaSistemare, LblConti);
  setTabOrder(LblConti, CmdSalva);
  setTabOrder(CmdSalva, CmdChiudi);
  setTabOrder(CmdChiudi, CmdStop);
  setTabOrder(CmdStop, CmdColonne);
}

void FrmLista::Connect() {
  connect(CmdStop, &QPushButton::clicked, this, &FrmLista::Stop);
  connect(CmdSalva, &QPushButton::clicked, this, &FrmLista::Save);
  connect(CmdChiudi, &QPushButton::clicked, this, &QWidget::close);
  connect(CmdColonne, &QPushButton::clicked, this, &FrmLista::ChooseColumns);
  connect(ChkDaSistemare, &QCheckBox::toggled, this, [this](bool only) {
    model_->SetAttentionOnly(only);
    // The keys stay on the check box, and so does the screen reader: it says the new state.
    if (model_->rowCount() > 0) SetCurrentQuietly(TblLista, model_->index(0, 0));
    ShowCounts();
  });
  connect(TblLista, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
    if (index.isValid() && !(model_->flags(index) & Qt::ItemIsEditable)) EnterOnRow();
  });
  connect(model_, &ListModel::CountsChanged, this, &FrmLista::ShowCounts);
  connect(model_, &ListModel::RowSettled, this, [this](int, const QString& spoken) {
    Announce(spoken);
  });
  auto* saveKey = new QShortcut(QKeySequence::Save, this);
  saveKey->setContext(Qt::WindowShortcut);
  connect(saveKey, &QShortcut::activated, this, &FrmLista::Save);
  auto* closeKey = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  closeKey->setContext(Qt::WindowShortcut);
  connect(closeKey, &QShortcut::activated, this, &QWidget::close);
}

void FrmLista::FitScreen(QWidget* parent) {
  // Wide enough for the message beside the code, within the screen.
  QSize size(Twips(19500), Twips(9000));
  if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
    size = size.boundedTo(screen->availableGeometry().size() * 9 / 10);
  resize(size);
}

FrmLista::~FrmLista() {
  if (worker_ && !saving_) LetGo();
  if (worker_) {
    work_->stop = true;
    worker_->wait();
    delete worker_;
  }
  model_->SetSession(nullptr);
}

QString FrmLista::ProposedName(const QString& listPath) {
  const QFileInfo info(listPath);
  return info.absoluteDir().filePath(info.completeBaseName() + QStringLiteral(" con codici.") +
                                     info.suffix());
}

bool FrmLista::computing() const { return worker_ != nullptr && !saving_; }
bool FrmLista::unsaved() const { return model_->Unsaved(); }

void FrmLista::Start() {
  work_ = std::make_shared<Work>();
  work_->reading = reading_;
  // The worker holds its own share: it may end after the window has gone.
  worker_ = QThread::create([work = work_, archive = archive_, path = path_] {
    try {
      ListReading& reading = work->reading;
      // A workbook's sheet is always named: asked for when several hold a list.
      if (reading.sheet.isEmpty()) {
        const QStringList sheets = ListSession::SheetsWithList(path, &work->stop);
        if (sheets.size() > 1) {
          work->sheets = sheets;
          return;
        }
        if (!sheets.isEmpty()) reading.sheet = sheets.front();
      }
      QString refusal;
      std::unique_ptr<ListSession> session =
          ListSession::Open(*archive, path, reading, refusal, work->header, &work->stop);
      // The columns the user chose before for this same header row.
      if (reading.columns.isEmpty() && work->header.found()) {
        reading.columns = RememberedColumns(work->header.names);
        if (!reading.columns.isEmpty())
          session = ListSession::Open(*archive, path, reading, refusal, work->header, &work->stop);
      }
      if (!session) {
        work->refusal = refusal;
        return;
      }
      work->total = session->Rows();
      session->Compute(work->done, work->stop);
      work->session = std::move(session);
    } catch (const std::bad_alloc&) {
      work->session.reset();
      work->refusal = QStringLiteral("Memoria insufficiente: la lista non si pu\u00F2 leggere.");
    } catch (const std::length_error&) {
      work->session.reset();
      work->refusal = QStringLiteral("Memoria insufficiente: la lista non si pu\u00F2 leggere.");
    }
  });
  worker_->setObjectName(QStringLiteral("zet-lista"));
  connect(worker_, &QThread::finished, this, &FrmLista::Finished);
  if (!poll_) {
    poll_ = new QTimer(this);
    poll_->setInterval(100);
    connect(poll_, &QTimer::timeout, this, &FrmLista::Poll);
  }
  poll_->start();
  sinceSaid_.start();
  // A list that takes a while to read is said to be read soon, then every few seconds.
  sayAfterMs_ = kFirstShareMs;
  worker_->start();
  // While it computes, the keys are on the one thing that works, and a screen reader says it.
  CmdStop->setFocus(Qt::OtherFocusReason);
}

void FrmLista::Poll() {
  // Said now and then, no oftener than a screen reader says it through, and only to the one
  // working in this window: "Lettura della lista..." while it is read, then "Calcolo: 40%".
  const auto say = [this](const QString& text) {
    if (!isActiveWindow() || work_->stop || sinceSaid_.elapsed() < sayAfterMs_) return;
    sinceSaid_.restart();
    sayAfterMs_ = kProgressEveryMs;
    zet::ui::Announce(this, text);
  };
  const int total = work_->total;
  if (total < 0) return say(LblStato->text());
  if (PrgLista->maximum() != total) {
    PrgLista->setRange(0, std::max(total, 1));
    // The rows are known: the first share computed is said soon, a short list being soon done.
    sinceSaid_.restart();
    sayAfterMs_ = kFirstShareMs;
  }
  const int done = work_->done;
  if (work_->stop) return;
  if (!sinceShown_.isValid() || sinceShown_.elapsed() >= kShowEveryMs) {
    sinceShown_.restart();
    PrgLista->setValue(done);
    LblStato->setText(QStringLiteral("Calcolo: %1 di %2 righe").arg(Number(done), Number(total)));
  }
  const qint64 percent = done * 100LL / std::max(total, 1);
  if (percent > 0 && done < total) say(QStringLiteral("Calcolo: %1%").arg(percent));
}

void FrmLista::LetGo() {
  // It holds its own share of all it uses; nothing of it reaches this window any more.
  work_->stop = true;
  disconnect(worker_, nullptr, this, nullptr);
  connect(worker_, &QThread::finished, worker_, &QObject::deleteLater);
  worker_ = nullptr;
}

void FrmLista::Stop() {
  if (!worker_) return;
  if (work_->total < 0 && !saving_) {
    // The reading is asked to stop and let go: it ends soon, and the window is free at once.
    LetGo();
    poll_->stop();
    CmdStop->setEnabled(false);
    PrgLista->setRange(0, 1);
    PrgLista->setValue(0);
    LblStato->setText(QStringLiteral("Lettura interrotta."));
    Announce(LblStato->text());
    return;
  }
  work_->stop = true;
  stopped_ = true;
  LblStato->setText(QStringLiteral("Interruzione..."));
}

void FrmLista::Restart() {
  model_->SetSession(nullptr);
  session_.reset();
  LblConti->clear();
  TxtMotivo->hide();
  TxtMotivo->clear();
  setWindowTitle(QStringLiteral("Zet - Lista"));
  stopped_ = false;
  PrgLista->setRange(0, 0);
  LblStato->setText(QStringLiteral("Lettura della lista..."));
  TblLista->setEnabled(false);
  ChkDaSistemare->setEnabled(false);
  CmdSalva->setEnabled(false);
  CmdColonne->setEnabled(false);
  CmdStop->setEnabled(true);
  Start();
}

void FrmLista::ShowHeader() {
  const QString file = QFileInfo(path_).fileName();
  LblFile->setText(header_.sheet.isEmpty()
                       ? QStringLiteral("Lista: %1").arg(file)
                       : QStringLiteral("Lista: %1, foglio %2").arg(file, header_.sheet));
  LblColonne->setText(!header_.found() ? QString()
                      : header_.unused.isEmpty()
                          ? QStringLiteral("Tutte le colonne dell'intestazione sono lette.")
                          : Sentence(QStringLiteral("Colonne non usate: %1")
                                         .arg(header_.unused.join(QStringLiteral(", ")))));
  CmdColonne->setEnabled(header_.found());
}

void FrmLista::ChooseColumns() {
  if (worker_ || !header_.found()) return;
  const QPointer<FrmLista> self(this);
  FrmColonne dialog(header_, this);
  const int answer = dialog.exec();
  if (!self || ProgramEnding() || answer != QDialog::Accepted) return;
  if (model_->Unsaved()) {
    QMessageBox box(QMessageBox::Question, QStringLiteral("Zet - Colonne"),
                    QStringLiteral("Le righe sistemate non sono ancora salvate e, calcolando di "
                                   "nuovo la lista, andranno perse.\nCalcolare di nuovo?"),
                    QMessageBox::Yes | QMessageBox::No, this);
    box.setObjectName(QStringLiteral("BoxColonne"));
    box.setDefaultButton(QMessageBox::No);
    if (box.exec() != QMessageBox::Yes || !self || ProgramEnding()) return;
  }
  reading_.columns = dialog.Columns();
  RememberColumns(header_.names, reading_.columns);
  Restart();
}

void FrmLista::Finished() {
  poll_->stop();
  worker_->deleteLater();
  worker_ = nullptr;
  CmdStop->setEnabled(false);
  if (!work_->sheets.isEmpty()) {
    // After the window is up, so the question stands over it.
    QTimer::singleShot(0, this, [this, sheets = work_->sheets] {
      const QPointer<FrmLista> self(this);
      const std::optional<QString> sheet = ChooseSheet(this, QFileInfo(path_).fileName(), sheets);
      if (!self || ProgramEnding()) return;
      if (!sheet) {
        close();
        return;
      }
      reading_.sheet = *sheet;
      Restart();
    });
    return;
  }
  reading_ = work_->reading;
  header_ = work_->header;
  ShowHeader();
  if (!work_->session) {
    PrgLista->setRange(0, 1);
    PrgLista->setValue(0);
    LblStato->setText(QStringLiteral("La lista non si pu\u00F2 calcolare."));
    setWindowTitle(QStringLiteral("Zet - Lista non calcolata"));
    // The box says it once; the line keeps it, with the focus, for when the box has gone.
    TxtMotivo->setAccessibleName(LblStato->text());
    TxtMotivo->setText(work_->refusal.simplified());
    TxtMotivo->setCursorPosition(0);
    TxtMotivo->show();
    TxtMotivo->setFocus(Qt::OtherFocusReason);
    // After the window is up, so the box stands over it.
    QTimer::singleShot(0, this, [this, refusal = work_->refusal] {
      MessageBox::showLast(this, {ToCp1252(refusal), "Zet - Lista", MsgIcon::Exclamation});
    });
    return;
  }
  session_ = std::move(work_->session);
  PrgLista->setRange(0, std::max(session_->Rows(), 1));
  PrgLista->setValue(work_->done);
  model_->SetSession(session_.get());
  QString state = stopped_ ? QStringLiteral("Calcolo interrotto: %1 di %2 righe calcolate.")
                                 .arg(Number(work_->done), Number(session_->Rows()))
                           : QStringLiteral("Calcolo finito: %1 righe.").arg(Number(session_->Rows()));
  for (const QString& notice : session_->Notices()) state += QLatin1Char(' ') + Sentence(notice);
  LblStato->setText(state);
  TblLista->setEnabled(true);
  ChkDaSistemare->setEnabled(true);
  CmdSalva->setEnabled(true);
  // The rows to settle come first to hand: with any, the table opens on them alone.
  ChkDaSistemare->setChecked(model_->Totals().ToSettle() > 0);
  ShowCounts();
  // The state first, then the first row to settle, which a screen reader reads whole: what is
  // said last must be the row, where the arrow keys go on from.
  Announce(LblStato->text() + QLatin1Char(' ') + LblConti->text() +
           (header_.unused.isEmpty() ? QString() : QLatin1Char(' ') + LblColonne->text()));
  TblLista->setFocus(Qt::OtherFocusReason);
  if (model_->rowCount() > 0) TblLista->setCurrentIndex(model_->index(0, 0));
}

void FrmLista::ShowCounts() {
  const ListModel::Counts& c = model_->Totals();
  QString text = QStringLiteral("%1 righe: %2 ok").arg(Number(c.rows), Number(c.ok));
  const struct {
    int count;
    const char* one;
    const char* many;
  } parts[] = {{c.settled, "sistemata", "sistemate"},     {c.error, "errore", "errore"},
               {c.ambiguous, "ambiguo", "ambiguo"},       {c.notFound, "non trovato", "non trovato"},
               {c.warning, "avviso", "avviso"},           {c.blank, "vuota", "vuote"},
               {c.totals, "di totale", "di totale"},
               {c.notComputed, "non calcolata", "non calcolate"}};
  for (const auto& p : parts) {
    if (p.count > 0)
      text += QStringLiteral(", %1 %2").arg(Number(p.count),
                                            QLatin1String(p.count == 1 ? p.one : p.many));
  }
  text += c.ToSettle() > 0 ? QStringLiteral(". Da sistemare: %1.").arg(Number(c.ToSettle()))
                           : QStringLiteral(". Nessuna riga da sistemare.");
  LblConti->setText(text);
  LblConti->setAccessibleName(text);
  // Read with the table whenever the focus enters it: a window that opens floods a screen reader
  // with events, and it may drop an announcement made meanwhile.
  TblLista->setAccessibleDescription(text + QLatin1Char(' ') + QLatin1String(kTableHint));
}

void FrmLista::Announce(const QString& text) {
  // Said while the focus stays in the table, where the user is working. A short list is done
  // before its window is active: what is said then reaches no one, so it waits for the window.
  if (!isActiveWindow()) {
    pendingAnnouncement_ = text;
    return;
  }
  zet::ui::Announce(this, text);
}

void FrmLista::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // Before the activation gives the focus back to the table: Orca lets the focus it hears just
  // after a window comes up wait for what it is saying, so the table's row follows this.
  if (event->type() == QEvent::ActivationChange && isActiveWindow() &&
      !pendingAnnouncement_.isEmpty())
    zet::ui::Announce(this, std::exchange(pendingAnnouncement_, QString()));
}

bool FrmLista::eventFilter(QObject* watched, QEvent* event) {
  // Keys of an open editor come here too when the editor leaves them: only the table's own count.
  if (watched == TblLista && event->type() == QEvent::KeyPress && TblLista->hasFocus()) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
        key->modifiers() == Qt::NoModifier) {
      EnterOnRow();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// Enter: an ambiguous row gets its places to choose from; any other row to settle opens the
// cell in place (the comune when the current cell cannot be edited).
void FrmLista::EnterOnRow() {
  const QModelIndex current = TblLista->currentIndex();
  if (!session_ || worker_ || !current.isValid()) return;
  const int row = model_->SessionRow(current.row());
  if (session_->RowOutcome(row) == lists::Outcome::Ambiguo) return ChooseRow(current.row());
  QModelIndex cell = current;
  if (!(model_->flags(cell) & Qt::ItemIsEditable)) cell = model_->index(current.row(), kComuneColumn);
  if (model_->flags(cell) & Qt::ItemIsEditable) {
    TblLista->setCurrentIndex(cell);
    TblLista->edit(cell);
  }
}

void FrmLista::ChooseRow(int viewRow) {
  const int row = model_->SessionRow(viewRow);
  int first = 0;
  const QList<RplLine> lines = session_->Candidates(row, first);
  if (lines.isEmpty()) return;
  const QPointer<FrmLista> self(this);
  auto* dialog = new FrmRpl(this);
  dialog->SetLines(lines, first);
  const std::optional<int> chosen = dialog->Choose(
      QString::fromUtf8(" Zet - Comuni selezionati n\u00B0 ") + QString::number(lines.size()) +
      QStringLiteral(" "));
  if (!self || ProgramEnding()) return;
  delete dialog;
  activateWindow();
  if (!chosen || *chosen < 0 || *chosen >= lines.size()) return;
  const int candidate = *chosen;
  model_->Choose(viewRow, candidate);
  TblLista->setFocus(Qt::OtherFocusReason);
  TblLista->setCurrentIndex(model_->index(viewRow, 0));
}

void FrmLista::Save() {
  if (!session_ || worker_) return;
  QFileDialog dialog(this, QStringLiteral("Zet - Salva la lista"));
  dialog.setObjectName(QStringLiteral("DlgSalva"));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  const QString proposed = ProposedName(path_);
  const QString suffix = QFileInfo(path_).suffix().toLower();
  const QString filter = suffix == QLatin1String("csv")    ? QStringLiteral("Testo CSV (*.csv)")
                         : suffix == QLatin1String("ods") ? QStringLiteral("Foglio ODF (*.ods)")
                                                           : QStringLiteral("Cartella Excel (*.xlsx)");
  dialog.setNameFilter(filter);
  dialog.setDefaultSuffix(suffix);
  dialog.setDirectory(QFileInfo(proposed).absolutePath());
  dialog.selectFile(QFileInfo(proposed).fileName());
  const QPointer<FrmLista> self(this);
  const int answer = dialog.exec();
  if (!self || ProgramEnding() || answer != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return;
  (void)SaveTo(dialog.selectedFiles().first());
}

bool FrmLista::SaveTo(const QString& path) {
  if (!session_ || worker_) return false;
  if (QFileInfo(path).absoluteFilePath() == QFileInfo(path_).absoluteFilePath()) {
    MessageBox::showLast(this, {"La lista con i codici va salvata con un altro nome: "
                                "la lista di partenza resta com'\xE8.",
                                "Zet - Lista", MsgIcon::Exclamation});
    return false;
  }
  // A workbook of 100,000 rows takes seconds to write: on the worker, the window answering.
  // Nothing changes a row meanwhile: editing and choosing wait for the worker.
  saving_ = true;
  model_->SetReadOnly(true);
  CmdSalva->setEnabled(false);
  PrgLista->setRange(0, 0);
  LblStato->setText(QStringLiteral("Salvataggio di %1...").arg(QFileInfo(path).fileName()));
  auto failure = std::make_shared<QString>();
  worker_ = QThread::create([session = session_.get(), path, failure] {
    // A failure on either core reaches here: the list stays, unsaved, and the box says why.
    try {
      *failure = session->Save(path);
    } catch (const std::bad_alloc&) {
      *failure = QStringLiteral("memoria insufficiente");
    } catch (const std::length_error&) {
      *failure = QStringLiteral("memoria insufficiente");
    }
  });
  worker_->setObjectName(QStringLiteral("zet-lista-salva"));
  connect(worker_, &QThread::finished, this, [this, path, failure] { SaveFinished(path, *failure); });
  worker_->start();
  return true;
}

void FrmLista::SaveFinished(const QString& path, const QString& failure) {
  worker_->deleteLater();
  worker_ = nullptr;
  saving_ = false;
  model_->SetReadOnly(false);
  CmdSalva->setEnabled(true);
  PrgLista->setRange(0, 1);
  PrgLista->setValue(1);
  if (!failure.isEmpty()) {
    LblStato->setText(QStringLiteral("La lista non \u00E8 stata salvata."));
    MessageBox::showLast(this, {ToCp1252(QStringLiteral("La lista non \u00E8 stata salvata: ") +
                                         failure),
                                "Zet - Lista", MsgIcon::Exclamation});
    return;
  }
  model_->MarkSaved();
  const QString done = QStringLiteral("Lista salvata in %1.").arg(QFileInfo(path).fileName());
  LblStato->setText(done);
  Announce(done);
}

void FrmLista::WaitForSave() {
  // The save is left to finish: stopped half-way it would leave nothing worth keeping.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  while (saving_) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents |
                                                  QEventLoop::ExcludeUserInputEvents);
  QApplication::restoreOverrideCursor();
}

bool FrmLista::MayClose() {
  if (!model_->Unsaved()) return true;
  QMessageBox box(QMessageBox::Question, QStringLiteral("Zet - Lista non salvata"),
                  QStringLiteral("Le righe sistemate non sono ancora salvate.\n"
                                 "Salvare la lista prima di chiudere?"),
                  QMessageBox::NoButton, this);
  box.setObjectName(QStringLiteral("BoxChiudi"));
  QPushButton* save = box.addButton(QStringLiteral("&Salva..."), QMessageBox::AcceptRole);
  QPushButton* discard = box.addButton(QStringLiteral("&Non salvare"), QMessageBox::DestructiveRole);
  QPushButton* cancel = box.addButton(QStringLiteral("&Annulla"), QMessageBox::RejectRole);
  save->setObjectName(QStringLiteral("save"));
  discard->setObjectName(QStringLiteral("discard"));
  cancel->setObjectName(QStringLiteral("cancel"));
  box.setDefaultButton(save);
  box.setEscapeButton(cancel);
  const QPointer<FrmLista> self(this);
  box.exec();
  if (!self || ProgramEnding()) return true;
  if (box.clickedButton() == discard) return true;
  if (box.clickedButton() == save) {
    Save();
    WaitForSave();
    return !model_->Unsaved();
  }
  return false;
}

void FrmLista::closeEvent(QCloseEvent* event) {
  if (saving_ && !ProgramEnding()) WaitForSave();
  if (!ProgramEnding() && !MayClose()) {
    event->ignore();
    return;
  }
  if (worker_ && !saving_) LetGo();
  if (worker_) {
    work_->stop = true;
    worker_->wait();
  }
  event->accept();
}

}  // namespace zet::ui
