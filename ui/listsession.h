// One list as the list window sees it: the list core's rows in Qt text, and the few things the
// window does to them. Opening and computing run on a worker thread; everything else on the
// window's thread, never while a computation runs.
#pragma once
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "archive/archive.h"
#include "archive/watched_archive.h"
#include "lists/row.h"
#include "ui/frmrpl.h"

namespace zet::ui {

// The rows the window puts first and counts as to be settled.
constexpr bool NeedsAttention(lists::Outcome o) {
  return o == lists::Outcome::Avviso || o == lists::Outcome::Ambiguo ||
         o == lists::Outcome::NonTrovato || o == lists::Outcome::Errore;
}

// The person's fields, in the order the table shows them.
enum class Column : int {
  Surname,
  FirstName,
  BirthDate,
  Sex,
  Comune,
  Province,
  Code,
  Message,
  Count
};
constexpr int kPersonColumns = static_cast<int>(Column::Province) + 1;

// A list's header as the window shows it: its columns and the one read for each role.
struct ListHeader {
  QStringList names;  // the header row's cells, as written
  std::array<int, lists::kColumnCount> at{};  // each role's column, -1 when none is read
  QStringList unused;  // the named columns read for no role
  int line = 0;        // the header's row in the sheet or file, from 1
  QString sheet;       // the workbook's sheet read; empty for a CSV
  bool found() const { return !names.isEmpty(); }
};

// A place the core proposes for a row not found: the comune and province it fills, and the
// label the window lists it by.
struct PlaceSuggestion {
  QString name;
  QString province;  // empty for a state: the row's province stays as it is
  QString code;
  QString label;     // "REGGIO NELL'EMILIA (RE)"
};

// What the user said about how to read a list: the sheet (empty: the first holding a list) and
// the column headed `second` for each role `first` (an empty header: the role is not read).
struct ListReading {
  QString sheet;
  QList<QPair<lists::Column, QString>> columns;
};

class ListSession {
 public:
  virtual ~ListSession() = default;

  // Reads the list. Null with `refusal` set when it cannot be read or is refused as a whole;
  // `header` holds the header row found, refused or not (not found: empty). The list is
  // computed on the archive as it is now, whatever the file does meanwhile. Once `stop` is set
  // the reading ends soon, refused.
  static std::unique_ptr<ListSession> Open(WatchedArchive& archive, const QString& path,
                                           const ListReading& reading, QString& refusal,
                                           ListHeader& header,
                                           const std::atomic<bool>* stop = nullptr);
  // A workbook's sheets that hold a list (a workbook of one sheet: that sheet); empty for a CSV,
  // a file that cannot be read, or once `stop` is set.
  static QStringList SheetsWithList(const QString& path, const std::atomic<bool>* stop = nullptr);

  virtual int Rows() const = 0;
  // The row's number in its sheet or file, as the user's spreadsheet shows it.
  virtual int SheetRow(int row) const = 0;
  // The warnings about the list as a whole (such as no province column), each a clause.
  virtual QStringList Notices() const = 0;

  // Computes every row, counting them in `done`; returns early once `stop` is set, leaving the
  // rest Pending. Runs on the worker thread.
  virtual void Compute(std::atomic<int>& done, const std::atomic<bool>& stop) = 0;

  virtual lists::Outcome RowOutcome(int row) const = 0;
  virtual QString Text(int row, Column column) const = 0;
  // Places the core proposes for a row not found, nearest first.
  virtual QList<PlaceSuggestion> Suggestions(int row) const = 0;
  // An ambiguous row's places as the selection dialog lists them, with their periods; `first`:
  // the line to select first, the first place that existed on the birth date.
  virtual QList<RplLine> Candidates(int row, int& first) const = 0;

  // The row with some of its fields changed, computed again.
  struct Change {
    Column column;
    QString text;
  };
  virtual void Edit(int row, const std::vector<Change>& changes) = 0;
  // An ambiguous row settled on one of its candidates.
  virtual void Choose(int row, int candidate) = 0;

  // Writes the list with its codes to `path`, the same kind of file as the one read (CSV as
  // the command line writes it). Empty on success, else why it failed; the target is then as
  // it was.
  virtual QString Save(const QString& path) = 0;
};

}  // namespace zet::ui
