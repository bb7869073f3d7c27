/*
 * Shows which comuni archive is in use, reads an ANPR CSV the user picks, merges it with the
 * archive in use and shows the changes before anything is written. Load records the user archive's
 * identity, reads and merges the file, and keeps the result in merged_. Apply hands merged_'s
 * bytes and that identity to ReplaceUserArchive, then switches the shared WatchedArchive to the
 * path ChooseArchive gives. Restore removes the user archive and switches back to the installed
 * path. Box texts are built in UTF-8 and turned into Windows-1252 with CR between lines.
 */
#include "ui/frmcomuni.h"

#include <fcntl.h>
#include <unistd.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "archive/places.h"
#include "archive/record.h"
#include "engine/text1252.h"
#include "lists/output_file.h"
#include "ui/accessibility.h"
#include "ui/platform/messagebox.h"
#include "ui/platform/process.h"
#include "ui/textedge.h"

namespace zet::ui {
namespace {

const char* const kTitle = "Zet - Aggiorna i comuni";

// No edition of ANPR's file comes near it; a larger file is something else.
constexpr qint64 kMaxFile = 64 << 20;

// Each newline byte becomes CR after the conversion to Windows-1252, as ArchiveInUseText does, so
// a message box gets its lines split the same way.
MessageBoxData Box(const std::string& utf8, MsgIcon icon) {
  std::string text = Utf8ToCp1252(utf8);
  for (char& c : text) {
    if (c == '\n') c = CR;
  }
  return {text, kTitle, icon};
}

// Done gives empty text and is never shown; each other named kind has its own sentence.
std::string OutcomeText(const WriteOutcome& outcome) {
  switch (outcome.kind) {
    case WriteOutcome::Kind::Done: return {};
    case WriteOutcome::Kind::Busy:
      return "Un altro aggiornamento dei comuni \xC3\xA8 in corso: riprovare dopo.";
    case WriteOutcome::Kind::Changed:
      return "L'archivio aggiornato \xC3\xA8 cambiato nel frattempo: ripetere l'aggiornamento.";
    case WriteOutcome::Kind::NoFolder:
      return "Nessuna cartella dei dati dell'utente (HOME e XDG_DATA_HOME non sono impostate).";
    case WriteOutcome::Kind::System: break;
  }
  // Reached for System: the path on one line, then lists::Reason of the code with a full stop.
  return outcome.path + "\n" + lists::Reason(outcome.code) + ".";
}

}  // namespace

// The label says "installato" only when the watched path equals installedPath exactly; any other
// path counts as the updated archive.
std::string ArchiveInUseText(WatchedArchive& archive, const std::string& installedPath) {
  const std::string path = archive.Path();
  std::string text = "Archivio dei comuni in uso" +
                     std::string(path == installedPath ? " (installato):" : " (aggiornato):");
  text += "\n" + path;
  const WatchedArchive::Got got = archive.Current();
  // A null archive still yields the two heading lines and a line saying it cannot be read, so the
  // caller always gets text.
  if (got.archive) {
    const ArchiveImage& image = got.archive->image();
    const std::string date = StampOf(image.header).date;
    // An empty stamp date gives a placeholder instead of going through ItalianDate.
    text += "\naggiornato al " + (date.empty() ? std::string("(data non indicata)") : ItalianDate(date)) +
            ", " + std::to_string(image.header.LetterIndex[26] - kFirstRecord) + " luoghi";
  } else {
    text += "\nnon leggibile o danneggiato";
  }
  std::string out = Utf8ToCp1252(text);
  for (char& c : out) {
    if (c == '\n') c = CR;
  }
  return out;
}

// Aggiorna starts disabled and is enabled only by Load or by ticking the confirmation box.
FrmComuni::FrmComuni(std::shared_ptr<WatchedArchive> archive, std::string installedPath,
                     QWidget* parent)
    : QDialog(parent), archive_(std::move(archive)), installedPath_(std::move(installedPath)) {
  setObjectName(QStringLiteral("FrmComuni"));
  setWindowTitle(QString::fromUtf8(kTitle));
  auto* layout = new QVBoxLayout(this);
  state_ = new QLabel(this);
  state_->setObjectName(QStringLiteral("LblArchivio"));
  state_->setWordWrap(true);
  state_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  layout->addWidget(state_);

  auto* heading = new QLabel(QStringLiteral("&Cambiamenti:"), this);
  report_ = new QPlainTextEdit(this);
  report_->setObjectName(QStringLiteral("TxtCambiamenti"));
  report_->setReadOnly(true);
  report_->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
  report_->setAccessibleName(QStringLiteral("Cambiamenti"));
  report_->setPlainText(QStringLiteral(
      "Scegliere il file dei comuni pubblicato per ANPR (ANPR_archivio_comuni.csv): qui si "
      "vedr\u00E0 cosa cambia prima di aggiornare."));
  report_->setMinimumSize(560, 300);
  heading->setBuddy(report_);
  layout->addWidget(heading);
  layout->addWidget(report_);

  confirm_ = new QCheckBox(QStringLiteral("Aggiorna &comunque"), this);
  confirm_->setObjectName(QStringLiteral("ChkComunque"));
  confirm_->setVisible(false);
  layout->addWidget(confirm_);

  auto* buttons = new QHBoxLayout;
  choose_ = new QPushButton(QStringLiteral("&Scegli il file..."), this);
  choose_->setObjectName(QStringLiteral("CmdScegli"));
  apply_ = new QPushButton(QStringLiteral("&Aggiorna"), this);
  apply_->setObjectName(QStringLiteral("CmdAggiorna"));
  apply_->setEnabled(false);
  restore_ = new QPushButton(QStringLiteral("Torna all'archivio &installato"), this);
  restore_->setObjectName(QStringLiteral("CmdRipristina"));
  cancel_ = new QPushButton(QStringLiteral("Annulla"), this);
  cancel_->setObjectName(QStringLiteral("CmdAnnulla"));
  // With autoDefault off, no button becomes the default when it takes the focus, so Enter does not
  // press the focused button.
  for (QPushButton* b : {choose_, apply_, restore_, cancel_}) {
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  layout->addLayout(buttons);

  connect(choose_, &QPushButton::clicked, this, &FrmComuni::ChooseFile);
  connect(apply_, &QPushButton::clicked, this, &FrmComuni::Apply);
  connect(restore_, &QPushButton::clicked, this, &FrmComuni::Restore);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  // Ticking the box enables Aggiorna and unticking disables it again; Load unticks it, which
  // disables Aggiorna through this same link.
  connect(confirm_, &QCheckBox::toggled, apply_, &QPushButton::setEnabled);
  ShowState();
  choose_->setFocus(Qt::OtherFocusReason);
}

// Reuses the About text, converted back to UTF-8, with each CR turned into a space so the label
// wraps it as one paragraph.
void FrmComuni::ShowState() {
  std::string text = Cp1252ToUtf8(ArchiveInUseText(*archive_, installedPath_));
  for (char& c : text) {
    if (c == CR) c = ' ';
  }
  state_->setText(QString::fromUtf8(text));
  // Restore is offered only while a user archive file exists.
  restore_->setEnabled(IdentityOf(UserArchivePath()).exists);
}

void FrmComuni::ChooseFile() {
  QFileDialog dialog(this, QStringLiteral("Zet - Archivio dei comuni di ANPR"));
  dialog.setObjectName(QStringLiteral("DlgAnpr"));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilters(
      {QStringLiteral("Archivio dei comuni (*.csv)"), QStringLiteral("Tutti i file (*)")});
  dialog.setDirectory(QDir::homePath());
  // The nested exec loop may destroy this dialog; the QPointer turns null then and nothing more is
  // touched.
  const QPointer<FrmComuni> self(this);
  const int answer = dialog.exec();
  if (!self || ProgramEnding() || answer != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return;
  Load(dialog.selectedFiles().first());
}

// Each call first drops any earlier merge and disables Aggiorna, so a refused file never leaves an
// older merge ready to apply.
bool FrmComuni::Load(const QString& path) {
  merged_.reset();
  apply_->setEnabled(false);
  confirm_->setVisible(false);
  confirm_->setChecked(false);
  const std::string shown = path.toStdString();
  // Puts the reason in the report pane and in a box naming the file, then returns false for Load.
  const auto refuse = [&](const std::string& why) {
    report_->setPlainText(QString::fromUtf8(why));
    MessageBox::showLast(this, Box(shown + "\n" + why, MsgIcon::Exclamation));
    return false;
  };
  // Taken before the archive is read: an update written meanwhile by another is not overwritten.
  was_ = IdentityOf(UserArchivePath());
  const WatchedArchive::Got got = archive_->Current();
  // The merge needs the archive in use as its base; without it the file is not even opened.
  if (!got.archive) return refuse("L'archivio in uso non \xC3\xA8 leggibile.");
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return refuse(file.errorString().toStdString());
  // The size is checked before readAll, so an oversized file is never loaded into memory.
  if (file.size() > kMaxFile) {
    return refuse("Troppo grande per essere l'archivio dei comuni di ANPR.");
  }
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) return refuse(file.errorString().toStdString());
  try {
    merged_ = MergeAnpr(got.archive->image(),
                        ReadAnpr(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))));
  } catch (const AnprError& e) {
    return refuse((e.line() > 0 ? "Riga " + std::to_string(e.line()) + ": " : std::string()) +
                  e.what() + ".");
  } catch (const PlaceListError& e) {
    return refuse("Riga " + std::to_string(e.line()) + ": " + e.what() + ".");
  }
  const UpdateReport& report = merged_->report;
  const QString text = QString::fromUtf8(ReportText(report));
  report_->setPlainText(text);
  report_->setFocus(Qt::OtherFocusReason);
  // Three cases: nothing changes, changes that need the box ticked first, or changes that Aggiorna
  // may write at once.
  if (report.Empty()) {
    // Nothing to write: "Aggiorna" stays off, the report says the archive is up to date.
  } else if (report.NeedsConfirmation()) {
    // The box names why it is needed: an older file, or comuni that would stay although missing
    // from it.
    confirm_->setText(report.older ? QStringLiteral("Aggiorna &comunque con un file pi\u00F9 vecchio")
                                   : QStringLiteral("Aggiorna &comunque (i comuni mancanti restano)"));
    confirm_->setVisible(true);
  } else {
    apply_->setEnabled(true);
  }
  // The counts said at once; the rest is read in the report.
  Announce(this, text.section(QLatin1Char('\n'), 1, 1));
  return true;
}

// Without a loaded merge, or after a successful one, a click does nothing.
void FrmComuni::Apply() {
  if (!merged_) return;
  // was_ lets the write be refused when the user archive has changed since Load.
  const WriteOutcome written = ReplaceUserArchive(merged_->bytes, was_);
  // On failure merged_ and the buttons stay as they were, and the box gives the reason from
  // OutcomeText.
  if (written.kind != WriteOutcome::Kind::Done) {
    MessageBox::showLast(this, Box("Archivio non aggiornato.\n" + OutcomeText(written),
                                   MsgIcon::Exclamation));
    return;
  }
  // The watched archive switches to the one ChooseArchive picks, not straight to written.path.
  archive_->SwitchTo(ChooseArchive(installedPath_).path);
  // Cleared so a second click on Aggiorna cannot write the same merge again.
  merged_.reset();
  ShowState();
  const QPointer<FrmComuni> self(this);
  // The dialog closes only when the box returns true and the dialog still exists after it.
  if (!MessageBox::show(this, Box("Archivio dei comuni aggiornato:\n" + written.path,
                                  MsgIcon::Information)) ||
      !self) {
    return;
  }
  accept();
}

// Removes the user archive, then points the shared archive back at the installed one.
void FrmComuni::Restore() {
  const WriteOutcome removed = RemoveUserArchive();
  if (removed.kind != WriteOutcome::Kind::Done) {
    MessageBox::showLast(this, Box("Archivio aggiornato non tolto.\n" + OutcomeText(removed),
                                   MsgIcon::Exclamation));
    return;
  }
  // Only after a successful removal, so a failure leaves the archive in use unchanged.
  archive_->SwitchTo(installedPath_);
  ShowState();
  const QPointer<FrmComuni> self(this);
  if (!MessageBox::show(this, Box("In uso l'archivio installato:\n" + installedPath_,
                                  MsgIcon::Information)) ||
      !self) {
    return;
  }
  accept();
}

}  // namespace zet::ui
