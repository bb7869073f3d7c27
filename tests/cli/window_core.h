// The code the window computes for six typed texts, by the same steps as its calculation, on
// the archive file as the window reads it: what zet-cf must agree with.
#pragma once
#include <optional>
#include <string>

#include "archive/archive.h"
#include "engine/fiscal_code.h"
#include "engine/text1252.h"

namespace zet::testing {

// The 16 characters, or nothing when the window shows no code without a choice.
inline std::optional<std::string> WindowCode(const OpenedArchive& archive,
                                             const std::string& cgn, const std::string& nom,
                                             const std::string& nas, const std::string& sex,
                                             const std::string& comu, const std::string& prov) {
  InputState state;
  if (ValidateInput(cgn, nom, nas, sex, comu, prov, state) != 0) return std::nullopt;
  const SearchResult found =
      SearchComune(archive.ArchivePath, archive.header, UpperText(state.person.comune),
                   state.person.province, state.ExactMatch, state.InitialLetter);
  if (found.error || found.lines.size() != 1) return std::nullopt;
  const FetchResult fetched = FetchComune(archive.ArchivePath, RecordNumberOf(found.lines[0]));
  if (!fetched.record) return std::nullopt;
  std::string code;
  for (const char c : BuildCode(state.person, fetched.record->Code)) {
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
