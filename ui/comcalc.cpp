// The calculation command: from the typed fields to the shown code.
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>

#include "archive/archive.h"
#include "engine/fiscal_code.h"
#include "engine/text1252.h"
#include "ui/archivebox.h"
#include "ui/field.h"
#include "ui/frmrpl.h"
#include "ui/frmzet.h"
#include "ui/platform/messagebox.h"
#include "ui/platform/process.h"
#include "ui/textedge.h"

namespace zet::ui {

namespace {

MessageBoxData NotFoundBox() {
  return {std::string("Il Comune richiesto non \xE8 stato trovato.") + CR +
              "Il nome (o parte di esso) \xE8 immesso correttamente?" + CR +
              "La Provincia corrisponde con quella in archivio?",
          " Comune non trovato ", MsgIcon::Stop};
}

MessageBoxData TooManyBox() {
  return {std::string("Hai selezionato pi\xF9 di  1000  Comuni.") + CR +
              "Troppi per un programma cos\xEC modesto." + CR +
              "   Se vuoi una lista ragionevole" + CR + "   dai almeno una lettera in pi\xF9" + CR +
              "       nella fase di selezione.",
          "Zet - Avviso", MsgIcon::Question};
}

}  // namespace

void FrmZet::ComCalc_Click() {
  const std::string cgn = ToCp1252(TxtCgn->text());
  const std::string nom = ToCp1252(TxtNom->text());
  const std::string nas = ToCp1252(TxtNas->text());
  const std::string sex = ToCp1252(TxtSex->text());
  const std::string comu = ToCp1252(TxtComu->text());
  const std::string prov = ToCp1252(TxtProv->text());
  if (ValidateInput(cgn, nom, nas, sex, comu, prov, Input) != 0) {
    const InputError error = ReportInputError(Input.ErrField, Input.ErrText);
    MessageBox::show(this, error.box);
    if (ProgramEnding()) return;
    const std::pair<const char*, ZetField*> fields[] = {
        {"TxtCgn", TxtCgn},   {"TxtNom", TxtNom},   {"TxtNas", TxtNas},
        {"TxtComu", TxtComu}, {"TxtProv", TxtProv}, {"TxtSex", TxtSex}};
    for (const auto& [name, field] : fields)
      if (error.focus == name) field->setFocus(Qt::OtherFocusReason);
    return;
  }

  SetBusy(true);

  // The comune goes before the province: writing the comune empties the province.
  const PersonInput& person = Input.person;
  TxtCgn->setFieldText(FromCp1252(person.surname));
  TxtNom->setFieldText(FromCp1252(person.firstName));
  TxtComu->setFieldText(FromCp1252(person.comune));
  TxtProv->setFieldText(FromCp1252(person.province));
  TxtNas->setFieldText(FromCp1252(person.birthDate));
  TxtSex->setFieldText(FromCp1252(std::string(1, person.sex)));

  Input.person.comune = UpperText(Input.person.comune);

  // Every outcome that finds no place to show ends here.
  auto endWithoutPlace = [this](bool clearResult) {
    if (clearResult) {
      TxtZet->setText(QString());
      LblCap->setText(QString());
    }
    Client->setEnabled(true);
    TxtComu->setFocus(Qt::OtherFocusReason);
    Dirty = false;
    SetBusy(false);
  };

  QListWidget* list = Rpl()->LstComu;
  for (int n = list->count(); n > 0; --n) delete list->takeItem(0);

  const SearchResult found = SearchComune(ArchivePath, Input.person.comune, Input.person.province,
                                          Input.ExactMatch, Input.InitialLetter);
  if (found.error) {
    MessageBox::show(this, ArchiveErrorBox(ArchivePath, *found.error));
    if (ProgramEnding()) return;
    endWithoutPlace(true);
    return;
  }
  for (const std::string& line : found.lines) list->addItem(FromCp1252(line));
  MatchCount = static_cast<int16_t>(found.lines.size());

  QString chosen;
  if (MatchCount == 0) {
    MessageBox::show(this, NotFoundBox());
    if (ProgramEnding()) return;
    endWithoutPlace(false);
    return;
  }
  if (MatchCount > 1000) {
    MessageBox::show(this, TooManyBox());
    if (ProgramEnding()) return;
    endWithoutPlace(false);
    return;
  }
  if (MatchCount == 1) {
    chosen = list->item(0)->text();
  } else {
    QPointer<FrmRpl> dialog = Rpl();
    dialog->LstComu->setCurrentRow(0);
    dialog->setWindowTitle(QString::fromUtf8(" Zet - Comuni selezionati n\u00B0 ") +
                           QString::number(MatchCount) + QStringLiteral(" "));
    Client->setEnabled(false);
    dialog->ShowModal();
    if (ProgramEnding() || !dialog) return;
    const QList<QListWidgetItem*> selected = dialog->LstComu->selectedItems();
    if (!selected.isEmpty()) chosen = selected.first()->text();
    DestroyRpl();
    activateWindow();  // the focus moves below; the window must hold the activation again
    if (chosen.isEmpty()) {
      MessageBox::show(this, NotFoundBox());
      if (ProgramEnding()) return;
      endWithoutPlace(false);
      return;
    }
  }

  const std::string chosenLine = ToCp1252(chosen);
  const int16_t recordNumber = RecordNumberOf(chosenLine);
  FetchResult fetched = FetchComune(ArchivePath, recordNumber);
  // A record that no longer gives its line means the file was replaced since the search: show
  // no place that the user did not choose.
  if (!fetched.error &&
      (!fetched.record || CandidateLine(recordNumber, *fetched.record) != chosenLine)) {
    fetched.error = ArchiveError{ArchiveError::Kind::Damaged, 0, {}};
  }
  if (fetched.error) {
    MessageBox::show(this, ArchiveErrorBox(ArchivePath, *fetched.error));
    if (ProgramEnding()) return;
    endWithoutPlace(true);
    return;
  }
  Current = *fetched.record;

  TxtComu->setFieldText(FromCp1252(TrimBlanks(Current.Name)));
  TxtProv->setFieldText(FromCp1252(Current.Prov));
  TxtZet->setText(FromCp1252(BuildCode(Input.person, Current.Code)));
  const StatusView status = StatusDisplay(Current);
  if (status.changes) {
    FrmCap->setTitle(FromCp1252(status.caption));
    LblCap->setText(FromCp1252(status.label));
  }

  for (ZetField* field : {TxtCgn, TxtNom, TxtProv, TxtSex}) field->setCursorPosition(0);
  Client->setEnabled(true);
  TxtCgn->setFocus(Qt::OtherFocusReason);
  TxtCgn->selectAll();
  Dirty = false;
  SetBusy(false);
}

}  // namespace zet::ui
