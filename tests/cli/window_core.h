// The code the window computes for six typed texts: its calculation core on the archive file,
// as the window reads it. What zet-cf must agree with.
#pragma once
#include <optional>
#include <string>

#include "archive/archive.h"
#include "archive/watched_archive.h"
#include "calc/calculation.h"
#include "engine/fiscal_code.h"
#include "engine/text1252.h"

namespace zet::testing {

// The 16 characters, or nothing when the window shows no code without a choice.
inline std::optional<std::string> WindowCode(const OpenedArchive& archive, const std::string& cgn,
                                             const std::string& nom, const std::string& nas,
                                             const std::string& sex, const std::string& comu,
                                             const std::string& prov) {
  const calc::Validation valid = calc::Validate({cgn, nom, nas, sex, comu, prov});
  if (valid.fault) return std::nullopt;
  // The window reads the real archive through one watched copy; so do these calls.
  static WatchedArchive watched(archive.ArchivePath);
  const WatchedArchive::Got got = watched.Current();
  if (!got.archive) return std::nullopt;
  const PlaceIndex& index = *got.archive;
  const calc::Search search = calc::SearchPlace(index, valid.query);
  if (search.found != calc::Found::One) return std::nullopt;
  const calc::Result result = calc::Finish(index, valid.query.person, search.candidates.front());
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
  FillCheckTable();
  return *opened.archive;
}

}  // namespace zet::testing
