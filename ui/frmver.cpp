#include "ui/frmver.h"

#include <QApplication>
#include <QClipboard>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "archive/place_lookup.h"
#include "calc/verification.h"
#include "engine/code_check.h"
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

}  // namespace

FrmVer::FrmVer(const OpenedArchive& archive, std::function<calc::Typed()> person, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      archive_(archive),
      places_(archive.ArchivePath),
      person_(std::move(person)) {
  setWindowTitle(QStringLiteral("Verifica codice fiscale"));
  setWindowIcon(ZetIcon());
  setObjectName(QStringLiteral("FrmVer"));
  InstallFontSubstitutes();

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
  for (QPushButton* button : {CmdConf, CmdCopy, CmdClose}) {
    button->setAutoDefault(false);
    button->setDefault(false);
  }

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(CmdConf);
  buttons->addWidget(CmdCopy);
  buttons->addStretch(1);
  buttons->addWidget(CmdClose);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label);
  layout->addWidget(TxtCod);
  layout->addWidget(reportLabel);
  layout->addWidget(TxtRep, 1);
  layout->addLayout(buttons);

  setTabOrder(TxtCod, TxtRep);
  setTabOrder(TxtRep, CmdConf);
  setTabOrder(CmdConf, CmdCopy);
  setTabOrder(CmdCopy, CmdClose);

  TxtCod->onChange = [this] { UpdateReport(); };
  connect(CmdConf, &QPushButton::clicked, this, &FrmVer::CmdConf_Click);
  connect(CmdCopy, &QPushButton::clicked, this, &FrmVer::CmdCopy_Click);
  connect(CmdClose, &QPushButton::clicked, this, &QDialog::reject);

  UpdateReport();
  TxtCod->setFocus(Qt::OtherFocusReason);
}

QString FrmVer::Report() const { return TxtRep->toPlainText(); }

void FrmVer::CmdConf_Click() {
  comparing_ = true;
  UpdateReport();
}

void FrmVer::CmdCopy_Click() { QGuiApplication::clipboard()->setText(Report()); }

void FrmVer::UpdateReport() {
  const std::string typed = ToCp1252(TxtCod->text());
  const CodeCheck check = CheckCode(typed);
  std::string report;
  if (check.fault == CodeFault::Empty) {
    report = std::string(kHint) + "\n";
  } else {
    PlaceLookup place;
    std::vector<calc::PlaceAtBirth> atBirth;
    if (check.decoded) {
      // Read again only when the file changed: a cut or replaced archive is named as such.
      const WatchedArchive::Got got = places_.Current();
      if (got.error) {
        place.error = got.error;
      } else {
        place = got.index->Lookup(check.place);
        atBirth = calc::PlaceAtBirthDates(check, *got.index);
      }
    }
    report = calc::CheckReport(check, place, atBirth);
  }
  if (comparing_ && check.fault != CodeFault::Empty) {
    report += "\n";
    report += calc::ComparisonReport(calc::CompareWithPerson(archive_, check, person_()));
  }
  TxtRep->setPlainText(FromCp1252(report));
}

}  // namespace zet::ui
