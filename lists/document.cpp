/*
 * Opens a list from a CSV, .xlsx or .ods file, finds its header row, computes each row's result
 * against an archive and writes the list back with added columns. Open reads the file's bytes, and
 * FromBytes turns them into a table of cells through ReadCsv or a workbook. Impl::Build then
 * locates the header with Locate and turns the rows below it into Rows with empty RowResults.
 * ComputeAll fills in the results, Recompute and Settle redo single rows, and Bytes or Save write
 * the list as CSV or as its own workbook kind, keeping the rows above the header and each row's
 * cells.
 */
#include "lists/document.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "engine/text1252.h"
#include "lists/csv.h"
#include "lists/memory.h"
#include "lists/output_file.h"
#include "lists/parallel.h"
#include "lists/table.h"
#include "lists/text.h"
#include "lists/workbook.h"

namespace zet::lists {
namespace {

// Only ASCII letters are lowered; every other byte, UTF-8 included, is kept as it is.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// Every record of a CSV text, and how it was written.
struct CsvText {
  std::vector<std::vector<std::string>> records;  // header first
  std::vector<std::uint64_t> lines;               // each record's first line in the file
  std::vector<std::string> faults;                // each record's own fault
  std::vector<bool> empty;                        // each record was an empty line
  char separator = ',';
  std::string lineEnd = "\r\n";
  bool bom = false;
  bool cp1252 = false;  // not UTF-8: read as Windows-1252, written back so
  HeaderRead header = HeaderRead::Read;  // no records unless Read
  bool stopped = false;                  // stop was asked part-way: no records
};

CsvText ReadCsv(const std::string& bytes, StopFlag stop) {
  CsvText csv;
  // The whole text is checked once; when it is not UTF-8, every field is converted as it is
  // stored.
  csv.cp1252 = !IsUtf8(bytes);
  std::size_t at = 0;
  CsvReader reader([&](char* buffer, std::size_t size) {
    const std::size_t n = std::min(size, bytes.size() - at);
    bytes.copy(buffer, n, at);
    at += n;
    return n;
  });
  std::vector<std::string> fields;
  std::uint64_t line = 1;
  csv.header = reader.ReadHeader(fields);
  if (csv.header != HeaderRead::Read) return csv;
  csv.lineEnd = std::string(reader.lineEnd());
  csv.bom = reader.hadBom();
  do {
    // The stop flag is checked every 4096 records, the header's turn included; a stop discards
    // everything read.
    if (csv.records.size() % 4096 == 0 && StopAsked(stop)) {
      CsvText none;
      none.stopped = true;
      return none;
    }
    if (csv.cp1252) {
      for (std::string& f : fields) f = CsvFieldToUtf8(f);
    }
    csv.records.push_back(fields);
    csv.lines.push_back(line);
    // Only an unclosed quote is kept as a record's fault, since this reader is lenient.
    csv.faults.emplace_back(reader.unclosedQuote()
                                ? "virgolette non chiuse: la riga arriva alla fine del file"
                                : "");
    csv.empty.push_back(reader.emptyLine());
    line = reader.linesDone() + 1;
  } while (reader.ReadRecord(fields));
  // The separator is read after the last record, because a header without one leaves the choice to
  // a later line.
  csv.separator = reader.separator();
  return csv;
}

// A row with no cells at all also counts as empty.
bool Empty(const std::vector<Cell>& row) {
  return std::all_of(row.begin(), row.end(), [](const Cell& c) { return c.text.empty(); });
}

// The header among the first rows: the first in which every needed column is recognised.
struct Located {
  std::optional<std::size_t> row;
  std::optional<std::size_t> nearest;  // no header: the row that came nearest
  HeaderMatch match;
  std::string refusal;
};
// Empty rows are skipped and not counted, so up to kHeaderSearchRows non-empty rows are tried. A
// row that recognises strictly more needed columns than any before it becomes best, so ties go to
// the earlier row. nearest follows best only from two recognised columns up, so whenever nearest
// is set, best is that row's match. With no non-empty row, the refusal is the one for an empty
// list.
Located Locate(const std::vector<std::vector<Cell>>& table,
               const std::vector<ColumnChoice>& choices) {
  Located out;
  std::optional<HeaderMatch> best;  // the row that came nearest, for the refusal
  int bestFound = -1;
  std::size_t seen = 0;
  for (std::size_t i = 0; i < table.size() && seen < kHeaderSearchRows; ++i) {
    if (Empty(table[i])) continue;
    ++seen;
    std::vector<std::string> names;
    for (const Cell& c : table[i]) names.push_back(c.text);
    HeaderMatch match = MatchHeader(names, choices);
    if (match.Header()) {
      out.row = i;
      out.match = std::move(match);
      return out;
    }
    const int found = static_cast<int>(std::count_if(match.at.begin(), match.at.end(),
                                                     [](int at) { return at >= 0; }));
    if (found > bestFound) {
      bestFound = found;
      best = std::move(match);
      // A row with a few columns recognised is offered to the user to say the others.
      if (found >= 2) out.nearest = i;
    }
  }
  out.refusal = best ? MissingLine(*best) : std::string(RefusalOf(HeaderRead::Empty));
  if (out.nearest) out.match = *best;
  return out;
}

}  // namespace

// Case is ignored. A .txt file is read as CSV, and an unknown suffix gives no kind.
std::optional<Kind> KindOf(std::string_view path) {
  const std::string lower = Lower(path);
  if (lower.ends_with(".csv") || lower.ends_with(".txt")) return Kind::Csv;
  if (lower.ends_with(".xlsx")) return Kind::Xlsx;
  if (lower.ends_with(".ods")) return Kind::Ods;
  return std::nullopt;
}

// A sheet counts when a header is found among its first kHeaderSearchRows rows; a stop returns an
// empty list.
std::vector<std::string> SheetsWithList(const std::string& bytes, bool ods,
                                        const std::vector<ColumnChoice>& choices, StopFlag stop) {
  std::vector<std::string> found;
  for (const std::string& sheet : SheetNames(bytes, ods)) {
    if (StopAsked(stop)) return {};
    if (Locate(FirstRows(bytes, ods, sheet, kHeaderSearchRows, stop), choices).row) {
      found.push_back(sheet);
    }
  }
  return found;
}

std::string RefusedByName(std::string_view path) {
  if (!Lower(path).ends_with(".fods")) return {};
  return std::string(path) + ": un foglio .fods non si legge; salvarlo come .ods";
}

// Returns 0 only when every row is ok, blank or not a person and no code differs. For example, 10
// rows with 8 ok and 2 blank give 0, while a single pending row gives 1.
int Summary::Status() const {
  return ok + blank + notPerson == rows && differing == 0 ? 0 : 1;
}

// The ok, errore, ambiguo, non_trovato and empty counts are always written; the other parts appear
// only when nonzero.
std::string SummaryLine(const Summary& s) {
  std::string line = std::to_string(s.rows) + " righe: " + std::to_string(s.ok) + " ok, " +
                     std::to_string(s.errore) + " errore, " + std::to_string(s.ambiguo) +
                     " ambiguo, " + std::to_string(s.nonTrovato) + " non_trovato, ";
  if (s.avviso > 0) line += std::to_string(s.avviso) + " avviso, ";
  line += std::to_string(s.blank) + " vuote";
  if (s.notPerson > 0) line += ", " + std::to_string(s.notPerson) + " di totale";
  if (s.differing > 0) line += "; " + std::to_string(s.differing) + " codici non coincidono";
  if (s.pending > 0) line += "; " + std::to_string(s.pending) + " da calcolare";
  if (!s.unused.empty()) {
    line += s.unused.size() == 1 ? "; colonna non usata: " : "; colonne non usate: ";
    for (std::size_t i = 0; i < s.unused.size(); ++i) line += (i > 0 ? ", " : "") + s.unused[i];
  }
  return line;
}

struct Document::Impl {
  Kind kind = Kind::Csv;
  OpenOptions options;
  Header header;
  Shape shape;
  std::vector<Row> rows;
  std::vector<RowResult> results;
  std::vector<std::vector<Cell>> cells;  // each row's cells as read, for a CSV written back
  std::vector<std::vector<Cell>> above;  // the rows above the header (titles, notes), kept
  std::vector<bool> emptyLines;          // above's, then the rows': a CSV's empty lines
  CsvText csv;                            // a CSV's form
  std::unique_ptr<Workbook> book;
  std::size_t headerRow = 0;  // in the sheet's rows
  std::size_t usedColumns = 0;  // a workbook's, over the whole sheet

  std::unique_ptr<RowCore> core;
  std::unique_ptr<RowCore> twin;  // core's, for a second thread
  const ArchiveImage* coreArchive = nullptr;

  // A new core is made when the archive object changes, compared by address; the twin is dropped
  // along with the old core it was made from.
  RowCore& CoreFor(const ArchiveImage& archive) {
    if (!core || coreArchive != &archive) {
      core = std::make_unique<RowCore>(archive, RowOptions{shape.order, options.verify});
      twin.reset();
      coreArchive = &archive;
    }
    return *core;
  }

  // The rows of a table whose header is found among its first rows.
  std::string Build(std::vector<std::vector<Cell>> table, const std::vector<std::uint64_t>& lines,
                    const std::vector<std::string>& faults, std::vector<bool> empty) {
    Located found = Locate(table, options.columns);
    if (!found.row) {
      // The nearest row stands as the header the refusal is about: on it the user can say
      // which column is which.
      if (found.nearest) {
        for (const Cell& c : table[*found.nearest]) header.names.push_back(c.text);
        header.line = lines[*found.nearest];
        header.at = found.match.at;
        header.unused = found.match.unused;
      }
      return found.refusal;
    }
    const std::size_t h = *found.row;
    headerRow = h;
    for (const Cell& c : table[h]) header.names.push_back(c.text);
    header.line = lines[h];
    header.unused = found.match.unused;
    shape = ShapeOf(header.names, options.verify, options.columns);
    header.at = shape.at;
    shape.placed = kind != Kind::Csv;
    if (book) shape.serials = book->Serials();
    // Workbooks pass no empty-line flags, so the resize fills them with false.
    empty.resize(table.size());
    // emptyLines holds the flags of the rows above the header, then those of the body rows,
    // leaving out the header's own. Body row i is at above.size() + i, which is how CsvBytes reads
    // it.
    emptyLines.assign(empty.begin(), empty.begin() + static_cast<long>(h));
    emptyLines.insert(emptyLines.end(), empty.begin() + static_cast<long>(h + 1), empty.end());
    above.assign(std::make_move_iterator(table.begin()),
                 std::make_move_iterator(table.begin() + static_cast<long>(h)));
    std::vector<std::vector<Cell>> body(std::make_move_iterator(table.begin() + static_cast<long>(h + 1)),
                                        std::make_move_iterator(table.end()));
    const std::vector<std::uint64_t> bodyLines(lines.begin() + static_cast<long>(h + 1), lines.end());
    ReadColumns(shape, body, bodyLines, header.names, {options.monthFirst, options.verify});
    if (!shape.refusal.empty()) return shape.refusal;
    ReserveLarge(rows, body.size());
    for (std::size_t i = 0; i < body.size(); ++i) {
      Row row = RowOf(body[i], shape, bodyLines[i]);
      // at indexes the whole table, header included, as faults does. A workbook passes no faults,
      // so for a workbook the check below is always false.
      const std::size_t at = h + 1 + i;
      // A CSV fault is attached only to a person row that has no fault of its own.
      if (!row.blank && !row.notPerson && row.fault.empty() && at < faults.size() &&
          !faults[at].empty()) {
        row.fault = faults[at];
      }
      rows.push_back(std::move(row));
    }
    // Blank and not-person rows get their outcome now; the rest wait for ComputeAll.
    results.resize(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (rows[i].blank) results[i].outcome = Outcome::Vuota;
      if (rows[i].notPerson) results[i].outcome = Outcome::NonPersona;
    }
    cells = std::move(body);
    return {};
  }

  std::string CsvBytes() const {
    std::string out;
    // Only a list read from CSV keeps its encoding, separator, line end and byte order mark. A
    // workbook is written with ',' and CRLF and its text unconverted.
    const bool cp = kind == Kind::Csv && csv.cp1252;
    const char separator = kind == Kind::Csv ? csv.separator : ',';
    const std::string lineEnd = kind == Kind::Csv ? csv.lineEnd : "\r\n";
    {
      // The writer lives in this block so that its destructor flushes the last bytes into out
      // before out is returned.
      CsvWriter writer([&out](std::string_view b) { out.append(b); }, separator, lineEnd);
      if (kind == Kind::Csv && csv.bom) writer.Raw("\xEF\xBB\xBF");
      const auto put = [&](std::string_view text) {
        writer.Field(cp ? Utf8ToCp1252(text) : std::string(text));
      };
      for (std::size_t i = 0; i < above.size(); ++i) {
        // An empty line above the header stays empty; any other row above it is written as its
        // cells.
        if (!emptyLines[i]) {
          for (const Cell& c : above[i]) put(c.text);
        }
        writer.EndRecord();
      }
      for (const std::string& n : header.names) put(n);
      for (const std::string& n : AddedNames(shape, options.verify)) put(n);
      writer.EndRecord();
      for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::vector<Cell>& r = cells[i];
        // An empty line stays empty.
        if (rows[i].blank && emptyLines[above.size() + i]) {
          writer.EndRecord();
          continue;
        }
        const std::vector<std::string_view> added = AddedValues(shape, options.verify, results[i]);
        // The first shape.width columns are written first, padded with empty fields when the row
        // is shorter and with the code column replaced when it is filled in place. The added
        // columns come next, then any cells past shape.width.
        for (std::size_t c = 0; c < shape.width; ++c) {
          if (shape.fillInPlace && static_cast<int>(c) == shape.at[kCode]) {
            put(results[i].code);
          } else {
            put(c < r.size() ? std::string_view(r[c].text) : std::string_view());
          }
        }
        for (const std::string_view v : added) put(v);
        for (std::size_t c = shape.width; c < r.size(); ++c) put(r[c].text);
        writer.EndRecord();
      }
    }
    return out;
  }

  // The workbook as read with the added columns (and the code column filled in place); the
  // workbook itself is left as it was.
  Written WorkbookBytes() const {
    CellPuts added;
    const std::vector<std::string> names = AddedNames(shape, options.verify);
    // New columns start at usedColumns, past every column used in the sheet, and their names go on
    // the header row.
    const std::size_t first = usedColumns;
    for (std::size_t k = 0; k < names.size(); ++k) added.Add(headerRow, first + k, names[k], rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (rows[i].blank || rows[i].notPerson) continue;
      // Body row i is sheet row headerRow + 1 + i. With the header on row 3, row 0 of the list is
      // sheet row 4.
      const std::size_t sheetRow = headerRow + 1 + i;
      const std::vector<std::string_view> values = AddedValues(shape, options.verify, results[i]);
      if (shape.fillInPlace) {
        added.Add(sheetRow, static_cast<std::size_t>(shape.at[kCode]), results[i].code, rows.size());
      }
      for (std::size_t k = 0; k < values.size(); ++k) added.Add(sheetRow, first + k, values[k], rows.size());
    }
    return book->Save(added);
  }
};

namespace {

// The outcome of a stop: no document, only the refusal and the stopped flag.
OpenOutcome Stopped() {
  OpenOutcome outcome;
  outcome.stopped = true;
  outcome.refusal = "lettura interrotta";
  return outcome;
}

}  // namespace

Document::Document(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Document::~Document() = default;

// The name is checked before the file is opened. Bytes are then read in 64 KiB pieces, with the
// stop flag checked before each piece, and a read error becomes a refusal built from the path and
// errno.
OpenOutcome Document::Open(const std::string& path, const OpenOptions& options) {
  OpenOutcome outcome;
  if (std::string refusal = RefusedByName(path); !refusal.empty()) {
    outcome.refusal = std::move(refusal);
    return outcome;
  }
  Opened in = OpenToRead(path, true);
  if (in.error) {
    outcome.refusal = Describe(*in.error);
    return outcome;
  }
  std::string bytes;
  // A regular file is read into room made once for its size.
  struct stat st {};
  // Other files, such as pipes, or a failed fstat leave bytes to grow as it is read.
  if (::fstat(in.fd.get(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    ReserveLarge(bytes, static_cast<std::size_t>(st.st_size));
  }
  std::vector<char> buffer(1 << 16);
  for (;;) {
    if (StopAsked(options.stop)) return Stopped();
    const ssize_t n = ReadSome(in.fd.get(), buffer.data(), buffer.size());
    if (n < 0) {
      outcome.refusal = Describe(FileError{FileError::Step::Read, path, errno});
      return outcome;
    }
    if (n == 0) break;
    bytes.append(buffer.data(), static_cast<std::size_t>(n));
  }
  return FromBytes(std::move(bytes), path, options);
}

OpenOutcome Document::FromBytes(std::string bytes, std::string_view name,
                                const OpenOptions& options) {
  OpenOutcome outcome;
  auto impl = std::make_unique<Impl>();
  impl->options = options;
  // The same name check as Open's, for bytes given here directly.
  if (std::string refusal = RefusedByName(name); !refusal.empty()) {
    outcome.refusal = std::move(refusal);
    return outcome;
  }
  // An unknown suffix is read as CSV.
  impl->kind = KindOf(name).value_or(Kind::Csv);
  std::vector<std::vector<Cell>> table;
  std::vector<std::uint64_t> lines;
  std::vector<std::string> faults;
  std::vector<bool> empty;
  if (impl->kind == Kind::Csv) {
    // Bytes that start with a zip entry's signature are refused as a compressed file.
    if (bytes.starts_with("PK\x03\x04")) {
      outcome.refusal = std::string(name) + ": \xC3\xA8 un file compresso, non un CSV";
      return outcome;
    }
    // Any NUL byte refuses the text before it is parsed.
    if (bytes.find('\0') != std::string::npos) {
      outcome.refusal = kNullBytes;
      return outcome;
    }
    impl->csv = ReadCsv(bytes, options.stop);
    if (impl->csv.stopped) return Stopped();
    if (impl->csv.header != HeaderRead::Read) {
      outcome.refusal = RefusalOf(impl->csv.header);
      return outcome;
    }
    // Each field becomes a Text cell moved out of the records, which are cleared afterwards.
    for (std::vector<std::string>& record : impl->csv.records) {
      std::vector<Cell> row;
      row.reserve(record.size());
      for (std::string& f : record) row.push_back({CellType::Text, std::move(f)});
      table.push_back(std::move(row));
    }
    impl->csv.records.clear();
    lines = impl->csv.lines;
    faults = impl->csv.faults;
    empty = impl->csv.empty;
  } else {
    const bool ods = impl->kind == Kind::Ods;
    // A sheet's rows, for the list: new columns go past every used one, above the header and
    // below the list too; empty rows at the end of a sheet are no rows of the list.
    const auto take = [&](Workbook& book) {
      table = book.TakeRows();
      // usedColumns is the larger of book.MergedTo() and the widest row.
      impl->usedColumns = book.MergedTo();
      for (const std::vector<Cell>& r : table) {
        impl->usedColumns = std::max(impl->usedColumns, r.size());
      }
      while (table.size() > 1 && Empty(table.back())) table.pop_back();
      // Workbook rows are numbered from 1, one per sheet row.
      lines.resize(table.size());
      for (std::size_t i = 0; i < table.size(); ++i) lines[i] = i + 1;
    };
    WorkbookOpen opened = OpenWorkbook(std::move(bytes), ods, options.sheet, options.stop);
    if (opened.stopped) return Stopped();
    if (!opened.book) {
      outcome.refusal = std::string(name) + ": " + opened.failure;
      return outcome;
    }
    take(*opened.book);
    impl->book = std::move(opened.book);
    // No list on the first sheet: the first sheet that holds one.
    if (options.sheet.empty() && !Locate(table, options.columns).row) {
      const std::string again = impl->book->TakeBytes();
      const std::vector<std::string> sheets = SheetNames(again, ods);
      // The first sheet's table is set aside in case no other sheet holds a list.
      std::vector<std::vector<Cell>> first = std::move(table);
      bool found = false;
      for (std::size_t k = 1; k < sheets.size() && !found; ++k) {
        // Each sheet's first rows looked at, and only the one with a list read whole.
        if (!Locate(FirstRows(again, ods, sheets[k], kHeaderSearchRows, options.stop),
                    options.columns)
                 .row) {
          if (StopAsked(options.stop)) return Stopped();
          continue;
        }
        WorkbookOpen other = OpenWorkbook(again, ods, sheets[k], options.stop);
        if (other.stopped) return Stopped();
        if (!other.book) continue;
        take(*other.book);
        // A sheet read whole whose header is still not found is passed over, and the book kept so
        // far stays in place.
        if (!Locate(table, options.columns).row) continue;
        impl->book = std::move(other.book);
        impl->header.sheet = outcome.laterSheet = sheets[k];
        found = true;
      }
      if (!found) {
        // Refused on the first sheet's terms; the workbook is not written back.
        table = std::move(first);
        // The lines are reset because take left them sized for the last sheet read.
        lines.resize(table.size());
        for (std::size_t i = 0; i < table.size(); ++i) lines[i] = i + 1;
      }
    } else if (!options.sheet.empty()) {
      impl->header.sheet = options.sheet;
    }
  }
  // On a refusal, the nearest header goes back with it when one was found, along with the shape's
  // monthFirstFound and columnsUnclear.
  if (std::string refusal = impl->Build(std::move(table), lines, faults, std::move(empty));
      !refusal.empty()) {
    outcome.refusal = std::move(refusal);
    outcome.monthFirstFound = impl->shape.monthFirstFound;
    outcome.columnsUnclear = impl->shape.columnsUnclear;
    if (!impl->header.names.empty()) outcome.header = impl->header;
    return outcome;
  }
  outcome.header = impl->header;
  outcome.document.reset(new Document(std::move(impl)));
  return outcome;
}

Kind Document::kind() const { return impl_->kind; }
const Header& Document::header() const { return impl_->header; }
const std::vector<std::string>& Document::warnings() const { return impl_->shape.warnings; }
std::size_t Document::size() const { return impl_->rows.size(); }
// at throws std::out_of_range for an index past the end.
const Row& Document::row(std::size_t index) const { return impl_->rows.at(index); }
const RowResult& Document::result(std::size_t index) const { return impl_->results.at(index); }

void Summary::Add(const RowResult& r, bool verify) {
  switch (r.outcome) {
    case Outcome::NonPersona: ++notPerson; break;
    case Outcome::Pending: ++pending; break;
    case Outcome::Ok: ++ok; break;
    case Outcome::Errore: ++errore; break;
    case Outcome::Ambiguo: ++ambiguo; break;
    case Outcome::NonTrovato: ++nonTrovato; break;
    case Outcome::Avviso: ++avviso; break;
    case Outcome::Vuota: ++blank; break;
  }
  // When verifying, every row whose outcome is not Vuota, Pending or NonPersona counts as
  // differing if its verdict is not "coincide".
  if (verify && r.outcome != Outcome::Vuota && r.outcome != Outcome::Pending &&
      r.outcome != Outcome::NonPersona &&
      r.verdict != "coincide") {
    ++differing;
  }
}

Summary Document::summary() const {
  Summary s;
  s.rows = impl_->rows.size();
  s.unused = impl_->shape.unused;
  for (const RowResult& r : impl_->results) {
    s.Add(r, impl_->options.verify);
  }
  return s;
}

// Rows are split into blocks of 256 and handed out through next. Two cores are used when there are
// at least 8 blocks, that is more than 1792 rows, and at least two cores. Rows already settled by
// Recompute or Settle are skipped, so their results stay. Only the first core reports progress,
// counting the rows of finished blocks. On a stop or cancel, the last count is reported and false
// is returned.
bool Document::ComputeAll(const ArchiveImage& archive, const ProgressFn& progress,
                          const std::atomic<bool>* cancel) {
  RowCore& core = impl_->CoreFor(archive);
  const std::size_t total = impl_->rows.size();
  // Rows are taken in blocks by whichever core is free, so a list born in one town is shared as
  // evenly as one born everywhere; the two cores share what they found of each place.
  constexpr std::size_t kBlock = 256;
  // For 1000 rows there are 4 blocks, the last holding 232 rows, and only one core is used.
  const std::size_t blocks = (total + kBlock - 1) / kBlock;
  std::vector<std::atomic<bool>> blockDone(blocks);
  std::atomic<std::size_t> next{0}, done{0};
  std::atomic<bool> stopped{false};
  // One block's rows; false when the list is to stop.
  const auto block = [&](RowCore& with, std::size_t b) {
    const std::size_t end = std::min(total, (b + 1) * kBlock);
    for (std::size_t i = b * kBlock; i < end; ++i) {
      if (stopped || (cancel && cancel->load(std::memory_order_relaxed))) {
        stopped = true;
        return false;
      }
      if (!impl_->results[i].settled) impl_->results[i] = with.Compute(impl_->rows[i]);
    }
    blockDone[b] = true;
    done += end - b * kBlock;
    return true;
  };
  const auto work = [&](RowCore& with, bool reports) {
    // fetch_add gives each block to exactly one worker.
    for (std::size_t b; (b = next.fetch_add(1)) < blocks;) {
      if (!block(with, b)) return;
      if (reports && progress) progress(done, total);
    }
  };
  // A failure on either core stops the other, and is thrown on once both have ended.
  const auto share = [&](RowCore& with, bool reports) {
    try {
      work(with, reports);
    } catch (...) {
      stopped = true;
      throw;
    }
    return true;
  };
  if (blocks >= 8 && Cores() >= 2) {
    // The twin is made once and kept with its core for later calls.
    if (!impl_->twin) impl_->twin = core.Twin();
    AtOnce([&] { return share(core, true); }, [&] { return share(*impl_->twin, false); });
  } else {
    work(core, true);
  }
  // Any block not finished while nothing stopped is computed here on the first core.
  for (std::size_t b = 0; b < blocks && !stopped; ++b) {
    if (!blockDone[b]) block(core, b);
  }
  if (stopped) {
    if (progress) progress(done, total);
    return false;
  }
  if (progress) progress(total, total);
  return true;
}

const RowResult& Document::Recompute(std::size_t index, const ArchiveImage& archive,
                                     const Row& edited) {
  // The edited fields replace the row's own, and the row becomes a person row with no fault.
  Row& row = impl_->rows.at(index);
  const Row before = row;
  row.fields = edited.fields;
  row.placeCode = edited.placeCode;
  row.blank = false;
  row.notPerson = false;
  row.fault.clear();
  // The edited values go back into the cells, so a saved list holds them. A field not edited
  // keeps its cell as it was: a date typed as a number stays a number, a formula a formula.
  std::vector<Cell>& cells = impl_->cells.at(index);
  const auto put = [&](int column, const std::string& was, const std::string& text) {
    // A negative column means the field has no column in the list, so nothing is written.
    if (column < 0 || was == text) return;
    const auto c = static_cast<std::size_t>(column);
    // A cell past the row's end is added, with any cells before it left empty.
    if (cells.size() <= c) cells.resize(c + 1);
    if (cells[c].text == text) return;
    cells[c] = {CellType::Text, text};
    // A workbook gets the text at sheet row headerRow + 1 + index.
    if (impl_->book) impl_->book->Put(impl_->headerRow + 1 + index, c, text);
  };
  for (std::size_t c = 0; c < kPersonFields; ++c) {
    put(impl_->shape.at[c], before.fields[c], row.fields[c]);
  }
  put(impl_->shape.at[kPlaceCode], before.placeCode, row.placeCode);
  RowResult& result = impl_->results.at(index);
  result = impl_->CoreFor(archive).Compute(row);
  // settled keeps ComputeAll from overwriting this result.
  result.settled = true;
  return result;
}

const RowResult& Document::Settle(std::size_t index, const ArchiveImage& archive,
                                  std::size_t candidate) {
  RowResult& result = impl_->results.at(index);
  // The candidate is copied first, because assigning result below replaces the vector it came
  // from.
  const Candidate chosen = result.candidates.at(candidate);
  result = impl_->CoreFor(archive).Finish(impl_->rows.at(index), chosen);
  result.settled = true;
  return result;
}

// Any kind can be written as CSV, but a workbook only as its own kind. An .xlsx list asked for as
// .ods therefore gets a failure text.
Written Document::Bytes(Kind as) const {
  if (as == Kind::Csv) return {impl_->CsvBytes(), {}};
  if (as == impl_->kind) return impl_->WorkbookBytes();
  return {{}, std::string("questa lista si pu\xC3\xB2 salvare come ") +
                  (impl_->kind == Kind::Xlsx ? ".xlsx" : ".ods") + " o come CSV"};
}

SaveOutcome Document::Save(const std::string& path, std::optional<Kind> as) const {
  SaveOutcome outcome;
  // Without an asked kind, the path's suffix decides, and CSV is used when the suffix is unknown.
  const Written written = Bytes(as ? *as : KindOf(path).value_or(Kind::Csv));
  if (!written.failure.empty()) {
    outcome.failure = written.failure;
    return outcome;
  }
  OutputFile out(path);
  FileStep step = out.Open();
  // Each step runs only when the one before it succeeded, and the first failure is described.
  if (step) step = out.Write(written.bytes);
  if (step) step = out.Commit();
  if (!step) {
    outcome.failure = Describe(*step.error);
    return outcome;
  }
  outcome.saved = true;
  return outcome;
}

}  // namespace zet::lists
