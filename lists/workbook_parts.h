// What the two kinds of workbook share: the zip package, their XML read as a stream by expat and
// written back as its own bytes with new cells spliced in, and cell values as a person reads them.
#pragma once
#include <zip.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lists/memory.h"
#include "lists/parallel.h"
#include "lists/workbook.h"

namespace zet::lists::parts {

// A spreadsheet's rows and columns: what lies past them is no cell.
constexpr std::uint64_t kSheetRows = 1'048'576;
constexpr std::uint64_t kSheetColumns = 16384;

// What the cells of one sheet take, counted as they are read, against CellBudget().
class Budget {
 public:
  // What a cell costs: itself, and its text where the text does not fit inside it.
  static std::size_t Of(const Cell& cell) {
    return sizeof(Cell) + (cell.text.size() > 15 ? cell.text.capacity() + 1 : 0);
  }
  // False once what was spent, bytes included, passes the budget.
  bool Spend(std::size_t bytes) {
    return spent_.fetch_add(bytes, std::memory_order_relaxed) + bytes <= limit_;
  }
  void Reset() { spent_ = 0; }
  // "il foglio X non sta nella memoria concessa a una lista (1024 MB): troppe celle o troppo
  // lunghe"
  std::string Refusal(std::string_view sheet) const;

 private:
  std::size_t limit_ = CellBudget();
  std::atomic<std::size_t> spent_{0};
};

// " (fogli: A, B)": the sheets a book has, for a message that names one it has not.
std::string SheetList(const std::vector<std::string>& names);

// Past this an entry is not read: its size would be a claim, not a sheet. Positions in an entry
// therefore fit 32 bits.
constexpr zip_uint64_t kLargestEntry = zip_uint64_t{1} << 31;

// The zip held in memory, its entries read.
class Zip {
 public:
  Zip() = default;
  Zip(const Zip&) = delete;
  Zip& operator=(const Zip&) = delete;
  ~Zip();
  // A package that names one entry twice is refused: readers differ on which of the two counts.
  bool Open(const std::string& bytes, std::string& failure);
  // An entry's bytes, whole and checked against its CRC, stored or deflated; nullopt when it is
  // missing or cannot be read, and then Damage() says which.
  std::optional<std::string> Read(const std::string& name) const;
  // Why the last entry that was there could not be read, naming it; empty when none failed.
  const std::string& Damage() const { return damage_; }

 private:
  std::optional<std::string> Damaged(const std::string& name, const char* why) const;

  zip_t* zip_ = nullptr;
  std::size_t size_ = 0;  // the package's bytes: no entry holds more than they can
  mutable std::string damage_;
};

// The original package with one entry's content replaced; every other entry copied as it was
// (order and compression kept: an OpenDocument's mimetype stays first and stored). Empty, with
// failure set, when it cannot be written.
std::string Replace(const std::string& original, const std::string& entry,
                    const std::string& content, std::string& failure);

// The share of a large content that goes first when it is deflated in two pieces at once: zlib
// deflates it, at half the speed at which libdeflate deflates the rest.
inline constexpr double kHeadShare = 0.3;

// A day from a count of days since 1970-01-01 (the civil calendar, proleptic Gregorian).
void CivilFromDays(long long z, int& y, int& m, int& d);
// gg/mm/aaaa
std::string DayText(int y, int m, int d);
// A date serial of a workbook as gg/mm/aaaa, in its 1900 or 1904 system; empty when it names no
// day a cell can show: not finite, past 31/12/9999, or the 0th of January and the 29th of
// February 1900 that the 1900 system counts and the calendar never had.
std::string SerialDayText(double serial, bool from1904);
// A number as a person would type it: 42, 3.5.
std::string NumberText(std::string_view raw);

void AppendNumber(std::string& out, std::size_t n);
// Text for XML: escaped, and without the control characters XML cannot hold. In an attribute,
// tabs and line ends too, which a reader would otherwise take as blanks.
void AppendEscaped(std::string& out, std::string_view text, bool attribute = false);

// A name without its namespace prefix: "x:row" is a row.
std::string_view LocalName(const char* name);
const char* Attribute(const char** attributes, std::string_view wanted);

// An XML part read as a stream by expat: the reader says what it does with each element and
// which text it wants. A part that declares entities, or an encoding other than UTF-8, is not
// read (new cells are written in UTF-8 among its bytes).
class StreamReader {
 public:
  virtual ~StreamReader() = default;
  bool Parse(std::string_view xml) { return Parse({xml}); }
  // The pieces read one after the other as one document.
  bool Parse(std::initializer_list<std::string_view> pieces);
  // The reading ends, not read, once stop is set: it is looked at every few hundred kilobytes.
  void StopWhen(StopFlag stop) { stop_ = stop; }
  // The last Parse ended because stop was set.
  bool stopped() const { return stopped_; }

 protected:
  virtual void OnStart(std::string_view name, const char** attributes) = 0;
  virtual void OnEnd(std::string_view name) = 0;

  // Text is taken only where a reader asks for it: elsewhere expat does not hand it over.
  void Into(std::string* target);
  void Refuse();
  // The reading ends here, read: the rest is not wanted.
  void Enough();
  // Where the current event's bytes begin, and how many they are (0 for the end of an element
  // written <x/>, which is no event of its own).
  std::size_t Here() const;
  std::size_t Length() const;

 private:
  static void Entity(void* self, const char*, int, const char*, int, const char*, const char*,
                     const char*, const char*);
  static void Declaration(void* self, const char*, const char* encoding, int);
  static void Start(void* self, const char* name, const char** attributes);
  static void End(void* self, const char* name);
  static void Text(void* self, const char* text, int length);

  void* parser_ = nullptr;
  std::uint64_t events_ = 0;  // elements begun and ended
  std::string* into_ = nullptr;
  bool refused_ = false;
  bool enough_ = false;
  StopFlag stop_ = nullptr;
  bool stopped_ = false;
};

// The cells to put, with their texts side by side in one string: no allocation per cell.
class Puts {
 public:
  struct Pending {
    std::size_t row, column;
    std::size_t at, size;  // the text in texts_
  };
  // rows: about how many rows will have cells put, so that room is made once.
  void Add(std::size_t row, std::size_t column, std::string_view text, std::size_t rows);
  // In sheet order, the last of each cell only.
  const std::vector<Pending>& Sorted() const;
  std::string_view Text(const Pending& put) const {
    return std::string_view(texts_).substr(put.at, put.size);
  }
  std::size_t TextSize() const { return texts_.size(); }

 private:
  mutable std::vector<Pending> puts_;
  std::string texts_;
  mutable bool sorted_ = true;
};

// A part's bytes copied out with the new text between them, in one pass from the front.
class Splice {
 public:
  Splice(std::string_view xml, std::string& out) : xml_(xml), out_(out) {}
  // The bytes up to pos, from where the last copy ended. A position behind it would write the
  // part out of order: the splice is then marked broken, and nothing of it is saved.
  void CopyTo(std::size_t pos);
  // Go on from pos, leaving out what stands before it.
  void Skip(std::size_t pos);
  bool broken() const { return broken_; }

 private:
  std::string_view xml_;
  std::string& out_;
  std::size_t at_ = 0;
  bool broken_ = false;
};

}  // namespace zet::lists::parts
