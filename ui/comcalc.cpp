// The calculation command: from the typed fields to the shown code.
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

#include "calc/calculation.h"
#include "calc/place_name.h"
#include "engine/fiscal_code.h"
#include "engine/text1252.h"
#include "ui/accessibility.h"
#include "ui/archivebox.h"
#include "ui/field.h"
#include "ui/frmrpl.h"
#include "ui/frmzet.h"
#include "ui/platform/messagebox.h"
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
              "Troppi per un programma cos\xEC modesto." + CR + "   Se vuoi una lista ragionevole" +
              CR + "   dai almeno una lettera in pi\xF9" + CR + "       nella fase di selezione.",
          "Zet - Avviso", MsgIcon::Question};
}

QList<RplLine> ListLines(const calc::Search& search, const calc::Query& query) {
  QList<RplLine> list;
  list.reserve(static_cast<qsizetype>(search.candidates.size()));
  for (const calc::Candidate& c : search.candidates) {
    list.append({FromCp1252(c.line), SpokenPlace(c.record), FromCp1252(calc::PeriodText(c)),
                 calc::ExistedAtBirth(c, query.born) == Existed::No});
  }
  return list;
}

// After the code: the only place found did not exist on the birth date.
MessageBoxData NoteBox(const calc::BirthPlaceNote& note) {
  std::string text = calc::PlaceLabel(note.place.record) + " non esisteva alla data di nascita";
  text += note.period.empty() ? std::string(".") : ":" + std::string(1, CR) + note.period + ".";
  if (!note.formedFrom.empty()) {
    text += std::string(1, CR) + "Fu formato da " + calc::PlaceList(note.formedFrom) + ".";
  }
  return {text, "Zet - Avviso", MsgIcon::Exclamation};
}

}  // namespace

// Each step is one call into the calculation and one presentation of its outcome; every outcome
// that shows no place ends in EndWithoutPlace.
void FrmZet::ComCalc_Click() {
  const calc::Validation valid = calc::Validate(TypedFields());
  if (valid.fault) {
    const auto field = static_cast<int16_t>(valid.fault->field);
    if (!MessageBox::show(this, ReportInputError(field, valid.fault->text))) return;
    FieldOf(valid.fault->field)->setFocus(Qt::OtherFocusReason);
    return;
  }
  SetBusy(true);
  WriteBack(valid.query.person);

  // The file is read only when it has changed since the last calculation.
  WatchedArchive::Got archive = archive_->Current();
  if (!archive.archive) {
    return EndWithoutPlace(ArchiveErrorBox(archive_->Path(), *archive.error), true);
  }
  const calc::Search search = calc::SearchPlace(*archive.archive, valid.query);
  Rpl()->SetLines(ListLines(search, valid.query),
                  static_cast<int>(calc::FirstExistingAtBirth(search, valid.query)));
  std::size_t chosen = 0;
  switch (search.found) {
    case calc::Found::ArchiveFailed:
      return EndWithoutPlace(ArchiveErrorBox(archive_->Path(), search.error), true);
    case calc::Found::None: return EndWithoutPlace(NotFoundBox(), false);
    case calc::Found::TooMany: return EndWithoutPlace(TooManyBox(), false);
    case calc::Found::One: break;
    case calc::Found::Several: {
      const std::optional<int> row = ChooseLine(search.candidates.size());
      if (!row) return;
      if (*row < 0 || static_cast<std::size_t>(*row) >= search.candidates.size()) {
        return EndWithoutPlace(NotFoundBox(), false);
      }
      chosen = static_cast<std::size_t>(*row);
      // The file may have been replaced or cut while the list was shown: the place is taken
      // from the archive as it is now.
      archive = archive_->Current();
      if (!archive.archive) {
        return EndWithoutPlace(ArchiveErrorBox(archive_->Path(), *archive.error), true);
      }
      break;
    }
  }

  const calc::Candidate& candidate = search.candidates[chosen];
  const calc::Result result = calc::Finish(*archive.archive, valid.query.person, candidate);
  switch (result.finished) {
    case calc::Finished::Done: {
      ShowPlace(result);
      // The list told the period of each line already; a single place is told here.
      if (search.found != calc::Found::One) return;
      const std::optional<calc::BirthPlaceNote> note =
          calc::NoteFor(*archive.archive, candidate, valid.query);
      if (note) (void)MessageBox::show(this, NoteBox(*note));
      return;
    }
    // A line that names no record: no stale place stays beside the fields.
    case calc::Finished::LineGone: return EndWithoutPlace(NotFoundBox(), true);
    case calc::Finished::ArchiveFailed:
      return EndWithoutPlace(ArchiveErrorBox(archive_->Path(), result.error), true);
  }
}

calc::Typed FrmZet::TypedFields() const {
  return {ToCp1252(TxtCgn->text()), ToCp1252(TxtNom->text()),  ToCp1252(TxtNas->text()),
          ToCp1252(TxtSex->text()), ToCp1252(TxtComu->text()), ToCp1252(TxtProv->text())};
}

ZetField* FrmZet::FieldOf(calc::Field field) const {
  switch (field) {
    case calc::Field::Surname: return TxtCgn;
    case calc::Field::FirstName: return TxtNom;
    case calc::Field::BirthDate: return TxtNas;
    case calc::Field::Comune: return TxtComu;
    case calc::Field::Province: return TxtProv;
    case calc::Field::Sex: break;
  }
  return TxtSex;
}

// The comune goes before the province: writing the comune empties the province.
void FrmZet::WriteBack(const PersonInput& person) {
  TxtCgn->setFieldText(FromCp1252(person.surname));
  TxtNom->setFieldText(FromCp1252(person.firstName));
  TxtComu->setFieldText(FromCp1252(person.comune));
  TxtProv->setFieldText(FromCp1252(person.province));
  TxtNas->setFieldText(FromCp1252(person.birthDate));
  TxtSex->setFieldText(FromCp1252(std::string(1, person.sex)));
}

std::optional<int> FrmZet::ChooseLine(std::size_t count) {
  const QPointer<FrmRpl> dialog = Rpl();
  Client->setEnabled(false);
  const std::optional<int> chosen =
      dialog->Choose(QString::fromUtf8(" Zet - Comuni selezionati n\u00B0 ") +
                     QString::number(count) + QStringLiteral(" "));
  if (!chosen) return std::nullopt;
  DestroyRpl();
  activateWindow();  // the focus moves next; the window must hold the activation again
  return chosen;
}

void FrmZet::ShowPlace(const calc::Result& result) {
  TxtComu->setFieldText(FromCp1252(TrimBlanks(result.record.Name)));
  TxtProv->setFieldText(FromCp1252(result.record.Prov));
  TxtZet->setText(FromCp1252(result.code));
  // The postal code under its caption, or the status word under none; a status letter that
  // says nothing leaves the box as it was.
  if (const Beside beside = BesideCode(result.record); beside.status != PlaceStatus::Unknown) {
    FrmCap->setTitle(beside.postalCode ? QStringLiteral("CAP") : QString());
    LblCap->setText(beside.postalCode ? FromCp1252(result.record.Cap)
                                      : FromCp1252(calc::StatusAbbreviation(beside.status)));
  }
  for (ZetField* field : {TxtCgn, TxtNom, TxtProv, TxtSex}) field->setCursorPosition(0);
  Client->setEnabled(true);
  TxtCgn->setFocus(Qt::OtherFocusReason);
  TxtCgn->selectAll();
  // Orca speaks only what happens where the focus is: the result is said aloud.
  Announce(this, SpokenResult(Frame1->title(), TxtZet->text(), FrmCap->title(), LblCap->text()));
  Dirty = false;
  SetBusy(false);
}

void FrmZet::EndWithoutPlace(const MessageBoxData& box, bool clearResult) {
  if (!MessageBox::show(this, box)) return;
  if (clearResult) {
    TxtZet->setText(QString());
    LblCap->setText(QString());
  }
  Client->setEnabled(true);
  TxtComu->setFocus(Qt::OtherFocusReason);
  Dirty = false;
  SetBusy(false);
}

}  // namespace zet::ui
