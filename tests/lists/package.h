// A zip package made in memory by libzip, as an office program would leave one: the entries in
// the order given, the first stored when asked (an OpenDocument's mimetype), the others deflated.
#pragma once
#include <zip.h>

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zet::testing {

inline std::string ZipOf(const std::vector<std::pair<std::string, std::string_view>>& entries,
                         bool firstStored = false) {
  const auto check = [](bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("libzip: ") + what);
  };
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(nullptr, 0, 0, &error);
  check(source != nullptr, "source");
  zip_t* zip = zip_open_from_source(source, ZIP_TRUNCATE, &error);
  check(zip != nullptr, "open");
  zip_source_keep(source);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const auto& [name, bytes] = entries[i];
    zip_source_t* s = zip_source_buffer(zip, bytes.data(), bytes.size(), 0);
    check(s != nullptr, "entry");
    const zip_int64_t index = zip_file_add(zip, name.c_str(), s, 0);
    check(index >= 0, "add");
    if (i == 0 && firstStored) {
      check(zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0) == 0,
            "store");
    }
  }
  check(zip_close(zip) == 0, "close");
  zip_stat_t st;
  std::string out;
  check(zip_source_stat(source, &st) == 0 && zip_source_open(source) == 0, "read");
  out.resize(static_cast<std::size_t>(st.size));
  check(zip_source_read(source, out.data(), out.size()) == static_cast<zip_int64_t>(out.size()),
        "read");
  zip_source_close(source);
  zip_source_free(source);
  return out;
}

}  // namespace zet::testing
