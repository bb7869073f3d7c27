// Small archives written with the builder's own writer, in a folder of their own.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "archive/watched_archive.h"
#include "archive/writer.h"

namespace zet::testing {

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zet-archive-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

inline ComuneRecord Rec(std::string name, std::string prov = "RM", std::string code = "H501",
                        std::string cap = "00100", char status = '#') {
  ComuneRecord r;
  r.Code = std::move(code);
  r.Cap = std::move(cap);
  r.Prov = std::move(prov);
  r.Status = status;
  r.Name = std::move(name);
  r.Name.resize(50, ' ');
  return r;
}

inline void SetSlot(std::string& archive, int slot, int value) {
  archive[static_cast<std::size_t>(24 + 2 * slot)] = static_cast<char>(value & 0xFF);
  archive[static_cast<std::size_t>(25 + 2 * slot)] = static_cast<char>((value >> 8) & 0xFF);
}

// A search as a front end makes it: on the archive's current reading, or why there is none.
struct Searched : SearchResult {
  std::optional<ArchiveError> error;
};

// An archive opened as the start-up opens it, searched as the calculation searches it: through
// the WatchedArchive every front end reads, so that a replaced file is read again.
class Fixture {
 public:
  explicit Fixture(const std::string& bytes) {
    Replace(bytes);
    OpenResult opened = OpenArchive(dir_.path());
    if (!opened.archive) throw std::runtime_error("fixture refused: " + opened.failure.ArchivePath);
    archive_ = *opened.archive;
    watched_ = std::make_unique<WatchedArchive>(archive_.ArchivePath);
  }

  void Replace(const std::string& bytes) const { WriteFile(dir_ / "COMUNI.ZET", bytes); }

  // The archive as a front end holds it: read again once the file has changed.
  const PlaceIndex& archive() const {
    WatchedArchive::Got got = watched_->Current();
    if (!got.archive) throw std::runtime_error("fixture unreadable: " + got.error->description);
    held_ = std::move(got.archive);
    return *held_;
  }
  WatchedArchive& watched() const { return *watched_; }
  const std::string& path() const { return archive_.ArchivePath; }
  const ArchiveHeader& header() const { return archive_.header; }
  const TempDir& dir() const { return dir_; }

  Searched Find(const std::string& text, const std::string& province = "",
                bool exact = false) const {
    const auto letter = static_cast<int16_t>(text.empty() ? 0 : text.front() - 'A' + 1);
    Searched found;
    const WatchedArchive::Got got = watched_->Current();
    if (!got.archive) {
      found.error = got.error;
      return found;
    }
    static_cast<SearchResult&>(found) =
        SearchComune(got.archive->image(), text, province, exact, letter);
    return found;
  }
  // Lines of a search that must not fail.
  std::vector<std::string> Lines(const std::string& text, const std::string& province = "",
                                 bool exact = false) const {
    Searched found = Find(text, province, exact);
    EXPECT_FALSE(found.error) << found.error->description;
    return found.Lines();
  }
  // The record of the archive's current reading, which must be readable.
  std::optional<ComuneRecord> Fetch(int number) const {
    return FetchComune(archive().image(), number);
  }

 private:
  TempDir dir_;
  OpenedArchive archive_;
  std::unique_ptr<WatchedArchive> watched_;
  mutable std::shared_ptr<const PlaceIndex> held_;
};

// Trimmed names of the lines, in order.
inline std::vector<std::string> NamesOf(const std::vector<std::string>& lines) {
  std::vector<std::string> names;
  for (const std::string& line : lines) {
    std::string name = line.substr(6, 50);
    name.erase(name.find_last_not_of(' ') + 1);
    names.push_back(name);
  }
  return names;
}

}  // namespace zet::testing
