// The list window's session over the list core: the core speaks UTF-8 and its own outcomes; the
// window Qt text and the outcomes it shows.
#include "ui/listsession.h"

#include <QFile>
#include <QFileInfo>
#include <optional>

#include "calc/calculation.h"
#include "lists/document.h"
#include "lists/workbook.h"
#include "ui/accessibility.h"
#include "ui/textedge.h"

namespace zet::ui {

namespace {

// The explicit size makes the conversion independent of any terminating NUL in the string.
QString Utf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// QFile::encodeName gives the platform's file-name encoding of the path, which the core then opens
// as bytes.
std::string Path(const QString& path) { return QFile::encodeName(path).toStdString(); }

// The list core's field a person's column of the table shows; none for the code and the message.
std::optional<lists::Column> FieldOf(Column column) {
  switch (column) {
    case Column::Surname: return lists::kSurname;
    case Column::FirstName: return lists::kFirstName;
    case Column::BirthDate: return lists::kBirthDate;
    case Column::Sex: return lists::kSex;
    case Column::Comune: return lists::kComune;
    case Column::Province: return lists::kProvince;
    case Column::Code:
    case Column::Message:
    case Column::Count: break;
  }
  // Code and message come from the row's result, not from its fields, so they have no field here.
  return std::nullopt;
}

class CoreSession : public ListSession {
 public:
  CoreSession(std::shared_ptr<const PlaceIndex> archive, std::unique_ptr<lists::Document> document)
      : archive_(std::move(archive)), image_(archive_->image()), document_(std::move(document)) {}

  int Rows() const override { return static_cast<int>(document_->size()); }

  int SheetRow(int row) const override {
    return static_cast<int>(document_->row(static_cast<std::size_t>(row)).line);
  }

  QStringList Notices() const override {
    QStringList lines;
    for (const std::string& warning : document_->warnings()) lines << Utf8(warning);
    return lines;
  }

  void Compute(std::atomic<int>& done, const std::atomic<bool>& stop) override {
    // The callback's first argument, rows done so far, is published through done for a watching
    // thread; its second argument is ignored, and stop is passed to the core to end the run early.
    document_->ComputeAll(
        image_, [&done](std::size_t rows, std::size_t) { done = static_cast<int>(rows); }, &stop);
  }

  lists::Outcome RowOutcome(int row) const override {
    return document_->result(static_cast<std::size_t>(row)).outcome;
  }

  QString Text(int row, Column column) const override {
    const auto r = static_cast<std::size_t>(row);
    switch (column) {
      case Column::Code: return Utf8(document_->result(r).code);
      case Column::Message: return Utf8(document_->result(r).message);
      default: break;
    }
    const std::optional<lists::Column> field = FieldOf(column);
    // A Column with no field, such as Count, gives an empty text.
    return field ? Utf8(document_->row(r).fields[static_cast<std::size_t>(*field)]) : QString();
  }

  QList<PlaceSuggestion> Suggestions(int row) const override {
    QList<PlaceSuggestion> list;
    for (const lists::Suggestion& s : document_->result(static_cast<std::size_t>(row)).suggestions)
      list.append({Utf8(s.name), Utf8(s.province), Utf8(s.code), Utf8(s.label)});
    return list;
  }

  QList<RplLine> Candidates(int row, int& first) const override {
    const lists::RowResult& result = document_->result(static_cast<std::size_t>(row));
    QList<RplLine> list;
    for (const lists::Candidate& c : result.candidates) {
      list.append({FromCp1252(c.line), SpokenPlace(c.found.record),
                   FromCp1252(calc::PeriodText(c.found)), c.notAtBirth});
    }
    // first is set to the candidate the core prefers, as an index into the returned list.
    first = static_cast<int>(result.preferred);
    return list;
  }

  void Edit(int row, const std::vector<Change>& changes) override {
    const auto r = static_cast<std::size_t>(row);
    // The row is copied, changed, and handed to Recompute whole; the core's own row is not changed
    // in place.
    lists::Row edited = document_->row(r);
    for (const Change& change : changes) {
      const std::optional<lists::Column> field = FieldOf(change.column);
      // Changes aimed at the code or the message are skipped, since the program writes those.
      if (!field) continue;
      edited.fields[static_cast<std::size_t>(*field)] = change.text.trimmed().toStdString();
      // A place typed by hand stands for itself, not for the place code the list gave.
      if (change.column == Column::Comune || change.column == Column::Province)
        edited.placeCode.clear();
    }
    // A fault recorded when the row was read no longer applies to the edited values; the returned
    // result is dropped here and read back through RowOutcome.
    edited.fault.clear();
    (void)document_->Recompute(r, image_, edited);
  }

  void Choose(int row, int candidate) override {
    (void)document_->Settle(static_cast<std::size_t>(row), image_,
                            static_cast<std::size_t>(candidate));
  }

  QString Save(const QString& path) override {
    const lists::SaveOutcome saved = document_->Save(Path(path));
    // An empty string means the list was written; otherwise the core's reason, converted from
    // UTF-8.
    return saved.saved ? QString() : Utf8(saved.failure);
  }

 private:
  std::shared_ptr<const PlaceIndex> archive_;
  const ArchiveImage& image_;
  std::unique_ptr<lists::Document> document_;
};

}  // namespace

QStringList ListSession::SheetsWithList(const QString& path, const std::atomic<bool>* stop) {
  const std::optional<lists::Kind> kind = lists::KindOf(Path(path));
  // Not a regular file (a device, a pipe): nothing is read here, and the reading says why.
  if (!kind || *kind == lists::Kind::Csv || !QFileInfo(path).isFile() ||
      QFileInfo(path).size() <= 0) {
    // CSV has no sheets, so it returns an empty list like any file that cannot be read here.
    return {};
  }
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  // The whole workbook is read into memory and passed to the core as bytes.
  const QByteArray bytes = file.readAll();
  const std::string book = bytes.toStdString();
  const bool ods = *kind == lists::Kind::Ods;
  // One sheet is the one read, list or not: no need to read it twice.
  std::vector<std::string> sheets = lists::SheetNames(book, ods);
  // With several sheets only those holding a list are kept, and stop can cut the search short.
  if (sheets.size() > 1) sheets = lists::SheetsWithList(book, ods, {}, stop);
  QStringList names;
  for (const std::string& sheet : sheets) names << Utf8(sheet);
  return names;
}

std::unique_ptr<ListSession> ListSession::Open(WatchedArchive& archive, const QString& path,
                                               const ListReading& reading, QString& refusal,
                                               ListHeader& header,
                                               const std::atomic<bool>* stop) {
  WatchedArchive::Got got = archive.Current();
  if (!got.archive) {
    refusal = QStringLiteral("l'archivio %1 non si pu\u00F2 leggere")
                  .arg(QFile::decodeName(QByteArray::fromStdString(archive.Path())));
    // The error's description is added only when it is not empty, after the archive's path.
    if (!got.error->description.empty())
      refusal += QStringLiteral(": ") + FromCp1252(got.error->description);
    return nullptr;
  }
  lists::OpenOptions options;
  options.sheet = reading.sheet.toStdString();
  // Remembered or chosen columns are passed by header name, as FrmColonne::Columns returns them.
  for (const auto& [role, name] : reading.columns) options.columns.push_back({role, name.toStdString()});
  options.stop = stop;
  lists::OpenOutcome opened = lists::Document::Open(Path(path), options);
  // The header is reset and filled even when the document is refused, so the caller still gets the
  // header row that was found.
  header = {};
  if (opened.header) {
    for (const std::string& name : opened.header->names) header.names << Utf8(name);
    header.at = opened.header->at;
    for (const std::size_t column : opened.header->unused) {
      // Indices past the header's names are skipped rather than read out of range.
      if (column < opened.header->names.size()) header.unused << Utf8(opened.header->names[column]);
    }
    header.line = static_cast<int>(opened.header->line);
    header.sheet = Utf8(opened.header->sheet);
  }
  if (!opened.document) {
    refusal = Utf8(opened.refusal);
    return nullptr;
  }
  // The session takes the archive's shared pointer with the document, so the archive image stays
  // valid for as long as the session lives.
  return std::make_unique<CoreSession>(std::move(got.archive), std::move(opened.document));
}

}  // namespace zet::ui
