#include "lists/zip.h"

#include <libdeflate.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "lists/deflate.h"
#include "lists/memory.h"

namespace zet::lists::parts {

Zip::~Zip() {
  if (zip_) zip_discard(zip_);
}

Failure Zip::Open(const std::string& bytes) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  if (source) zip_ = zip_open_from_source(source, ZIP_RDONLY, &error);
  Failure failure;
  if (!zip_) {
    if (source) zip_source_free(source);
    failure = "non \xC3\xA8 una cartella di lavoro leggibile (" +
              std::string(zip_error_strerror(&error)) + ")";
  }
  zip_error_fini(&error);
  if (failure) return failure;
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
    return "non \xC3\xA8 una cartella di lavoro leggibile (la parte " + std::string(*twice) +
           " compare due volte)";
  }
  return std::nullopt;
}

namespace {

ZipEntry Damaged(const std::string& name, const char* why) {
  return {std::nullopt, "la parte " + name + " \xC3\xA8 danneggiata (" + why + ")"};
}

}  // namespace

// Deflated entries are inflated by libdeflate from their raw bytes: a large sheet's XML is read
// several times faster so. Every size is checked against what the package can hold before
// anything is made room for.
ZipEntry Zip::Read(const std::string& name) const {
  const zip_int64_t index = zip_name_locate(zip_, name.c_str(), 0);
  if (index < 0) return {};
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
    if (!inflater) return {std::nullopt, "memoria insufficiente per la parte " + name};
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
  return {std::move(plain), {}};
}

namespace {

// Deflated content offered to libzip as already compressed: libzip copies it as it copies the
// entries left alone. Several times faster than libzip's own deflate on a large sheet, and the
// entry keeps its place in the package.
struct DeflatedSource {
  std::unique_ptr<Deflated> content;
  std::size_t read = 0;  // where the next read begins
  zip_error_t error{};

  static zip_int64_t Source(void* self, void* data, zip_uint64_t length, zip_source_cmd_t command) {
    auto* d = static_cast<DeflatedSource*>(self);
    const Deflated& c = *d->content;
    switch (command) {
      case ZIP_SOURCE_OPEN: d->read = 0; return 0;
      case ZIP_SOURCE_READ: {
        const std::size_t n = std::min<std::size_t>(length, c.size - d->read);
        std::memcpy(data, c.bytes.get() + d->read, n);
        d->read += n;
        return static_cast<zip_int64_t>(n);
      }
      case ZIP_SOURCE_CLOSE: return 0;
      case ZIP_SOURCE_STAT: {
        auto* st = static_cast<zip_stat_t*>(data);
        zip_stat_init(st);
        st->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC;
        st->size = c.plain;
        st->comp_size = c.size;
        st->comp_method = ZIP_CM_DEFLATE;
        st->crc = c.crc;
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

// A package opened from a copy of its bytes to have an entry replaced: libzip writes the new
// package over the copy, which is read back once the archive is closed. What it holds is freed
// on every way out.
class ZipEdit {
 public:
  ZipEdit() = default;
  ZipEdit(const ZipEdit&) = delete;
  ZipEdit& operator=(const ZipEdit&) = delete;
  ~ZipEdit() {
    if (zip_) zip_discard(zip_);
    if (source_) zip_source_free(source_);
  }

  // A copy of the package opened to be written over.
  [[nodiscard]] Failure Open(const std::string& original) {
    // The source frees the buffer it was given as it does: its own copy, not the workbook's.
    void* copy = std::malloc(original.size());
    if (!copy) return "memoria insufficiente";
    std::memcpy(copy, original.data(), original.size());
    zip_error_t error;
    zip_error_init(&error);
    source_ = zip_source_buffer_create(copy, original.size(), 1, &error);
    if (!source_) std::free(copy);
    if (source_) {
      zip_ = zip_open_from_source(source_, 0, &error);
      // Kept past the archive: it holds the package written.
      if (zip_) zip_source_keep(source_);
    }
    Failure failure;
    if (!zip_) failure = Unwritable(zip_error_strerror(&error));
    zip_error_fini(&error);
    if (!zip_ && source_) {
      // Not taken by an archive: still the only owner of the copy.
      zip_source_free(source_);
      source_ = nullptr;
    }
    return failure;
  }

  // The entry replaced with content, deflated beforehand.
  [[nodiscard]] Failure Replace(const std::string& entry, std::unique_ptr<Deflated> content) {
    const zip_int64_t index = zip_name_locate(zip_, entry.c_str(), 0);
    auto source = std::make_unique<DeflatedSource>();
    source->content = std::move(content);
    zip_source_t* replacement =
        index >= 0 ? zip_source_function(zip_, &DeflatedSource::Source, source.get()) : nullptr;
    if (!replacement) return Unwritable(zip_strerror(zip_));
    source.release();  // the source frees it
    if (zip_file_replace(zip_, static_cast<zip_uint64_t>(index), replacement, 0) != 0) {
      zip_source_free(replacement);
      return Unwritable(zip_strerror(zip_));
    }
    return std::nullopt;
  }

  // The package written.
  Written Close() {
    if (zip_close(zip_) != 0) return {{}, Unwritable(zip_strerror(zip_))};
    zip_ = nullptr;
    Written out;
    zip_stat_t st;
    if (zip_source_stat(source_, &st) == 0 && zip_source_open(source_) == 0) {
      out.bytes = LargeString(static_cast<std::size_t>(st.size));
      const zip_int64_t got = zip_source_read(source_, out.bytes.data(), out.bytes.size());
      zip_source_close(source_);
      if (got < 0 || static_cast<std::size_t>(got) != out.bytes.size()) out.bytes.clear();
    }
    if (out.bytes.empty()) out.failure = "cartella di lavoro non riscrivibile";
    return out;
  }

 private:
  static std::string Unwritable(const char* why) {
    return "cartella di lavoro non riscrivibile: " + std::string(why);
  }

  zip_source_t* source_ = nullptr;  // the copy, written over by zip_close
  zip_t* zip_ = nullptr;
};

}  // namespace

Written Replace(const std::string& original, const std::string& entry, std::string_view content) {
  std::unique_ptr<Deflated> deflated = Deflate(content);
  if (!deflated) return {{}, "memoria insufficiente"};
  ZipEdit edit;
  if (Failure failure = edit.Open(original)) return {{}, std::move(*failure)};
  if (Failure failure = edit.Replace(entry, std::move(deflated))) return {{}, std::move(*failure)};
  return edit.Close();
}

}  // namespace zet::lists::parts
