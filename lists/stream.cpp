#include "lists/stream.h"

#include <algorithm>
#include <deque>
#include <optional>

#include "engine/text1252.h"
#include "engine/date_forms.h"
#include "lists/header.h"
#include "lists/table.h"

namespace zet::lists {
namespace {

// Rows wait while the date order or the encoding is unknown; past this many bytes of memory the
// encoding is taken as UTF-8, past the larger bound the order as day-first.
constexpr std::size_t kEncodingWait = 1 << 20;
constexpr std::size_t kOrderWait = 16 << 20;

// What a text holds in memory beside itself: nothing while it fits inside.
std::size_t Heap(const std::string& s) { return s.capacity() > 15 ? s.capacity() + 1 : 0; }

bool Ascii(const std::vector<std::string>& fields) {
  for (const std::string& f : fields) {
    for (const char c : f) {
      if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
  }
  return true;
}

class Stream {
 public:
  Stream(const ArchiveImage& archive, ReadFn read, WriteFn write, const StreamOptions& options)
      : archive_(archive), reader_(std::move(read)), write_(std::move(write)), options_(options) {}

  StreamOutcome Run() {
    std::vector<std::string> header;
    if (!FindHeader(header) || !TakeShape(header)) return Finish();
    ReadRows();
    if (!out_.refusal.empty()) return Finish();
    return Close();
  }

 private:
  // The header among the first rows; the rows above it (titles, notes) kept to go back as they
  // came. False, with the refusal set, when there is none.
  bool FindHeader(std::vector<std::string>& header) {
    if (const HeaderRead read = reader_.ReadHeader(header); read != HeaderRead::Read) {
      out_.refusal = RefusalOf(read);
      return false;
    }
    std::optional<HeaderMatch> best;  // the row that came nearest, for the refusal
    int bestFound = -1;
    std::size_t aboveBytes = 0;
    for (std::size_t seen = 0;;) {
      for (const std::string& name : header) {
        if (name.find('\0') != std::string::npos) {
          out_.refusal = kNullBytes;
          return false;
        }
      }
      if (!Blank(header)) {
        ++seen;
        HeaderMatch match = MatchHeader(header, options_.columns);
        if (match.Header()) return true;
        const int found = static_cast<int>(std::count_if(
            match.at.begin(), match.at.end(), [](int at) { return at >= 0; }));
        if (found > bestFound) {
          bestFound = found;
          best = std::move(match);
        }
      }
      above_.push_back({header, reader_.emptyLine()});
      // Blank rows do not count among the first rows: the memory they take does, as the
      // waiting rows' does.
      aboveBytes += Held(above_.back().fields);
      if (aboveBytes > kOrderWait) {
        out_.refusal = "le righe sopra l'intestazione superano 16 MB: non \xC3\xA8 una lista";
        return false;
      }
      if (!encodingKnown_ && !Ascii(header)) Decide(header);
      if (seen >= kHeaderSearchRows || !reader_.ReadRecord(header)) {
        out_.refusal = best ? MissingLine(*best) : std::string(RefusalOf(HeaderRead::Empty));
        return false;
      }
    }
  }

  // The columns the header names, and what they say of the rows to come. False, with the
  // refusal set, when they do not make a list.
  bool TakeShape(const std::vector<std::string>& header) {
    shape_ = ShapeOf(header, options_.verify, options_.columns);
    if (!shape_.refusal.empty()) {
      out_.refusal = shape_.refusal;
      out_.columnsUnclear = shape_.columnsUnclear;
      return false;
    }
    if (shape_.at[kCode] >= 0 && !options_.verify) shape_.fillInPlace = true;
    if (options_.monthFirst) {
      order_ = DateOrder::MonthFirst;
      orderKnown_ = true;
      shape_.warnings.push_back("date della colonna " +
                                header[static_cast<std::size_t>(shape_.at[kBirthDate])] +
                                " lette come mese/giorno/anno");
    }
    header_ = header;
    dateColumn_ = header[static_cast<std::size_t>(shape_.at[kBirthDate])];
    if (!encodingKnown_ && !Ascii(header)) Decide(header);
    out_.summary.unused = shape_.unused;
    return true;
  }

  // Every row computed and written, or kept waiting while the order or the encoding is unknown.
  // Ends early, with the refusal set, on a list that already has its codes.
  void ReadRows() {
    std::vector<std::string> fields;
    Row row;
    std::uint64_t line = reader_.linesDone() + 1;
    while (reader_.ReadRecord(fields)) {
      if (out_.summary.rows % 4096 == 0 && StopAsked(options_.stop)) {
        out_.refusal = "lettura interrotta";
        out_.stopped = true;
        return;
      }
      RowOf(fields, shape_, line, row);
      if (row.fault.empty() && !row.notPerson && reader_.unclosedQuote()) {
        row.fault = "virgolette non chiuse: la riga arriva alla fine del file";
      }
      const bool emptyLine = reader_.emptyLine();
      if (!row.blank && !row.notPerson && shape_.fillInPlace && !row.code.empty()) {
        out_.refusal =
            "la lista ha gi\xC3\xA0 la colonna codice fiscale, con dei codici: per controllarli "
            "usare --verifica";
        return;
      }
      if (!row.blank && !row.notPerson) Hint(row.fields[kBirthDate], line);
      line = reader_.linesDone() + 1;
      if (!encodingKnown_ && !Ascii(fields)) Decide(fields);
      if (!core_) core_ = std::make_unique<RowCore>(archive_, RowOptions{order_, options_.verify});
      RowResult result = core_->Compute(row);
      Count(result);
      if (Waiting()) {
        waiting_.push_back({fields, std::move(result), emptyLine});
        waitingBytes_ += Held(waiting_.back());
        if (!encodingKnown_ && waitingBytes_ > kEncodingWait) encodingKnown_ = true;
        if (!orderKnown_ && waitingBytes_ > kOrderWait && monthFirst_ == 0) orderKnown_ = true;
        if (!Waiting()) Release();
      } else {
        Release();
        Write(fields, result, emptyLine);
      }
      ++out_.summary.rows;
      if (options_.progress && out_.summary.rows % 4096 == 0) {
        options_.progress(out_.summary.rows, reader_.bytesRead());
      }
    }
  }

  // The end of the list: the date order decided, the rows still waiting written.
  StreamOutcome Close() {
    out_.lines = reader_.linesDone();
    if (dayFirst_ && monthFirst_ > 0) {
      out_.refusal = MixedDatesLine(dateColumn_, dayFirst_->first, dayFirst_->second,
                                    firstMonth_.first, firstMonth_.second);
      return Finish();
    }
    if (!orderKnown_ && monthFirst_ > 0) {
      out_.refusal = "la colonna " + dateColumn_ +
                     " ha le date nell'ordine mese/giorno/anno (come 04/25/1980), non "
                     "giorno/mese/anno";
      out_.monthFirstFound = true;
      return Finish();
    }
    orderKnown_ = encodingKnown_ = true;
    Release();
    if (!writer_) Start();
    writer_->Flush();
    if (options_.progress) options_.progress(out_.summary.rows, reader_.bytesRead());
    return Finish();
  }

  struct Waiting {
    std::vector<std::string> fields;
    RowResult result;
    bool emptyLine = false;
  };
  struct Above {
    std::vector<std::string> fields;
    bool emptyLine = false;
  };

  static bool Blank(const std::vector<std::string>& fields) {
    return std::all_of(fields.begin(), fields.end(),
                       [](const std::string& f) { return TrimBlanks(f).empty(); });
  }

  bool Waiting() const { return !orderKnown_ || !encodingKnown_; }

  // All a row's fields hold, the vector and its strings.
  static std::size_t Held(const std::vector<std::string>& fields) {
    std::size_t bytes = sizeof(Above) + fields.capacity() * sizeof(std::string);
    for (const std::string& f : fields) bytes += Heap(f);
    return bytes;
  }

  // All a waiting row holds, its own strings and vectors counted.
  static std::size_t Held(const struct Waiting& w) {
    std::size_t bytes = sizeof w + w.fields.capacity() * sizeof(std::string) + Heap(w.result.code) +
                        Heap(w.result.message) + Heap(w.result.verdict) +
                        w.result.candidates.capacity() * sizeof(Candidate) +
                        w.result.suggestions.capacity() * sizeof(Suggestion);
    for (const std::string& f : w.fields) bytes += Heap(f);
    for (const Suggestion& s : w.result.suggestions)
      bytes += Heap(s.name) + Heap(s.province) + Heap(s.code) + Heap(s.label);
    for (const Candidate& c : w.result.candidates) bytes += Heap(c.line) + Heap(c.place);
    return bytes;
  }

  StreamOutcome Finish() {
    out_.warnings = shape_.warnings;
    out_.lines = reader_.linesDone();
    return std::move(out_);
  }

  // Every row's date is looked at: a column holding both orders is refused at the end.
  void Hint(std::string_view date, std::uint64_t line) {
    switch (HintOf(date)) {
      case OrderHint::DayFirstOnly:
        orderKnown_ = true;
        if (!dayFirst_) dayFirst_.emplace(line, std::string(date));
        break;
      case OrderHint::MonthFirstOnly:
        if (monthFirst_++ == 0) firstMonth_ = {line, std::string(date)};
        break;
      case OrderHint::Both:
      case OrderHint::Neither: break;
    }
  }

  void Decide(const std::vector<std::string>& fields) {
    encodingKnown_ = true;
    for (const std::string& f : fields) {
      if (!IsUtf8(f)) {
        cp1252_ = true;
        return;
      }
    }
  }

  void Count(const RowResult& r) { out_.summary.Add(r, options_.verify); }

  void Put(std::string_view text) {
    if (cp1252_) {
      writer_->Field(IsUtf8(text) ? Utf8ToCp1252(text) : std::string(text));
    } else {
      writer_->Field(text);
    }
  }

  void Start() {
    writer_ = std::make_unique<CsvWriter>(write_, reader_.separator(), reader_.lineEnd());
    if (reader_.hadBom()) writer_->Raw("\xEF\xBB\xBF");
    for (const Above& a : above_) {
      if (!a.emptyLine) {
        for (const std::string& f : a.fields) writer_->Field(f);
      }
      writer_->EndRecord();
    }
    above_.clear();
    for (const std::string& name : header_) writer_->Field(name);
    for (const std::string& name : AddedNames(shape_, options_.verify)) Put(name);
    writer_->EndRecord();
  }

  void Write(const std::vector<std::string>& fields, const RowResult& r, bool emptyLine) {
    if (!writer_) Start();
    // An empty line stays empty.
    if (emptyLine && r.outcome == Outcome::Vuota) {
      writer_->EndRecord();
      return;
    }
    const std::size_t width = shape_.width;
    for (std::size_t i = 0; i < width; ++i) {
      if (shape_.fillInPlace && static_cast<int>(i) == shape_.at[kCode]) {
        writer_->Field(r.code);
      } else {
        writer_->Field(i < fields.size() ? std::string_view(fields[i]) : std::string_view());
      }
    }
    if (options_.verify || !shape_.fillInPlace) writer_->Field(r.code);
    writer_->Field(OutcomeWord(r.outcome));
    Put(r.message);
    if (options_.verify) Put(r.verdict);
    for (std::size_t i = width; i < fields.size(); ++i) writer_->Field(fields[i]);
    writer_->EndRecord();
  }

  void Release() {
    // Rows computed before the order showed were computed day-first, which is what it is.
    for (const struct Waiting& w : waiting_) Write(w.fields, w.result, w.emptyLine);
    waiting_.clear();
    waitingBytes_ = 0;
  }

  const ArchiveImage& archive_;
  CsvReader reader_;
  WriteFn write_;
  StreamOptions options_;
  Shape shape_;
  std::vector<std::string> header_;
  std::string dateColumn_;
  std::unique_ptr<RowCore> core_;
  std::unique_ptr<CsvWriter> writer_;
  std::deque<struct Waiting> waiting_;
  std::size_t waitingBytes_ = 0;
  DateOrder order_ = DateOrder::DayFirst;
  bool orderKnown_ = false;
  bool encodingKnown_ = false;
  bool cp1252_ = false;
  std::size_t monthFirst_ = 0;
  std::optional<std::pair<std::uint64_t, std::string>> dayFirst_;  // the first day-first date
  std::pair<std::uint64_t, std::string> firstMonth_;               // the first month-first one
  std::vector<Above> above_;
  StreamOutcome out_;
};

}  // namespace

StreamOutcome StreamList(const ArchiveImage& archive, ReadFn read, WriteFn write,
                         const StreamOptions& options) {
  return Stream(archive, std::move(read), std::move(write), options).Run();
}

}  // namespace zet::lists
