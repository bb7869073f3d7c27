#include "lists/workbook_parts.h"

#include <expat.h>
#include <libdeflate.h>
#include <zlib.h>
#include <strings.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>

#include "lists/memory.h"

namespace zet::lists::parts {

Zip::~Zip() {
  if (zip_) zip_discard(zip_);
}

bool Zip::Open(const std::string& bytes, std::string& failure) {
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
  if (!zip_) return false;
  size_ = bytes.size();
  const zip_int64_t count = zip_get_num_entries(zip_, 0);
  std::vector<std::string_view> names;
  names.reserve(static_cast<std::size_t>(std::max<zip_int64_t>(count, 0)));
  for (zip_int64_t i = 0; i < count; ++i) {
    if (const char* name = zip_get_name(zip_, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW)) {
      names.emplace_back(name);
    }
  }
  std::sort(names.begin(), names.end());
  const auto twice = std::adjacent_find(names.begin(), names.end());
  if (twice != names.end()) {
    failure = "non \xC3\xA8 una cartella di lavoro leggibile (la parte " + std::string(*twice) +
              " compare due volte)";
    return false;
  }
  return true;
}

std::optional<std::string> Zip::Damaged(const std::string& name, const char* why) const {
  damage_ = "la parte " + name + " \xC3\xA8 danneggiata (" + why + ")";
  return std::nullopt;
}

// Deflated entries are inflated by libdeflate from their raw bytes: a large sheet's XML is read
// several times faster so. Every size is checked against what the package can hold before
// anything is made room for.
std::optional<std::string> Zip::Read(const std::string& name) const {
  const zip_int64_t index = zip_name_locate(zip_, name.c_str(), 0);
  if (index < 0) return std::nullopt;
  const auto at = static_cast<zip_uint64_t>(index);
  zip_stat_t st;
  if (zip_stat_index(zip_, at, 0, &st) != 0 || (st.valid & ZIP_STAT_SIZE) == 0 ||
      (st.valid & ZIP_STAT_COMP_SIZE) == 0 || (st.valid & ZIP_STAT_CRC) == 0 ||
      (st.valid & ZIP_STAT_COMP_METHOD) == 0) {
    return Damaged(name, "dimensioni illeggibili");
  }
  if (st.valid & ZIP_STAT_ENCRYPTION_METHOD && st.encryption_method != ZIP_EM_NONE) {
    return Damaged(name, "cifrata");
  }
  // Deflate packs at most 1032 bytes into one; stored bytes are as many as they were.
  constexpr zip_uint64_t kMostRatio = 1032;
  const bool stored = st.comp_method == ZIP_CM_STORE;
  if (st.comp_size > size_ || (stored && st.size != st.comp_size) ||
      st.size / kMostRatio > st.comp_size) {
    return Damaged(name, "dimensioni maggiori del file");
  }
  if (st.size > kLargestEntry) return Damaged(name, "oltre 2 GB");
  const bool raw = st.comp_method == ZIP_CM_DEFLATE;
  zip_file_t* file = zip_fopen_index(zip_, at, raw ? ZIP_FL_COMPRESSED : 0);
  if (!file) return Damaged(name, "illeggibile");
  std::string data = LargeString(static_cast<std::size_t>(raw ? st.comp_size : st.size));
  const zip_int64_t got = zip_fread(file, data.data(), data.size());
  zip_fclose(file);
  if (got < 0 || static_cast<std::size_t>(got) != data.size()) return Damaged(name, "troncata");
  std::string plain;
  if (raw) {
    plain = LargeString(static_cast<std::size_t>(st.size));
    libdeflate_decompressor* inflater = libdeflate_alloc_decompressor();
    if (!inflater) throw std::bad_alloc();
    const libdeflate_result result = libdeflate_deflate_decompress(
        inflater, data.data(), data.size(), plain.data(), plain.size(), nullptr);
    libdeflate_free_decompressor(inflater);
    if (result != LIBDEFLATE_SUCCESS) return Damaged(name, "dati compressi non validi");
  } else {
    plain = std::move(data);
  }
  // libzip checks a CRC only when a read reaches past the end: checked here, whatever the method.
  if (libdeflate_crc32(0, plain.data(), plain.size()) != st.crc) {
    return Damaged(name, "il controllo CRC non torna");
  }
  return plain;
}

namespace {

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

// libdeflate's whole-buffer deflate: the fastest there is, but its stream always ends.
std::size_t TailRoom(std::size_t plain) {
  libdeflate_compressor* deflater = libdeflate_alloc_compressor(1);
  if (!deflater) return 0;
  const std::size_t room = libdeflate_deflate_compress_bound(deflater, plain);
  libdeflate_free_compressor(deflater);
  return room;
}

bool DeflateTail(std::string_view plain, char* out, std::size_t room, std::size_t& size) {
  libdeflate_compressor* deflater = libdeflate_alloc_compressor(1);
  if (!deflater) return false;
  size = libdeflate_deflate_compress(deflater, plain.data(), plain.size(), out, room);
  libdeflate_free_compressor(deflater);
  return size > 0;
}

// zlib's deflate, left open with a sync flush: a stream that another may go on from, at a byte's
// start and with no back reference into it.
std::size_t HeadRoom(std::size_t plain) { return compressBound(static_cast<uLong>(plain)) + 64; }

bool DeflateHead(std::string_view plain, char* out, std::size_t room, std::size_t& size) {
  z_stream z{};
  if (deflateInit2(&z, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return false;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.data()));
  z.avail_in = static_cast<uInt>(plain.size());
  z.next_out = reinterpret_cast<Bytef*>(out);
  z.avail_out = static_cast<uInt>(room);
  const bool done = deflate(&z, Z_SYNC_FLUSH) == Z_OK && z.avail_in == 0 && z.avail_out > 0;
  size = z.total_out;
  deflateEnd(&z);
  return done;
}

// One piece deflated: the last by libdeflate, any other by zlib.
struct Piece {
  std::unique_ptr<char[]> bytes;
  std::size_t size = 0, plain = 0;
  std::uint32_t crc = 0;

  bool Make(std::string_view text, bool last) {
    plain = text.size();
    crc = libdeflate_crc32(0, text.data(), text.size());
    const std::size_t room = last ? TailRoom(text.size()) : HeadRoom(text.size());
    if (room == 0) return false;
    bytes.reset(new (std::nothrow) char[room]);
    if (!bytes) return false;
    return last ? DeflateTail(text, bytes.get(), room, size)
                : DeflateHead(text, bytes.get(), room, size);
  }
};

// The content deflated at the fastest level: a sheet's XML compresses well at any level, and a
// list is written while someone waits for it. A large one in two pieces at once, one stream in
// the end: zlib deflates the first while libdeflate, twice as fast, deflates the rest.
std::unique_ptr<Deflated> Deflate(std::string_view content) {
  auto out = std::make_unique<Deflated>();
  out->plain = content.size();
  if (TwoCoresFor(content.size())) {
    const auto head =
        static_cast<std::size_t>(static_cast<double>(content.size()) * kHeadShare);
    Piece first, rest;
    const auto [headDone, tailDone] =
        AtOnce([&] { return first.Make(content.substr(0, head), false); },
               [&] { return rest.Make(content.substr(head), true); });
    if (headDone && tailDone) {
      out->bytes.reset(new (std::nothrow) char[first.size + rest.size]);
      if (out->bytes) {
        std::memcpy(out->bytes.get(), first.bytes.get(), first.size);
        std::memcpy(out->bytes.get() + first.size, rest.bytes.get(), rest.size);
        out->size = first.size + rest.size;
        out->crc = static_cast<std::uint32_t>(
            crc32_combine(first.crc, rest.crc, static_cast<z_off_t>(rest.plain)));
        return out;
      }
    }
  }
  // One core, or the pieces could not be made: in one piece.
  Piece whole;
  if (!whole.Make(content, true)) return nullptr;
  out->bytes = std::move(whole.bytes);
  out->size = whole.size;
  out->crc = whole.crc;
  return out;
}

}  // namespace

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

std::string SerialDayText(double serial, bool from1904) {
  constexpr double kLast1900 = 2958465, kLast1904 = kLast1900 - 1462;
  if (!std::isfinite(serial) || serial < (from1904 ? 0 : 1) ||
      serial >= (from1904 ? kLast1904 : kLast1900) + 1 || (!from1904 && std::floor(serial) == 60)) {
    return {};
  }
  const auto days = static_cast<long long>(std::floor(serial));
  const long long unix = from1904 ? days - 24107 : (days < 60 ? days - 25568 : days - 25569);
  int y = 0, m = 0, d = 0;
  CivilFromDays(unix, y, m, d);
  return DayText(y, m, d);
}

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

std::string Budget::Refusal(std::string_view sheet) const {
  return "il foglio " + std::string(sheet) + " non sta nella memoria concessa a una lista (" +
         std::to_string(limit_ >> 20) + " MB): troppe celle, o celle troppo lunghe";
}

std::string SheetList(const std::vector<std::string>& names) {
  std::string text = " (fogli: ";
  for (std::size_t i = 0; i < names.size(); ++i) text += (i ? ", " : "") + names[i];
  return text + ")";
}

void AppendNumber(std::string& out, std::size_t n) {
  char digits[24];
  const std::to_chars_result r = std::to_chars(std::begin(digits), std::end(digits), n);
  out.append(std::begin(digits), r.ptr);
}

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

void AppendEscaped(std::string& out, std::string_view text, bool attribute) {
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\r': out += "&#13;"; break;
      case '\t': out += attribute ? "&#9;" : "\t"; break;
      case '\n': out += attribute ? "&#10;" : "\n"; break;
      default:
        if (static_cast<unsigned char>(c) >= 0x20) out += c;
    }
  }
}

bool StreamReader::Parse(std::initializer_list<std::string_view> pieces) {
  XML_Parser parser = XML_ParserCreate(nullptr);
  if (!parser) return false;
  parser_ = parser;
  XML_SetUserData(parser, this);
  XML_SetElementHandler(parser, &StreamReader::Start, &StreamReader::End);
  XML_SetEntityDeclHandler(parser, &StreamReader::Entity);
  XML_SetXmlDeclHandler(parser, &StreamReader::Declaration);
  bool ok = true;
  // Expat copies what it is given into a buffer of its own: small pieces stay in the cache. A
  // token that does not end in a piece (a long comment) is scanned again from its start with the
  // next: a piece that gave no event is followed by one twice as long, so that the scans add up
  // to a few times the token, not its square.
  constexpr std::size_t kChunk = 1 << 18, kLargest = std::size_t{1} << 30;
  std::size_t chunk = kChunk;
  stopped_ = enough_ = false;
  for (const std::string_view xml : pieces) {
    for (std::size_t at = 0; ok && at < xml.size();) {
      if (StopAsked(stop_)) {
        stopped_ = true;
        ok = false;
        break;
      }
      const std::size_t n = std::min(chunk, xml.size() - at);
      const std::uint64_t before = events_;
      ok = XML_Parse(parser, xml.data() + at, static_cast<int>(n), 0) == XML_STATUS_OK;
      at += n;
      chunk = events_ != before ? kChunk : std::min(chunk * 2, kLargest);
    }
  }
  ok = enough_ ? !refused_ : ok && XML_Parse(parser, nullptr, 0, 1) == XML_STATUS_OK && !refused_;
  XML_ParserFree(parser);
  parser_ = nullptr;
  into_ = nullptr;
  return ok;
}

void StreamReader::Into(std::string* target) {
  if (target == into_) return;
  into_ = target;
  XML_SetCharacterDataHandler(static_cast<XML_Parser>(parser_),
                              target ? &StreamReader::Text : nullptr);
}

void StreamReader::Enough() {
  enough_ = true;
  XML_StopParser(static_cast<XML_Parser>(parser_), XML_FALSE);
}

void StreamReader::Refuse() {
  refused_ = true;
  XML_StopParser(static_cast<XML_Parser>(parser_), XML_FALSE);
}

std::size_t StreamReader::Here() const {
  return static_cast<std::size_t>(XML_GetCurrentByteIndex(static_cast<XML_Parser>(parser_)));
}

std::size_t StreamReader::Length() const {
  return static_cast<std::size_t>(XML_GetCurrentByteCount(static_cast<XML_Parser>(parser_)));
}

void StreamReader::Entity(void* self, const char*, int, const char*, int, const char*,
                          const char*, const char*, const char*) {
  static_cast<StreamReader*>(self)->Refuse();
}

void StreamReader::Declaration(void* self, const char*, const char* encoding, int) {
  if (encoding && strcasecmp(encoding, "UTF-8") != 0) static_cast<StreamReader*>(self)->Refuse();
}

void StreamReader::Start(void* self, const char* name, const char** attributes) {
  ++static_cast<StreamReader*>(self)->events_;
  static_cast<StreamReader*>(self)->OnStart(LocalName(name), attributes);
}

void StreamReader::End(void* self, const char* name) {
  ++static_cast<StreamReader*>(self)->events_;
  static_cast<StreamReader*>(self)->OnEnd(LocalName(name));
}

void StreamReader::Text(void* self, const char* text, int length) {
  auto* reader = static_cast<StreamReader*>(self);
  if (reader->into_) reader->into_->append(text, static_cast<std::size_t>(length));
}

void Puts::Add(std::size_t row, std::size_t column, std::string_view text, std::size_t rows) {
  // A list puts a few cells on each row.
  if (puts_.empty()) {
    ReserveLarge(puts_, rows * 4 + 16);
    ReserveLarge(texts_, rows * 64);
  }
  puts_.push_back({row, column, texts_.size(), text.size()});
  texts_.append(text);
  sorted_ = false;
}

const std::vector<Puts::Pending>& Puts::Sorted() const {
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

void Splice::CopyTo(std::size_t pos) {
  if (pos < at_ || pos > xml_.size()) {
    broken_ = true;
    return;
  }
  out_.append(xml_, at_, pos - at_);
  at_ = pos;
}

void Splice::Skip(std::size_t pos) {
  if (pos < at_ || pos > xml_.size()) broken_ = true;
  at_ = std::max(at_, std::min(pos, xml_.size()));
}

}  // namespace zet::lists::parts
