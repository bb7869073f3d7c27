#include "lists/workbook.h"

#include <expat.h>
#include <libdeflate.h>
#include <strings.h>
#include <zip.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <pugixml.hpp>

#include "lists/memory.h"

namespace zet::lists {
namespace {

// Whitespace inside cells is the user's: kept as read, and the declaration kept for writing.
constexpr unsigned kParse = pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata;

// Past this an entry is not read: its size would be a claim, not a sheet.
constexpr zip_uint64_t kLargestEntry = zip_uint64_t{1} << 31;

// The zip held in memory: its entries read and, on Save, some replaced.
class Zip {
 public:
  ~Zip() {
    if (zip_) zip_discard(zip_);
  }
  bool Open(const std::string& bytes, std::string& failure) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (source) zip_ = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (!zip_) {
      if (source) zip_source_free(source);
      failure = "non \xC3\xA8 una cartella di lavoro leggibile (" +
                std::string(zip_error_strerror(&error)) + ")";
    }
    zip_error_fini(&error);
    return zip_ != nullptr;
  }
  // An entry's bytes, whole and checked against its CRC. Deflated entries are inflated by
  // libdeflate from their raw bytes: a large sheet's XML is read several times faster so.
  std::optional<std::string> Read(const std::string& name) const {
    const zip_int64_t index = zip_name_locate(zip_, name.c_str(), 0);
    if (index < 0) return std::nullopt;
    const auto at = static_cast<zip_uint64_t>(index);
    zip_stat_t st;
    if (zip_stat_index(zip_, at, 0, &st) != 0 || (st.valid & ZIP_STAT_SIZE) == 0 ||
        st.size > kLargestEntry) {
      return std::nullopt;
    }
    const bool raw = (st.valid & ZIP_STAT_COMP_METHOD) && (st.valid & ZIP_STAT_COMP_SIZE) &&
                     (st.valid & ZIP_STAT_CRC) && st.comp_method == ZIP_CM_DEFLATE &&
                     st.comp_size <= kLargestEntry && !(st.valid & ZIP_STAT_ENCRYPTION_METHOD &&
                                                        st.encryption_method != ZIP_EM_NONE);
    zip_file_t* file = zip_fopen_index(zip_, at, raw ? ZIP_FL_COMPRESSED : 0);
    if (!file) return std::nullopt;
    std::string data = LargeString(static_cast<std::size_t>(raw ? st.comp_size : st.size));
    const zip_int64_t got = zip_fread(file, data.data(), data.size());
    zip_fclose(file);
    if (got < 0 || static_cast<std::size_t>(got) != data.size()) return std::nullopt;
    if (!raw) return data;
    std::string plain = LargeString(static_cast<std::size_t>(st.size));
    libdeflate_decompressor* inflater = libdeflate_alloc_decompressor();
    if (!inflater) return std::nullopt;
    const libdeflate_result result = libdeflate_deflate_decompress(
        inflater, data.data(), data.size(), plain.data(), plain.size(), nullptr);
    libdeflate_free_decompressor(inflater);
    if (result != LIBDEFLATE_SUCCESS ||
        libdeflate_crc32(0, plain.data(), plain.size()) != st.crc) {
      return std::nullopt;
    }
    return plain;
  }

 private:
  zip_t* zip_ = nullptr;
};

// An entry's content deflated beforehand by libdeflate, offered to libzip as already
// compressed: libzip copies it as it copies the entries left alone. Several times faster than
// libzip's own deflate on a large sheet, and the entry keeps its place in the package.
struct Deflated {
  std::unique_ptr<char[]> bytes;
  std::size_t size = 0;     // compressed
  std::size_t plain = 0;    // the content's size
  std::uint32_t crc = 0;
  std::size_t read = 0;     // where the next read begins
  zip_error_t error{};

  static zip_int64_t Source(void* self, void* data, zip_uint64_t length, zip_source_cmd_t command) {
    auto* d = static_cast<Deflated*>(self);
    switch (command) {
      case ZIP_SOURCE_OPEN: d->read = 0; return 0;
      case ZIP_SOURCE_READ: {
        const std::size_t n = std::min<std::size_t>(length, d->size - d->read);
        std::memcpy(data, d->bytes.get() + d->read, n);
        d->read += n;
        return static_cast<zip_int64_t>(n);
      }
      case ZIP_SOURCE_CLOSE: return 0;
      case ZIP_SOURCE_STAT: {
        auto* st = static_cast<zip_stat_t*>(data);
        zip_stat_init(st);
        st->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC;
        st->size = d->plain;
        st->comp_size = d->size;
        st->comp_method = ZIP_CM_DEFLATE;
        st->crc = d->crc;
        return sizeof(zip_stat_t);
      }
      case ZIP_SOURCE_ERROR: return zip_error_to_data(&d->error, data, length);
      case ZIP_SOURCE_FREE: delete d; return 0;
      case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                              ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE,
                                              -1);
      default:
        zip_error_set(&d->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
  }
};

// The content deflated at the fastest level: a sheet's XML compresses well at any level, and a
// list is written while someone waits for it.
std::unique_ptr<Deflated> Deflate(const std::string& content) {
  libdeflate_compressor* deflater = libdeflate_alloc_compressor(1);
  if (!deflater) return nullptr;
  auto out = std::make_unique<Deflated>();
  const std::size_t bound = libdeflate_deflate_compress_bound(deflater, content.size());
  out->bytes.reset(new (std::nothrow) char[bound]);
  if (out->bytes) {
    AdviseHuge(out->bytes.get(), bound);
    out->size = libdeflate_deflate_compress(deflater, content.data(), content.size(),
                                            out->bytes.get(), bound);
  }
  libdeflate_free_compressor(deflater);
  if (!out->bytes || out->size == 0) return nullptr;
  out->plain = content.size();
  out->crc = libdeflate_crc32(0, content.data(), content.size());
  return out;
}

// The original bytes with one entry's content replaced; every other entry copied as it was
// (order and compression kept: an OpenDocument's mimetype stays first and stored).
std::string Replace(const std::string& original, const std::string& entry,
                    const std::string& content, std::string& failure) {
  std::string out;
  std::unique_ptr<Deflated> deflated = Deflate(content);
  // The source is written to by zip_close and frees the buffer it was given as it does: its
  // own copy, not the workbook's bytes.
  void* copy = deflated ? std::malloc(original.size()) : nullptr;
  if (!copy) {
    failure = "memoria insufficiente";
    return out;
  }
  AdviseHuge(copy, original.size());
  std::memcpy(copy, original.data(), original.size());
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(copy, original.size(), 1, &error);
  if (!source) std::free(copy);
  zip_t* zip = source ? zip_open_from_source(source, 0, &error) : nullptr;
  if (!zip) {
    if (source) zip_source_free(source);
    failure = "cartella di lavoro non riscrivibile: " + std::string(zip_error_strerror(&error));
    zip_error_fini(&error);
    return out;
  }
  zip_error_fini(&error);
  zip_source_keep(source);
  const zip_int64_t index = zip_name_locate(zip, entry.c_str(), 0);
  zip_source_t* replacement =
      index >= 0 ? zip_source_function(zip, &Deflated::Source, deflated.get()) : nullptr;
  if (replacement) deflated.release();  // the source frees it
  if (!replacement ||
      zip_file_replace(zip, static_cast<zip_uint64_t>(index), replacement, 0) != 0) {
    if (replacement) zip_source_free(replacement);
    failure = "cartella di lavoro non riscrivibile: " + std::string(zip_strerror(zip));
    zip_discard(zip);
    zip_source_free(source);
    return out;
  }
  if (zip_close(zip) != 0) {
    failure = "cartella di lavoro non riscrivibile: " + std::string(zip_strerror(zip));
    zip_discard(zip);
    zip_source_free(source);
    return out;
  }
  zip_stat_t st;
  if (zip_source_stat(source, &st) == 0 && zip_source_open(source) == 0) {
    out = LargeString(static_cast<std::size_t>(st.size));
    const zip_int64_t got = zip_source_read(source, out.data(), out.size());
    zip_source_close(source);
    if (got < 0 || static_cast<std::size_t>(got) != out.size()) out.clear();
  }
  zip_source_free(source);
  if (out.empty()) failure = "cartella di lavoro non riscrivibile";
  return out;
}

// expected: about how large the text will be, so that it is written into room made once.
std::string XmlText(const pugi::xml_document& doc, std::size_t expected) {
  struct Sink : pugi::xml_writer {
    std::string text;
    void write(const void* data, size_t size) override {
      text.append(static_cast<const char*>(data), size);
    }
  } sink;
  ReserveLarge(sink.text, expected);
  doc.save(sink, "", pugi::format_raw, pugi::encoding_utf8);
  return sink.text;
}

// A day from a count of days since 1970-01-01 (the civil calendar, proleptic Gregorian).
void CivilFromDays(long long z, int& y, int& m, int& d) {
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const long long doe = z - era * 146097;
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long long mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0));
}

std::string DayText(int y, int m, int d) {
  // A date cell on every row: the usual dates written digit by digit.
  if (y >= 0 && y <= 9999 && m >= 1 && m <= 12 && d >= 1 && d <= 31) {
    const auto digit = [](int n) { return static_cast<char>('0' + n % 10); };
    return {digit(d / 10), digit(d), '/', digit(m / 10), digit(m), '/',
            digit(y / 1000), digit(y / 100), digit(y / 10), digit(y)};
  }
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%02d/%02d/%04d", d, m, y);
  return buffer;
}

// A number as a person would type it: 42, 3.5.
std::string NumberText(std::string_view raw) {
  char* end = nullptr;
  const std::string s(raw);
  const double v = std::strtod(s.c_str(), &end);
  if (end == s.c_str() || !std::isfinite(v)) return s;
  if (v == std::floor(v) && std::fabs(v) < 1e15) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.0f", v);
    return buffer;
  }
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.15g", v);
  return buffer;
}

// ---------------------------------------------------------------- Office Open XML (.xlsx)

// "C12" → column 2 (from 0); the letters only.
std::optional<std::size_t> ColumnOf(std::string_view ref) {
  std::size_t column = 0, letters = 0;
  for (const char c : ref) {
    if (c < 'A' || c > 'Z') break;
    column = column * 26 + static_cast<std::size_t>(c - 'A' + 1);
    ++letters;
  }
  if (letters == 0 || letters > 3) return std::nullopt;
  return column - 1;
}

// Column 2 (from 0) as "C", appended; new cells and the dimension are written with it.
void AppendColumnName(std::string& out, std::size_t column) {
  char letters[8];
  char* at = std::end(letters);
  for (std::size_t c = column + 1; c > 0; c = (c - 1) / 26) {
    *--at = static_cast<char>('A' + (c - 1) % 26);
  }
  out.append(at, std::end(letters));
}

void AppendNumber(std::string& out, std::size_t n) {
  char digits[24];
  const std::to_chars_result r = std::to_chars(std::begin(digits), std::end(digits), n);
  out.append(std::begin(digits), r.ptr);
}

// Whether a number format shows a date: the built-in date formats, or a code with day, month
// or year letters outside quotes and brackets.
bool DateFormat(int id, std::string_view code) {
  if ((id >= 14 && id <= 17) || id == 22) return true;
  if (code.empty()) return false;
  bool quoted = false, bracket = false, dateLetter = false;
  for (const char c : code) {
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '[') bracket = true;
    if (c == ']') bracket = false;
    if (bracket) continue;
    if (c == 'd' || c == 'D' || c == 'y' || c == 'Y') dateLetter = true;
  }
  return dateLetter;
}

// The sheet's XML is read as a stream (expat) and written back as the same bytes with the new
// cells spliced in: a sheet of a hundred thousand rows is never held as a tree.
class SheetReader;

// A name without its namespace prefix: "x:row" is a row.
std::string_view LocalName(const char* name) {
  const std::string_view n(name);
  const std::size_t colon = n.rfind(':');
  return colon == std::string_view::npos ? n : n.substr(colon + 1);
}

const char* Attribute(const char** attributes, std::string_view wanted) {
  for (const char** a = attributes; *a; a += 2) {
    if (LocalName(a[0]) == wanted) return a[1];
  }
  return nullptr;
}

constexpr std::uint32_t kNoStyle = UINT32_MAX;

// Text for XML: escaped, and without the control characters XML cannot hold.
void AppendEscaped(std::string& out, std::string_view text) {
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\r': out += "&#13;"; break;
      default:
        if (static_cast<unsigned char>(c) >= 0x20 || c == '\t' || c == '\n') out += c;
    }
  }
}

// An XML part read as a stream by expat: the reader says what it does with each element and
// which text it wants. A part that declares entities, or an encoding other than UTF-8, is not
// read (new cells are written in UTF-8 among its bytes).
class StreamReader {
 public:
  virtual ~StreamReader() = default;

  bool Parse(std::string_view xml) {
    XML_Parser parser = XML_ParserCreate(nullptr);
    if (!parser) return false;
    parser_ = parser;
    XML_SetUserData(parser, this);
    XML_SetElementHandler(parser, &StreamReader::Start, &StreamReader::End);
    XML_SetEntityDeclHandler(parser, &StreamReader::Entity);
    XML_SetXmlDeclHandler(parser, &StreamReader::Declaration);
    bool ok = true;
    // Expat copies what it is given into a buffer of its own: small pieces stay in the cache.
    constexpr std::size_t kChunk = 1 << 18;
    for (std::size_t at = 0; ok && at < xml.size(); at += kChunk) {
      const std::size_t n = std::min(kChunk, xml.size() - at);
      ok = XML_Parse(parser, xml.data() + at, static_cast<int>(n), 0) == XML_STATUS_OK;
    }
    ok = ok && XML_Parse(parser, nullptr, 0, 1) == XML_STATUS_OK && !refused_;
    XML_ParserFree(parser);
    parser_ = nullptr;
    return ok;
  }

 protected:
  virtual void OnStart(std::string_view name, const char** attributes) = 0;
  virtual void OnEnd(std::string_view name) = 0;

  // Text is taken only where a reader asks for it: elsewhere expat does not hand it over.
  void Into(std::string* target) {
    if (target == into_) return;
    into_ = target;
    XML_SetCharacterDataHandler(parser_, target ? &StreamReader::Text : nullptr);
  }

  void Refuse() {
    refused_ = true;
    XML_StopParser(parser_, XML_FALSE);
  }

  std::size_t Here() const { return static_cast<std::size_t>(XML_GetCurrentByteIndex(parser_)); }
  std::size_t Length() const { return static_cast<std::size_t>(XML_GetCurrentByteCount(parser_)); }

 private:
  static void Entity(void* self, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                     const XML_Char*, const XML_Char*, const XML_Char*) {
    static_cast<StreamReader*>(self)->Refuse();
  }
  static void Declaration(void* self, const XML_Char*, const XML_Char* encoding, int) {
    if (encoding && strcasecmp(encoding, "UTF-8") != 0) static_cast<StreamReader*>(self)->Refuse();
  }
  static void Start(void* self, const XML_Char* name, const XML_Char** attributes) {
    static_cast<StreamReader*>(self)->OnStart(LocalName(name), attributes);
  }
  static void End(void* self, const XML_Char* name) {
    static_cast<StreamReader*>(self)->OnEnd(LocalName(name));
  }
  static void Text(void* self, const XML_Char* text, int length) {
    auto* reader = static_cast<StreamReader*>(self);
    if (reader->into_) reader->into_->append(text, static_cast<std::size_t>(length));
  }

  XML_Parser parser_ = nullptr;
  std::string* into_ = nullptr;
  bool refused_ = false;
};

// The shared strings of an .xlsx, in order: each <si> as plain <t> or rich runs <r><t>;
// phonetic runs (rPh) are no part of the text.
class SharedStringsReader : public StreamReader {
 public:
  explicit SharedStringsReader(std::vector<std::string>& out) : out_(out) {}

 private:
  void OnStart(std::string_view name, const char**) override {
    ++depth_;
    if (depth_ == 2 && name == "si") {
      out_.emplace_back();
    } else if (depth_ == 3 && name == "r") {
      inRun_ = true;
    } else if (name == "t" && !out_.empty() && (depth_ == 3 || (depth_ == 4 && inRun_))) {
      Into(&out_.back());
    }
  }
  void OnEnd(std::string_view name) override {
    const int depth = depth_--;
    if (name == "t") Into(nullptr);
    if (depth == 3 && name == "r") inRun_ = false;
  }

  std::vector<std::string>& out_;
  int depth_ = 0;
  bool inRun_ = false;
};

class Xlsx : public Workbook {
 public:
  static WorkbookOpen Open(std::string bytes, const std::string& sheet) {
    WorkbookOpen out;
    auto book = std::unique_ptr<Xlsx>(new Xlsx());
    book->bytes_ = std::move(bytes);
    Zip zip;
    if (!zip.Open(book->bytes_, out.failure)) return out;
    const std::optional<std::string> workbook = zip.Read("xl/workbook.xml");
    const std::optional<std::string> rels = zip.Read("xl/_rels/workbook.xml.rels");
    if (!workbook || !rels) {
      out.failure = "non \xC3\xA8 una cartella di lavoro .xlsx (manca xl/workbook.xml)";
      return out;
    }
    pugi::xml_document wb, rl;
    if (!wb.load_buffer(workbook->data(), workbook->size()) ||
        !rl.load_buffer(rels->data(), rels->size())) {
      out.failure = "cartella di lavoro .xlsx non leggibile";
      return out;
    }
    const pugi::xml_node root = wb.document_element();
    book->date1904_ = root.child("workbookPr").attribute("date1904").as_bool();
    std::string id;
    std::vector<std::string> names;
    for (const pugi::xml_node& s : root.child("sheets").children("sheet")) {
      names.emplace_back(s.attribute("name").value());
      if (id.empty() && (sheet.empty() || sheet == s.attribute("name").value())) {
        id = s.attribute("r:id").value();
      }
    }
    if (id.empty()) {
      out.failure = sheet.empty() ? "la cartella di lavoro non ha fogli"
                                  : "non c'\xC3\xA8 il foglio " + sheet + NamesOf(names);
      return out;
    }
    std::string target;
    for (const pugi::xml_node& r : rl.document_element().children("Relationship")) {
      if (id == r.attribute("Id").value()) target = r.attribute("Target").value();
    }
    book->entry_ = target.starts_with("/") ? target.substr(1) : "xl/" + target;
    if (const std::optional<std::string> shared = zip.Read("xl/sharedStrings.xml")) {
      if (!SharedStringsReader(book->shared_).Parse(*shared)) {
        out.failure = "xl/sharedStrings.xml non \xC3\xA8 leggibile";
        return out;
      }
    }
    if (const std::optional<std::string> styles = zip.Read("xl/styles.xml")) {
      pugi::xml_document doc;
      if (doc.load_buffer(styles->data(), styles->size())) {
        std::map<int, std::string> codes;
        for (const pugi::xml_node& f : doc.document_element().child("numFmts").children("numFmt")) {
          codes[f.attribute("numFmtId").as_int()] = f.attribute("formatCode").value();
        }
        for (const pugi::xml_node& xf : doc.document_element().child("cellXfs").children("xf")) {
          const int fmt = xf.attribute("numFmtId").as_int();
          book->dateStyle_.push_back(DateFormat(fmt, codes.count(fmt) ? codes[fmt] : ""));
        }
      }
    }
    std::optional<std::string> sheetXml = zip.Read(book->entry_);
    // Byte positions are spliced into: only a sheet in UTF-8, as every writer makes them.
    if (!sheetXml || sheetXml->starts_with("\xFE\xFF") || sheetXml->starts_with("\xFF\xFE") ||
        !book->Load(std::move(*sheetXml))) {
      out.failure = "il foglio " + book->entry_ + " non \xC3\xA8 leggibile";
      return out;
    }
    out.book = std::move(book);
    return out;
  }

  const std::vector<std::vector<Cell>>& Rows() const override { return rows_; }
  std::vector<std::vector<Cell>> TakeRows() override { return std::move(rows_); }

  void Put(std::size_t row, std::size_t column, std::string_view text) override {
    // A list puts a few cells on each row.
    if (puts_.empty()) {
      ReserveLarge(puts_, rows_at_.size() * 4 + 16);
      ReserveLarge(texts_, rows_at_.size() * 64);
    }
    // The texts side by side in one string: no allocation per cell.
    puts_.push_back({row, column, texts_.size(), text.size()});
    texts_.append(text);
    sorted_ = false;
    widest_ = std::max(widest_, column + 1);
    tallest_ = std::max(tallest_, row + 1);
  }

  std::string Save(std::string& failure) const override {
    const std::string text = SheetText();
    if (text.empty()) {
      failure = "cartella di lavoro non riscrivibile: il foglio " + entry_ + " non ha la forma attesa";
      return {};
    }
    return Replace(bytes_, entry_, text, failure);
  }

 private:
  friend class SheetReader;
  Xlsx() = default;

  // Where a row and its cells stand in the sheet's XML.
  // Positions in the sheet's bytes fit 32 bits: no entry past kLargestEntry is read.
  struct CellAt {
    std::uint32_t column;
    std::uint32_t style;       // its s attribute, kNoStyle without one
    std::uint32_t begin, end;  // the element's bytes
  };
  struct RowAt {
    std::uint32_t index;       // the sheet's row, from 0
    std::uint32_t begin;       // where its start tag begins
    std::uint32_t close;       // where </row> begins; for <row/>, where "/>" begins
    std::uint32_t firstCell = 0, cells = 0;  // in cells_
    bool empty = false;        // written <row .../>
  };
  struct Pending {
    std::size_t row, column;
    std::size_t at, size;  // the text in texts_
  };
  std::string_view Text(const Pending& put) const {
    return std::string_view(texts_).substr(put.at, put.size);
  }

  static std::string NamesOf(const std::vector<std::string>& names) {
    std::string text = " (fogli: ";
    for (std::size_t i = 0; i < names.size(); ++i) text += (i ? ", " : "") + names[i];
    return text + ")";
  }

  Cell CellOf(std::string_view type, std::uint32_t style, bool hasValue,
              const std::string& value, std::string& inline_) const {
    Cell cell;
    if (type == "s") {
      const std::size_t i = static_cast<std::size_t>(std::strtoull(value.c_str(), nullptr, 10));
      if (hasValue && i < shared_.size()) cell = {CellType::Text, shared_[i]};
    } else if (type == "inlineStr") {
      cell = {CellType::Text, std::move(inline_)};
    } else if (type == "str" || type == "e") {
      cell = {CellType::Text, value};
    } else if (type == "d") {
      int y = 0, m = 0, d = 0;
      if (std::sscanf(value.c_str(), "%d-%d-%d", &y, &m, &d) == 3) {
        cell = {CellType::Date, DayText(y, m, d)};
      } else if (hasValue) {
        cell = {CellType::Text, value};
      }
    } else if (type == "b") {
      if (hasValue) cell = {CellType::Other, value == "1" || value == "true" ? "VERO" : "FALSO"};
    } else if (hasValue) {
      if (style < dateStyle_.size() && dateStyle_[style]) {
        const double serial = std::strtod(value.c_str(), nullptr);
        long long days = static_cast<long long>(std::floor(serial));
        // 1900 system: serial 1 is 1900-01-01, with the 29th of February 1900 that never was.
        long long unix = date1904_ ? days - 24107 : (days < 60 ? days - 25568 : days - 25569);
        int y, m, d;
        CivilFromDays(unix, y, m, d);
        cell = {CellType::Date, DayText(y, m, d)};
      } else {
        cell = {CellType::Number, NumberText(value)};
      }
    }
    return cell;
  }

  bool Load(std::string xml);

  // The cell's XML for a text, with the style it should wear.
  static void CellXml(std::string& out, std::size_t row, std::size_t column, std::uint32_t style,
                      std::string_view text) {
    // Every new cell passes here: the reference and the style written without a string each.
    out += "<c r=\"";
    AppendColumnName(out, column);
    AppendNumber(out, row + 1);
    out += '"';
    if (style != kNoStyle) {
      out += " s=\"";
      AppendNumber(out, style);
      out += '"';
    }
    out += " t=\"inlineStr\"><is><t";
    if (!text.empty() && (text.front() == ' ' || text.back() == ' ')) out += " xml:space=\"preserve\"";
    out += '>';
    AppendEscaped(out, text);
    out += "</t></is></c>";
  }

  // The puts in sheet order, the last of each cell only.
  const std::vector<Pending>& Sorted() const {
    if (sorted_) return puts_;
    const auto before = [](const Pending& a, const Pending& b) {
      return a.row != b.row ? a.row < b.row : a.column < b.column;
    };
    // A list puts its cells row by row, left to right: then there is nothing to sort or drop.
    if (std::adjacent_find(puts_.begin(), puts_.end(), [&](const Pending& a, const Pending& b) {
          return !before(a, b);
        }) == puts_.end()) {
      sorted_ = true;
      return puts_;
    }
    std::stable_sort(puts_.begin(), puts_.end(), before);
    std::vector<Pending> kept;
    kept.reserve(puts_.size());
    for (std::size_t i = 0; i < puts_.size(); ++i) {
      if (i + 1 < puts_.size() && puts_[i + 1].row == puts_[i].row &&
          puts_[i + 1].column == puts_[i].column) {
        continue;
      }
      kept.push_back(puts_[i]);
    }
    puts_ = std::move(kept);
    sorted_ = true;
    return puts_;
  }

  // The sheet's bytes written out with the puts spliced in, in one pass: rows and cells stand
  // in order (Load refuses a sheet whose do not), so every put has its place ahead.
  class Splice {
   public:
    Splice(const std::string& xml, std::string& out) : xml_(xml), out_(out) {}
    // The bytes up to pos, from where the last copy ended. A position behind it would write the
    // sheet out of order: the splice is then marked broken, and nothing of it is saved.
    void CopyTo(std::size_t pos) {
      if (pos < at_ || pos > xml_.size()) {
        broken_ = true;
        return;
      }
      out_.append(xml_, at_, pos - at_);
      at_ = pos;
    }
    void Skip(std::size_t pos) {
      if (pos < at_ || pos > xml_.size()) broken_ = true;
      at_ = std::max(at_, std::min(pos, xml_.size()));
    }
    bool broken() const { return broken_; }

   private:
    const std::string& xml_;
    std::string& out_;
    std::size_t at_ = 0;
    bool broken_ = false;
  };

  // One row's puts (puts[from, to)) into a row the sheet has: a put on an existing cell
  // replaces it with its style kept; a new cell goes before the first cell right of it, or at
  // the row's end.
  void SpliceRow(const RowAt& at, const std::vector<Pending>& puts, std::size_t from,
                 std::size_t to, Splice& splice, std::string& out) const {
    const CellAt* cells = cells_.data() + at.firstCell;
    const bool header = at.index == headerRow_;
    if (at.empty) {
      splice.CopyTo(at.close);
      out += '>';
    }
    std::size_t k = 0;
    for (std::size_t p = from; p < to; ++p) {
      const Pending& put = puts[p];
      while (k < at.cells && cells[k].column < put.column) ++k;
      if (k < at.cells && cells[k].column == put.column) {
        splice.CopyTo(cells[k].begin);
        CellXml(out, at.index, put.column, cells[k].style, Text(put));
        splice.Skip(cells[k].end);
        ++k;
        continue;
      }
      if (!at.empty) splice.CopyTo(k < at.cells ? cells[k].begin : at.close);
      // A new header cell looks like the one to its left.
      CellXml(out, at.index, put.column, header && k > 0 ? cells[k - 1].style : kNoStyle,
              Text(put));
    }
    if (at.empty) {
      out += "</row>";
      splice.Skip(at.close + 2);
    }
  }

  void NewRow(std::size_t row, const std::vector<Pending>& puts, std::size_t from,
              std::size_t to, std::string& out) const {
    out += "<row r=\"";
    out += std::to_string(row + 1);
    out += "\">";
    for (std::size_t k = from; k < to; ++k) CellXml(out, row, puts[k].column, kNoStyle, Text(puts[k]));
    out += "</row>";
  }

  std::string SheetText() const {
    const std::vector<Pending>& puts = Sorted();
    const std::size_t extra = texts_.size() + puts.size() * 64;
    std::string out;
    ReserveLarge(out, xml_.size() + extra);
    Splice splice(xml_, out);
    if (dimension_.end > dimension_.begin) {
      splice.CopyTo(dimension_.begin);
      out += "<dimension ref=\"A1:";
      AppendColumnName(out, widest_ == 0 ? 0 : widest_ - 1);
      AppendNumber(out, std::max<std::size_t>(tallest_, 1));
      out += "\"/>";
      splice.Skip(dimension_.end);
    }
    std::size_t p = 0;
    for (std::size_t r = 0; r <= rows_at_.size(); ++r) {
      const bool last = r == rows_at_.size();
      const std::size_t index = last ? SIZE_MAX : rows_at_[r].index;
      // Rows the sheet does not have, before this one (or at the end of the sheet's data).
      if (p < puts.size() && puts[p].row < index) {
        splice.CopyTo(last ? dataEnd_ : rows_at_[r].begin);
        if (last && dataEmpty_) out += '>';
        while (p < puts.size() && puts[p].row < index) {
          std::size_t q = p;
          while (q < puts.size() && puts[q].row == puts[p].row) ++q;
          NewRow(puts[p].row, puts, p, q, out);
          p = q;
        }
        if (last && dataEmpty_) {
          out += "</sheetData>";
          splice.Skip(dataEnd_ + 2);
        }
      }
      if (last) break;
      std::size_t q = p;
      while (q < puts.size() && puts[q].row == index) ++q;
      if (q > p) SpliceRow(rows_at_[r], puts, p, q, splice, out);
      p = q;
    }
    splice.CopyTo(xml_.size());
    if (splice.broken()) out.clear();
    return out;
  }

  std::string bytes_;
  std::string entry_;
  std::string xml_;  // the sheet as read
  std::vector<std::string> shared_;
  std::vector<bool> dateStyle_;
  bool date1904_ = false;
  std::vector<std::vector<Cell>> rows_;
  std::vector<RowAt> rows_at_;  // in sheet order
  std::vector<CellAt> cells_;   // each row's in column order
  struct {
    std::size_t begin = 0, end = 0;
  } dimension_;
  std::size_t dataEnd_ = 0;  // where </sheetData> begins, or its "/>"
  bool dataEmpty_ = false;   // written <sheetData/>
  bool hasData_ = false;
  mutable std::vector<Pending> puts_;
  std::string texts_;
  mutable bool sorted_ = true;
  std::size_t widest_ = 0, tallest_ = 0;
  std::size_t headerRow_ = 0;  // the first row with anything in it
};

// The expat callbacks that take a sheet's rows and where they stand.
class SheetReader : public StreamReader {
 public:
  explicit SheetReader(Xlsx& book) : book_(book) {}

  bool Read(const std::string& xml) { return Parse(xml) && book_.hasData_; }

 private:
  void OnStart(std::string_view name, const char** attributes) override {
    ++depth_;
    if (depth_ == 2 && name == "sheetData") {
      book_.hasData_ = true;
      inData_ = true;
      if (Length() >= 2) book_.dataEnd_ = Here() + Length() - 2;
      return;
    }
    // The dimension stands before the rows, where the format puts it; one after them is left as
    // it is, so that the sheet is still written in order.
    if (depth_ == 2 && name == "dimension" && !book_.hasData_) {
      book_.dimension_.begin = Here();
      book_.dimension_.end = Here() + Length();
      return;
    }
    if (!inData_) return;
    if (depth_ == 3 && name == "row") {
      const char* r = Attribute(attributes, "r");
      const std::size_t index = r ? std::strtoull(r, nullptr, 10) - 1 : nextRow_;
      nextRow_ = index + 1;
      row_ = index < 1'048'576 ? index : SIZE_MAX;
      column_ = 0;
      if (row_ == SIZE_MAX) return;
      // Rows stand in order, as the format asks: a sheet whose do not is not spliced into.
      if (!book_.rows_at_.empty() && index <= book_.rows_at_.back().index) Refuse();
      Xlsx::RowAt at;
      at.index = static_cast<std::uint32_t>(index);
      at.begin = static_cast<std::uint32_t>(Here());
      const std::size_t tagEnd = Here() + Length();
      at.close = static_cast<std::uint32_t>(tagEnd - 2);
      at.firstCell = static_cast<std::uint32_t>(book_.cells_.size());
      book_.rows_at_.push_back(at);
      if (book_.rows_.size() <= index) book_.rows_.resize(index + 1);
      book_.tallest_ = std::max(book_.tallest_, index + 1);
      return;
    }
    if (row_ == SIZE_MAX) return;
    if (depth_ == 4 && name == "c") {
      // Every cell passes here: its attributes in one look.
      type_.clear();
      style_ = kNoStyle;
      for (const char** a = attributes; *a; a += 2) {
        const std::string_view attribute = LocalName(a[0]);
        if (attribute.size() != 1) continue;
        if (attribute[0] == 'r') {
          if (const std::optional<std::size_t> at = ColumnOf(a[1])) column_ = *at;
        } else if (attribute[0] == 't') {
          type_ = a[1];
        } else if (attribute[0] == 's') {
          style_ = static_cast<std::uint32_t>(std::strtoul(a[1], nullptr, 10));
        }
      }
      cellBegin_ = Here();
      cellTagEnd_ = Here() + Length();
      hasValue_ = false;
      value_.clear();
      inline_.clear();
      return;
    }
    if (depth_ == 5 && name == "v") {
      hasValue_ = true;
      Into(&value_);
    } else if (depth_ == 5 && name == "is") {
      inInline_ = true;
    } else if (inInline_ && name == "t" && (depth_ == 6 || (depth_ == 7 && inRun_))) {
      // Plain <t>, or rich runs <r><t>; phonetic runs (rPh) are no part of the text.
      Into(&inline_);
    } else if (inInline_ && depth_ == 6 && name == "r") {
      inRun_ = true;
    }
  }

  void OnEnd(std::string_view name) override {
    const int depth = depth_--;
    if (depth == 2 && name == "dimension" && Length() > 0 && !book_.hasData_) {
      book_.dimension_.end = Here() + Length();
      return;
    }
    if (depth == 2 && name == "sheetData") {
      inData_ = false;
      // Here() is where </sheetData> begins; for <sheetData/> it is no new event.
      if (Length() > 0) {
        book_.dataEnd_ = Here();
      } else {
        book_.dataEmpty_ = true;
      }
      return;
    }
    if (!inData_ || row_ == SIZE_MAX) return;
    if (depth == 3 && name == "row") {
      Xlsx::RowAt& at = book_.rows_at_.back();
      if (Length() > 0) {
        at.close = static_cast<std::uint32_t>(Here());
      } else {
        at.empty = true;
      }
      at.cells = static_cast<std::uint32_t>(book_.cells_.size() - at.firstCell);
      row_ = SIZE_MAX;
      return;
    }
    if (depth == 4 && name == "c") {
      // An element written <c .../> ends with its start tag: no event of its own.
      const std::size_t end = Length() > 0 ? Here() + Length() : cellTagEnd_;
      const Xlsx::RowAt& row = book_.rows_at_.back();
      if (book_.cells_.size() > row.firstCell && column_ <= book_.cells_.back().column) Refuse();
      book_.cells_.push_back({static_cast<std::uint32_t>(column_), style_,
                              static_cast<std::uint32_t>(cellBegin_),
                              static_cast<std::uint32_t>(end)});
      Cell cell = book_.CellOf(type_, style_, hasValue_, value_, inline_);
      std::vector<Cell>& cells = book_.rows_[row_];
      if (cell.type != CellType::Empty) {
        // Rows of a list are as wide as each other: room for the widest one seen.
        if (cells.capacity() == 0) cells.reserve(std::max(width_, column_ + 1));
        if (cells.size() <= column_) cells.resize(column_ + 1);
        cells[column_] = std::move(cell);
        width_ = std::max(width_, cells.size());
      }
      book_.widest_ = std::max(book_.widest_, column_ + 1);
      ++column_;
      Into(nullptr);
      return;
    }
    if (depth == 5 && name == "v") Into(nullptr);
    if (depth == 5 && name == "is") inInline_ = false;
    if (inInline_ && name == "t") Into(nullptr);
    if (depth == 6 && name == "r") inRun_ = false;
  }

  Xlsx& book_;
  int depth_ = 0;
  bool inData_ = false, inInline_ = false, inRun_ = false;
  std::size_t nextRow_ = 0, row_ = SIZE_MAX, column_ = 0, width_ = 0;
  std::string type_, value_, inline_;
  std::uint32_t style_ = kNoStyle;
  bool hasValue_ = false;
  std::size_t cellBegin_ = 0, cellTagEnd_ = 0;
};

bool Xlsx::Load(std::string xml) {
  xml_ = std::move(xml);
  // Room ahead for the positions, by the size of the usual cell and row: reserved, not touched.
  ReserveLarge(cells_, xml_.size() / 32);
  rows_at_.reserve(xml_.size() / 256);
  if (!SheetReader(*this).Read(xml_)) return false;
  // Rows and cells that hold nothing are no part of the list.
  for (std::vector<Cell>& cells : rows_) {
    while (!cells.empty() && cells.back().text.empty()) cells.pop_back();
  }
  while (!rows_.empty() && rows_.back().empty()) rows_.pop_back();
  while (headerRow_ < rows_.size() && rows_[headerRow_].empty()) ++headerRow_;
  return true;
}

// ---------------------------------------------------------------- OpenDocument (.ods)

bool Named(const pugi::xml_node& n, const char* name) { return std::strcmp(n.name(), name) == 0; }

// The text of a text:p with its spans, tabs, line breaks and runs of blanks.
void Collect(const pugi::xml_node& node, std::string& text) {
  for (const pugi::xml_node& n : node.children()) {
    if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) {
      text += n.value();
    } else if (Named(n, "text:s")) {
      text.append(static_cast<std::size_t>(std::max(1, n.attribute("text:c").as_int(1))), ' ');
    } else if (Named(n, "text:tab")) {
      text += '\t';
    } else if (Named(n, "text:line-break")) {
      text += '\n';
    } else if (!Named(n, "office:annotation")) {
      Collect(n, text);
    }
  }
}

std::size_t Repeat(const pugi::xml_node& n, const char* attribute) {
  return std::max<std::size_t>(1, n.attribute(attribute).as_ullong(1));
}

class Ods : public Workbook {
 public:
  static WorkbookOpen Open(std::string bytes, const std::string& sheet) {
    WorkbookOpen out;
    auto book = std::unique_ptr<Ods>(new Ods());
    book->bytes_ = std::move(bytes);
    Zip zip;
    if (!zip.Open(book->bytes_, out.failure)) return out;
    std::optional<std::string> content = zip.Read("content.xml");
    if (!content) {
      out.failure = "non \xC3\xA8 un foglio di calcolo .ods (manca content.xml)";
      return out;
    }
    // Parsed where it lies, without a copy: the tree points into it, so the book keeps it.
    book->content_ = std::move(*content);
    if (!book->doc_.load_buffer_inplace(book->content_.data(), book->content_.size(), kParse)) {
      out.failure = "content.xml non leggibile";
      return out;
    }
    const pugi::xml_node spreadsheet =
        book->doc_.document_element().child("office:body").child("office:spreadsheet");
    std::vector<std::string> names;
    for (pugi::xml_node t = spreadsheet.child("table:table"); t;
         t = t.next_sibling("table:table")) {
      names.emplace_back(t.attribute("table:name").value());
      if (!book->table_ && (sheet.empty() || sheet == t.attribute("table:name").value())) {
        book->table_ = t;
      }
    }
    if (!book->table_) {
      std::string list = " (fogli: ";
      for (std::size_t i = 0; i < names.size(); ++i) list += (i ? ", " : "") + names[i];
      out.failure = sheet.empty() ? "il foglio di calcolo non ha fogli"
                                  : "non c'\xC3\xA8 il foglio " + sheet + list + ")";
      return out;
    }
    book->Load();
    out.book = std::move(book);
    return out;
  }

  const std::vector<std::vector<Cell>>& Rows() const override { return rows_; }
  std::vector<std::vector<Cell>> TakeRows() override { return std::move(rows_); }

  void Put(std::size_t row, std::size_t column, std::string_view text) override {
    pugi::xml_node cell = CellNode(RowNode(row), column);
    for (const char* a : {"office:value", "office:date-value", "office:time-value",
                          "office:boolean-value", "office:string-value", "office:currency",
                          "table:formula", "calcext:value-type", "office:value-type"}) {
      cell.remove_attribute(a);
    }
    while (cell.first_child()) cell.remove_child(cell.first_child());
    cell.append_attribute("office:value-type") = "string";
    cell.append_attribute("calcext:value-type") = "string";
    cell.append_child("text:p").text().set(std::string(text).c_str());
    widest_ = std::max(widest_, column + 1);
  }

  std::string Save(std::string& failure) const override {
    // Column definitions for the new columns, so the sheet declares every column it uses.
    std::size_t defined = 0;
    pugi::xml_node last;
    for (const pugi::xpath_node& c : table_.select_nodes(".//table:table-column")) {
      defined += Repeat(c.node(), "table:number-columns-repeated");
      last = c.node();
    }
    if (defined < widest_ && last) {
      pugi::xml_node added = last.parent().insert_child_after("table:table-column", last);
      if (const pugi::xml_attribute s = last.attribute("table:style-name")) {
        added.append_attribute("table:style-name") = s.value();
      }
      added.append_attribute("table:number-columns-repeated") =
          static_cast<unsigned long long>(widest_ - defined);
      added.append_attribute("table:default-cell-style-name") = "Default";
    }
    return Replace(bytes_, "content.xml", XmlText(doc_, content_.size() + content_.size() / 2),
                   failure);
  }

 private:
  Ods() = default;

  static Cell CellOf(const pugi::xml_node& c) {
    const std::string_view type = c.attribute("office:value-type").value();
    std::string text;
    for (pugi::xml_node p = c.child("text:p"); p; p = p.next_sibling("text:p")) {
      if (!text.empty()) text += '\n';
      Collect(p, text);
    }
    if (type == "date") {
      const std::string_view value = c.attribute("office:date-value").value();
      int y = 0, m = 0, d = 0;
      if (std::sscanf(std::string(value).c_str(), "%d-%d-%d", &y, &m, &d) == 3) {
        return {CellType::Date, DayText(y, m, d)};
      }
    }
    if (type == "float" || type == "percentage" || type == "currency") {
      return {CellType::Number, NumberText(c.attribute("office:value").value())};
    }
    if (type.empty() && text.empty()) return {};
    return {type == "string" || type.empty() ? CellType::Text : CellType::Other, text};
  }

  // The rows of the table, its header rows and row groups included, in order.
  void Rows(pugi::xml_node parent, std::vector<pugi::xml_node>& out) {
    for (pugi::xml_node n : parent.children()) {
      if (Named(n, "table:table-row")) {
        out.push_back(n);
      } else if (Named(n, "table:table-header-rows") || Named(n, "table:table-row-group") ||
                 Named(n, "table:table-rows")) {
        Rows(n, out);
      }
    }
  }

  void Load() {
    std::vector<pugi::xml_node> nodes;
    Rows(table_, nodes);
    std::size_t index = 0;
    for (const pugi::xml_node& r : nodes) {
      const std::size_t repeat = Repeat(r, "table:number-rows-repeated");
      std::vector<Cell> cells;
      std::size_t column = 0;
      for (pugi::xml_node c : r.children()) {
        if (!Named(c, "table:table-cell") && !Named(c, "table:covered-table-cell")) continue;
        const std::size_t times = Repeat(c, "table:number-columns-repeated");
        Cell cell = CellOf(c);
        if (cell.type != CellType::Empty) {
          for (std::size_t k = 0; k < times && column + k < 16384; ++k) {
            if (cells.size() <= column + k) cells.resize(column + k + 1);
            cells[column + k] = cell;
          }
          widest_ = std::max(widest_, std::min<std::size_t>(column + times, 16384));
        }
        column += times;
      }
      // A run of repeated rows holding something is a run of equal rows; empty ones (the
      // sheet's tail) stand for nothing.
      const std::size_t kept = cells.empty() ? 0 : std::min<std::size_t>(repeat, 1'048'576);
      for (std::size_t k = 0; k < kept; ++k) {
        if (rows_.size() < index + k) rows_.resize(index + k);
        rows_.push_back(cells);
      }
      index += repeat;
      if (index > 1'048'576) break;
    }
  }

  // The row element standing for row alone, splitting a repeated run around it.
  pugi::xml_node RowNode(std::size_t row) {
    if (runs_.empty()) {
      std::vector<pugi::xml_node> nodes;
      Rows(table_, nodes);
      std::size_t index = 0;
      for (pugi::xml_node r : nodes) {
        const std::size_t repeat = Repeat(r, "table:number-rows-repeated");
        runs_.push_back({index, r, repeat});
        index += repeat;
      }
    }
    auto it = std::upper_bound(runs_.begin(), runs_.end(), row,
                               [](std::size_t r, const Run& run) { return r < run.first; });
    if (it != runs_.begin()) {
      const Run run = *std::prev(it);
      if (row < run.first + run.repeat) {
        if (run.repeat == 1) return run.node;
        const std::size_t offset = row - run.first;
        pugi::xml_node single = Split(run.node, offset, run.repeat, "table:number-rows-repeated");
        std::vector<Run> parts;
        if (offset > 0) parts.push_back({run.first, single.previous_sibling(), offset});
        parts.push_back({row, single, 1});
        if (run.repeat - offset - 1 > 0) {
          parts.push_back({row + 1, single.next_sibling(), run.repeat - offset - 1});
        }
        const auto at = runs_.erase(std::prev(it));
        runs_.insert(at, parts.begin(), parts.end());
        return single;
      }
    }
    // Past the last row: empty rows up to it.
    pugi::xml_node last = runs_.empty() ? pugi::xml_node() : runs_.back().node;
    std::size_t index = runs_.empty() ? 0 : runs_.back().first + runs_.back().repeat;
    pugi::xml_node parent = last ? last.parent() : table_;
    pugi::xml_node r;
    for (; index <= row; ++index) {
      r = last ? parent.insert_child_after("table:table-row", last)
               : parent.append_child("table:table-row");
      runs_.push_back({index, r, 1});
      last = r;
    }
    return r;
  }

  // A run of repeated elements split so that the one at offset stands alone: returned.
  static pugi::xml_node Split(pugi::xml_node n, std::size_t offset, std::size_t repeat,
                              const char* attribute) {
    if (repeat == 1) return n;
    pugi::xml_node parent = n.parent();
    n.remove_attribute(attribute);
    if (offset > 0) {
      pugi::xml_node before = parent.insert_copy_before(n, n);
      if (offset > 1) before.append_attribute(attribute) = static_cast<unsigned long long>(offset);
    }
    const std::size_t after = repeat - offset - 1;
    if (after > 0) {
      pugi::xml_node rest = parent.insert_copy_after(n, n);
      if (after > 1) rest.append_attribute(attribute) = static_cast<unsigned long long>(after);
    }
    return n;
  }

  static pugi::xml_node CellNode(pugi::xml_node row, std::size_t column) {
    std::size_t index = 0;
    pugi::xml_node last;
    for (pugi::xml_node c : row.children()) {
      if (!Named(c, "table:table-cell") && !Named(c, "table:covered-table-cell")) continue;
      const std::size_t repeat = Repeat(c, "table:number-columns-repeated");
      if (column < index + repeat) {
        pugi::xml_node single = Split(c, column - index, repeat, "table:number-columns-repeated");
        if (Named(single, "table:covered-table-cell")) single.set_name("table:table-cell");
        return single;
      }
      index += repeat;
      last = c;
    }
    pugi::xml_node c;
    if (index < column) {
      c = last ? row.insert_child_after("table:table-cell", last)
               : row.append_child("table:table-cell");
      if (column - index > 1) {
        c.append_attribute("table:number-columns-repeated") =
            static_cast<unsigned long long>(column - index);
      }
      last = c;
    }
    return last ? row.insert_child_after("table:table-cell", last)
                : row.append_child("table:table-cell");
  }

  std::string bytes_;
  std::string content_;  // content.xml as read, which the tree points into
  pugi::xml_document doc_;
  pugi::xml_node table_;
  std::vector<std::vector<Cell>> rows_;
  struct Run {
    std::size_t first;  // the sheet's row of the run's first
    pugi::xml_node node;
    std::size_t repeat;
  };
  std::vector<Run> runs_;  // every row element, in order
  std::size_t widest_ = 0;
};

}  // namespace

WorkbookOpen OpenWorkbook(std::string bytes, bool ods, const std::string& sheet) {
  if (!bytes.starts_with("PK")) {
    WorkbookOpen out;
    out.failure = ods ? "non \xC3\xA8 un foglio di calcolo .ods" : "non \xC3\xA8 una cartella di lavoro .xlsx";
    return out;
  }
  return ods ? Ods::Open(std::move(bytes), sheet) : Xlsx::Open(std::move(bytes), sheet);
}

}  // namespace zet::lists
