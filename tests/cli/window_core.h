// The code the window computes for six typed texts: its calculation core on the archive file,
// as the window reads it. What zet-cf must agree with.
#pragma once
#include <optional>
#include <string>

#include "archive/archive.h"
#include "archive/place_lookup.h"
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
  // As the window holds it: the file in memory with its index.
  const LoadResult loaded = LoadArchive(archive.ArchivePath);
  if (!loaded.image) return std::nullopt;
  const PlaceIndex index(*loaded.image);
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
