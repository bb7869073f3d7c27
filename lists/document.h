// A list of people as a document: a CSV file or the sheet of a workbook read into rows, each row
// computed through calc/, settled one by one, and the same file written back. What the list
// window holds; `zet-cf lotto` streams CSV through the same row core (lists/stream.h) instead.
//
// Text: every string here is UTF-8. A Windows-1252 CSV is turned into UTF-8 when read and back
// into Windows-1252 when written; the engine's Windows-1252 is reached only inside lists/.
#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archive/archive.h"
#include "lists/header.h"
#include "lists/parallel.h"
#include "lists/row.h"
#include "lists/workbook.h"

namespace zet::lists {

enum class Kind { Csv, Xlsx, Ods };
// By the name's extension, case ignored; nullopt for any other.
std::optional<Kind> KindOf(std::string_view path);
// Why a list named so is not read at all (a flat OpenDocument, .fods, is no CSV); empty otherwise.
std::string RefusedByName(std::string_view path);

struct OpenOptions {
  // A workbook's sheet by name; empty: the first that holds a list.
  std::string sheet;
  bool monthFirst = false;  // a text date column written month-first is accepted as such
  bool verify = false;      // the code column is checked, not filled
  // The user's word on which column is which, over what the header's words say.
  std::vector<ColumnChoice> columns = {};
  // Set from another thread, the reading ends soon after, refused as stopped.
  StopFlag stop = nullptr;
};

// The columns found in the header line.
struct Header {
  std::vector<std::string> names;  // as written
  ColumnMap at{};                  // each role's column, -1 when missing
  std::vector<std::size_t> unused;  // named columns read for no role
  std::uint64_t line = 0;           // the header's row in the file or sheet, from 1
  std::string sheet;                // a workbook's sheet read
};

struct Summary {
  std::uint64_t rows = 0;  // every row below the header, blank ones included
  std::uint64_t ok = 0, errore = 0, ambiguo = 0, nonTrovato = 0, avviso = 0, blank = 0;
  std::uint64_t notPerson = 0;  // totals and the like: kept, not computed
  std::vector<std::string> unused;  // the named columns read for no role
  std::uint64_t pending = 0;    // not computed yet
  std::uint64_t differing = 0;  // with verify: rows whose code does not coincide
  // 0 when every row of a person is ok (with verify: and its code coincides), else 1.
  int Status() const;
  // One more row counted by its outcome.
  void Add(const RowResult& row, bool verify);
};
// "147 righe: 140 ok, 2 errore, 1 ambiguo, 2 non_trovato, 2 vuote, 1 di totale; colonne
// non usate: Matricola, Note".
std::string SummaryLine(const Summary& summary);

class Document;

// The sheets of a workbook (its bytes) on which a list's header is found, in order; for a
// window that asks which one to read when there are several.
std::vector<std::string> SheetsWithList(const std::string& bytes, bool ods,
                                        const std::vector<ColumnChoice>& choices = {},
                                        StopFlag stop = nullptr);

struct OpenOutcome {
  std::unique_ptr<Document> document;  // null when refused
  std::string refusal;                 // why, one line: every missing column named at once
  bool monthFirstFound = false;        // refused for month-first dates: OpenOptions::monthFirst
  // Refused for a column that could be two roles, or a role with two columns: the user says
  // which is which (OpenOptions::columns).
  bool columnsUnclear = false;
  // The header row found, also when refused past it: what a choice of columns is made on. No
  // header found: the row that came nearest, when it has a few columns recognised.
  std::optional<Header> header;
  // A workbook's list found on a sheet other than the first: its name, to be said.
  std::string laterSheet;
  bool stopped = false;  // OpenOptions::stop was set: refused part-way, nothing wrong with it
};

struct SaveOutcome {
  bool saved = false;
  std::string failure;  // why not; the target is left as it was
};

// rows done, rows in all; called every few hundred rows and at the end.
using ProgressFn = std::function<void(std::size_t done, std::size_t total)>;

class Document {
 public:
  // Reads the whole file (a workbook stays in memory as read, to be written back).
  static OpenOutcome Open(const std::string& path, const OpenOptions& options = {});
  // The same from bytes already read; name gives the kind and appears in messages.
  static OpenOutcome FromBytes(std::string bytes, std::string_view name,
                               const OpenOptions& options = {});
  ~Document();
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  Kind kind() const;
  const Header& header() const;
  // Warnings on the list as a whole: no province column, the date order found.
  const std::vector<std::string>& warnings() const;

  std::size_t size() const;
  const Row& row(std::size_t index) const;
  const RowResult& result(std::size_t index) const;
  Summary summary() const;

  // Every row not yet settled, in order. False when cancel was set: the rows done keep their
  // results, the others stay pending.
  bool ComputeAll(const ArchiveImage& archive, const ProgressFn& progress = {},
                  const std::atomic<bool>* cancel = nullptr);
  // One row again with its fields edited (surname..province, the place code); marked settled.
  const RowResult& Recompute(std::size_t index, const ArchiveImage& archive, const Row& edited);
  // An ambiguous row finished with one of its candidates; marked settled.
  const RowResult& Settle(std::size_t index, const ArchiveImage& archive, std::size_t candidate);

  // Written atomically (a temporary file beside path, renamed when complete). A workbook to a
  // workbook of its own kind keeps every other sheet, cell, style and formula; the code, esito
  // and messaggio columns go after the last used one, or an empty code column is filled in
  // place. Any kind to CSV writes the CSV `zet-cf lotto` writes (a CSV in its own encoding
  // and separator; a workbook as UTF-8 with ","). nullopt: the kind of path's extension.
  SaveOutcome Save(const std::string& path, std::optional<Kind> as = std::nullopt) const;
  // What Save writes, as bytes, or why it cannot be written (a workbook as another kind).
  Written Bytes(Kind as) const;

  struct Impl;

 private:
  explicit Document(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace zet::lists
