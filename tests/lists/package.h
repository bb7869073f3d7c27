// A zip package made in memory by libzip, as an office program would leave one: the entries in
// the order given, the first stored when asked (an OpenDocument's mimetype), the others deflated.
#pragma once
#include <zip.h>

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lists/parallel.h"
#include "lists/workbook.h"

namespace zet::testing {

// Builds the archive in a growable in-memory buffer and hands back its bytes; any libzip call that
// fails throws a runtime_error whose text starts with "libzip: " and names the step.
inline std::string ZipOf(const std::vector<std::pair<std::string, std::string_view>>& entries,
                         bool firstStored = false) {
  const auto check = [](bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("libzip: ") + what);
  };
  zip_error_t error;
  zip_error_init(&error);
  // An empty buffer source (no data, size 0) that ZIP_TRUNCATE on the next line turns into a new,
  // empty archive.
  zip_source_t* source = zip_source_buffer_create(nullptr, 0, 0, &error);
  check(source != nullptr, "source");
  zip_t* zip = zip_open_from_source(source, ZIP_TRUNCATE, &error);
  check(zip != nullptr, "open");
  // zip_close frees the source the archive was opened on; this extra reference keeps it alive
  // after the close so the finished bytes can still be read back from it.
  zip_source_keep(source);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const auto& [name, bytes] = entries[i];
    // With freep 0, libzip neither copies nor frees these bytes, so each string_view must stay
    // valid until zip_close, which is where the entries are actually read and compressed.
    zip_source_t* s = zip_source_buffer(zip, bytes.data(), bytes.size(), 0);
    check(s != nullptr, "entry");
    const zip_int64_t index = zip_file_add(zip, name.c_str(), s, 0);
    check(index >= 0, "add");
    // Only the entry at index 0 is switched to ZIP_CM_STORE, and only when asked; every other
    // entry keeps libzip's default method.
    if (i == 0 && firstStored) {
      check(zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0) == 0,
            "store");
    }
  }
  // The archive is written into the source only here; until then the source holds no output.
  check(zip_close(zip) == 0, "close");
  zip_stat_t st;
  std::string out;
  // The stat taken after the close gives the size of the finished archive, and the source must be
  // opened before it can be read.
  check(zip_source_stat(source, &st) == 0 && zip_source_open(source) == 0, "read");
  out.resize(static_cast<std::size_t>(st.size));
  check(zip_source_read(source, out.data(), out.size()) == static_cast<zip_int64_t>(out.size()),
        "read");
  zip_source_close(source);
  // Drops the reference taken by zip_source_keep, the last one left.
  zip_source_free(source);
  return out;
}

// One entry of a package, read back by libzip; empty when it is not there.
inline std::string EntryOf(const std::string& package, const std::string& name) {
  zip_error_t error;
  zip_error_init(&error);
  // The source only points at the package's bytes, so the package must outlive the zip handle.
  zip_source_t* source = zip_source_buffer_create(package.data(), package.size(), 0, &error);
  zip_t* zip = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
  if (!zip) {
    // An archive that failed to open has not taken over the source, so it is freed here; once
    // opened, zip_discard frees it.
    if (source) zip_source_free(source);
    return {};
  }
  std::string out;
  zip_stat_t st;
  if (zip_stat(zip, name.c_str(), 0, &st) == 0) {
    if (zip_file_t* file = zip_fopen(zip, name.c_str(), 0)) {
      out.resize(static_cast<std::size_t>(st.size));
      // A short read clears the output, so a damaged entry returns empty, just as a missing one
      // does; an entry that is itself empty does too.
      if (zip_fread(file, out.data(), out.size()) != static_cast<zip_int64_t>(out.size())) out.clear();
      zip_fclose(file);
    }
  }
  zip_discard(zip);
  return out;
}

// An .xlsx of one sheet, "Foglio", whose XML is sheet.
inline std::string XlsxOf(std::string_view sheet) {
  // The sheet's r:id "rId1" is matched by the relation below, whose Target resolves against xl/ to
  // the third entry, xl/worksheets/sheet1.xml.
  constexpr std::string_view kWorkbook =
      "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
      "<sheets><sheet name=\"Foglio\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
  constexpr std::string_view kRelations =
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
      "relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>";
  return ZipOf({{"xl/workbook.xml", kWorkbook},
                {"xl/_rels/workbook.xml.rels", kRelations},
                {"xl/worksheets/sheet1.xml", sheet}});
}

// An .ods whose spreadsheet holds tables, the XML of its table elements.
inline std::string OdsOf(std::string_view tables) {
  // Declares the office, table and text prefixes at the root, so the caller's table elements can
  // use them without declaring them again.
  const std::string content =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
      "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
      "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
      "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" office:version=\"1.3\">"
      "<office:body><office:spreadsheet>" +
      std::string(tables) + "</office:spreadsheet></office:body></office:document-content>";
  constexpr std::string_view kManifest =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
      "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" "
      "manifest:version=\"1.3\">"
      "<manifest:file-entry manifest:full-path=\"/\" "
      "manifest:media-type=\"application/vnd.oasis.opendocument.spreadsheet\"/>"
      "<manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>"
      "</manifest:manifest>";
  return ZipOf({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
                {"META-INF/manifest.xml", kManifest},
                {"content.xml", content}},
               true);
}

// The workbook read on the cores given (1: no thread at all), the setting put back after.
inline zet::lists::WorkbookOpen OpenOn(unsigned cores, const std::string& package, bool ods,
                                       const std::string& sheet) {
  // 0 is the value the fixtures also use to put the setting back after a test.
  zet::lists::SetCores(cores);
  zet::lists::WorkbookOpen opened = zet::lists::OpenWorkbook(package, ods, sheet);
  zet::lists::SetCores(0);
  return opened;
}

}  // namespace zet::testing
