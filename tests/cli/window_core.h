// The code the window computes for six typed texts: its calculation core on the archive file,
// as the window holds it. What zet-cf must agree with.
#pragma once
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "archive/archive.h"
#include "archive/watched_archive.h"
#include "calc/calculation.h"
#include "engine/fiscal_code.h"
#include "engine/text1252.h"

namespace zet::testing {

// The archive as the window holds it, read once for every test of the program (the real one).
inline const PlaceIndex& WindowArchive(const OpenedArchive& archive) {
  static WatchedArchive watched(archive.ArchivePath);
  static std::shared_ptr<const PlaceIndex> held;
  held = watched.Current().archive;
  if (!held) throw std::runtime_error("cannot read " + archive.ArchivePath);
  return *held;
}

// The 16 characters, or nothing when the window shows no code without a choice.
inline std::optional<std::string> WindowCode(const OpenedArchive& archive, const std::string& cgn,
                                             const std::string& nom, const std::string& nas,
                                             const std::string& sex, const std::string& comu,
                                             const std::string& prov) {
  const calc::Validation valid = calc::Validate({cgn, nom, nas, sex, comu, prov});
  if (valid.fault) return std::nullopt;
  const PlaceIndex& window = WindowArchive(archive);
  const calc::Search search = calc::SearchPlace(window, valid.query);
  if (search.found != calc::Found::One) return std::nullopt;
  const calc::Result result = calc::Finish(window, valid.query.person, search.candidates.front());
  if (result.finished != calc::Finished::Done) return std::nullopt;
  std::string code;
  for (const char c : result.code) {
    if (c != ' ') code.push_back(c);
  }
  return code;
}

inline OpenedArchive RealArchive() {
  OpenResult opened = OpenArchive(ZET_PROGRAM_DIR);
  if (!opened.archive) throw std::runtime_error("no archive in " ZET_PROGRAM_DIR);
  return *opened.archive;
}

}  // namespace zet::testing
