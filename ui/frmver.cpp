#include "ui/frmver.h"

#include <QApplication>
#include <QClipboard>
#include <QFont>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "archive/place_lookup.h"
#include "calc/verification.h"
#include "engine/code_check.h"
#include "ui/accessibility.h"
#include "ui/field.h"
#include "ui/icon.h"
#include "ui/textedge.h"

namespace zet::ui {

namespace {

// Room for a code written with blanks between its groups and around it; a longer paste is cut,
// and what is left is reported like any other text.
constexpr int kCodeLimit = 32;

constexpr const char* kHint =
    "Scrivere o incollare un codice fiscale: il rapporto segue ogni carattere.";

// Long enough to let a typed code settle between keys, short enough to follow a paste at once.
constexpr int kVerdictPauseMs = 400;

// The verdict as said aloud: the report's own words.
QString SpokenVerdict(const CodeCheck& check) {
  if (check.fault == CodeFault::Empty) return QString();
  if (!check.valid) return QStringLiteral("Esito: non valido. ") + FromCp1252(check.error);
  if (!check.omocodic) return QStringLiteral("Esito: valido");
  return QStringLiteral("Esito: valido (omocodico). Codice base: ") + FromCp1252(check.baseCode);
}

// The last line of a report: the comparison's closing sentence.
QString LastLine(const std::string& report) {
  const QStringList lines = FromCp1252(report).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  return lines.isEmpty() ? QString() : lines.last().trimmed();
}

// A dialog presses its focused button on Space only unless the button is a default one, and
// these must not be: Enter in the code field would set one off. Enter on the button presses it.
class EnterPresses : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
        (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
      return false;
    auto* button = static_cast<QPushButton*>(watched);
    if (!key->isAutoRepeat() && button->isEnabled()) button->click();
    return true;
  }
};

}  // namespace

FrmVer::FrmVer(WatchedArchive& archive, std::function<calc::Typed()> person, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      archive_(archive),
      person_(std::move(person)) {
  setWindowTitle(QStringLiteral("Verifica codice fiscale"));
  setWindowIcon(ZetIcon());
  setObjectName(QStringLiteral("FrmVer"));
  InstallFontSubstitutes();

  QLabel* codeLabel = BuildCodeField();
  QLabel* reportLabel = BuildReport();
  BuildButtons();
  LayOut(codeLabel, reportLabel);
  Connect();
  UpdateReport();
  TxtCod->setFocus(Qt::OtherFocusReason);
}

// The code's field, in a typewriter face; its label, which names it.
QLabel* FrmVer::BuildCodeField() {
  auto* label = new QLabel(QStringLiteral("&Codice fiscale"), this);
  TxtCod = new ZetField(this);
  TxtCod->setObjectName(QStringLiteral("TxtCod"));
  TxtCod->setLimit(kCodeLimit);
  label->setBuddy(TxtCod);
  TxtCod->setAccessibleName(QStringLiteral("Codice fiscale"));
  TxtCod->setAccessibleDescription(
      QStringLiteral("Il codice da verificare; maiuscole, minuscole e spazi tra i gruppi vanno "
                     "bene. Il rapporto sotto si aggiorna a ogni carattere."));
  {
    QFont mono(QStringLiteral("Courier New"));
    mono.setStyleHint(QFont::TypeWriter);
    mono.setPointSizeF(11.25);
    mono.setBold(true);
    TxtCod->setFont(mono);
  }
  return label;
}

// The report: plain text, read-only, wide enough for its lines.
QLabel* FrmVer::BuildReport() {
  auto* reportLabel = new QLabel(QStringLiteral("&Rapporto"), this);
  TxtRep = new QPlainTextEdit(this);
  TxtRep->setObjectName(QStringLiteral("TxtRep"));
  TxtRep->setReadOnly(true);
  TxtRep->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
  TxtRep->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  reportLabel->setBuddy(TxtRep);
  TxtRep->setAccessibleName(QStringLiteral("Rapporto della verifica"));
  TxtRep->setAccessibleDescription(
      QStringLiteral("Testo semplice: Ctrl+A e Ctrl+C lo copiano per intero."));
  {
    QFont mono(QStringLiteral("Courier New"));
    mono.setStyleHint(QFont::TypeWriter);
    mono.setPointSizeF(10);
    TxtRep->setFont(mono);
    const QFontMetrics fm(mono);
    TxtRep->setMinimumSize(fm.horizontalAdvance(QString(72, QLatin1Char('0'))) + 24,
                           fm.lineSpacing() * 19 + 12);
  }
  return reportLabel;
}

void FrmVer::BuildButtons() {
  CmdConf = new QPushButton(QStringLiteral("Con&fronta con i dati"), this);
  CmdConf->setObjectName(QStringLiteral("CmdConf"));
  CmdConf->setAccessibleDescription(
      QStringLiteral("Confronta il codice, gruppo per gruppo, con quello calcolato dai dati "
                     "scritti nella finestra principale."));
  CmdCopy = new QPushButton(QStringLiteral("C&opia il rapporto"), this);
  CmdCopy->setObjectName(QStringLiteral("CmdCopy"));
  CmdCopy->setAccessibleDescription(QStringLiteral("Copia tutto il rapporto negli appunti."));
  CmdClose = new QPushButton(QStringLiteral("C&hiudi"), this);
  CmdClose->setObjectName(QStringLiteral("CmdClose"));
  // Enter in the field must not set off a button.
  auto* enterPresses = new EnterPresses(this);
  for (QPushButton* button : {CmdConf, CmdCopy, CmdClose}) {
    button->setAutoDefault(false);
    button->setDefault(false);
    button->installEventFilter(enterPresses);
  }
}

void FrmVer::LayOut(QLabel* codeLabel, QLabel* reportLabel) {
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(CmdConf);
  buttons->addWidget(CmdCopy);
  buttons->addStretch(1);
  buttons->addWidget(CmdClose);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(codeLabel);
  layout->addWidget(TxtCod);
  layout->addWidget(reportLabel);
  layout->addWidget(TxtRep, 1);
  layout->addLayout(buttons);
}

// The order Tab goes in; the report redone at every character, the verdict said after a pause.
void FrmVer::Connect() {
  setTabOrder(TxtCod, TxtRep);
  setTabOrder(TxtRep, CmdConf);
  setTabOrder(CmdConf, CmdCopy);
  setTabOrder(CmdCopy, CmdClose);

  verdictPause_ = new QTimer(this);
  verdictPause_->setSingleShot(true);
  verdictPause_->setInterval(kVerdictPauseMs);
  connect(verdictPause_, &QTimer::timeout, this, &FrmVer::SayVerdict);

  TxtCod->onChange = [this] {
    UpdateReport();
    verdictPause_->start();
  };
  connect(CmdConf, &QPushButton::clicked, this, &FrmVer::CmdConf_Click);
  connect(CmdCopy, &QPushButton::clicked, this, &FrmVer::CmdCopy_Click);
  connect(CmdClose, &QPushButton::clicked, this, &QDialog::reject);
}

QString FrmVer::Report() const { return TxtRep->toPlainText(); }

void FrmVer::CmdConf_Click() {
  comparing_ = true;
  UpdateReport();
  Announce(this, comparisonSummary_);
}

void FrmVer::SayVerdict() {
  if (verdict_ == verdictSaid_) return;
  verdictSaid_ = verdict_;
  Announce(this, verdict_);
}

void FrmVer::CmdCopy_Click() { QGuiApplication::clipboard()->setText(Report()); }

// The person of the main window against the archive as the file holds it now.
calc::PersonComparison FrmVer::CompareWithTyped(const CodeCheck& check) {
  const calc::Typed typed = person_();
  const WatchedArchive::Got got = archive_.Current();
  if (!got.archive) return calc::ArchiveUnreadable(check, typed, *got.error);
  return calc::CompareWithPerson(*got.archive, check, typed);
}

void FrmVer::UpdateReport() {
  const std::string typed = ToCp1252(TxtCod->text());
  const CodeCheck check = CheckCode(typed);
  verdict_ = SpokenVerdict(check);
  comparisonSummary_.clear();
  std::string report;
  if (check.fault == CodeFault::Empty) {
    report = std::string(kHint) + "\n";
  } else {
    PlaceLookup place;
    std::vector<calc::PlaceAtBirth> atBirth;
    if (check.decoded) {
      // Read again only when the file changed: a cut or replaced archive is named as such.
      const WatchedArchive::Got got = archive_.Current();
      if (got.error) {
        place.error = got.error;
      } else {
        place = got.archive->Lookup(check.place);
        atBirth = calc::PlaceAtBirthDates(check, *got.archive);
      }
    }
    report = calc::CheckReport(check, place, atBirth);
  }
  if (comparing_ && check.fault != CodeFault::Empty) {
    const std::string comparison = calc::ComparisonReport(CompareWithTyped(check));
    report += "\n" + comparison;
    comparisonSummary_ = LastLine(comparison);
  }
  TxtRep->setPlainText(FromCp1252(report));
}

}  // namespace zet::ui
