// The calculation's steps as the command line uses them, on the archive held in memory.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archive/archive.h"
#include "engine/fiscal_code.h"

namespace zet::cli::core {

// Validate casts the validator's error field number straight to this type, so these values must
// keep matching the numbers it reports.
enum class Field : int16_t {
  Surname = 1,
  FirstName = 2,
  BirthDate = 3,
  Comune = 4,
  Province = 5,
  Sex = 6
};

struct Typed {
  std::string surname;
  std::string firstName;
  std::string birthDate;
  std::string sex;
  std::string comune;
  std::string province;
};

struct InputFault {
  Field field = Field::Surname;
  std::string text;
};

struct Query {
  PersonInput person;
  std::string searchText;
  bool exactMatch = false;
  // exactMatch and initialLetter are copied from the validator's state and passed unchanged to
  // SearchComune.
  int16_t initialLetter = 0;
};

struct [[nodiscard]] Validation {
  std::optional<InputFault> fault;
  Query query;
};
Validation Validate(const Typed& typed);

// SearchPlace calls any count above this TooMany, so a Several search always holds fewer than
// kMaxListed lines.
inline constexpr int kMaxChoices = kMaxListed - 1;

enum class Found { None, One, Several, TooMany, ArchiveFailed };

struct [[nodiscard]] Search {
  Found found = Found::None;
  std::vector<std::string> lines;
  ArchiveError error;
};
Search SearchPlace(const ArchiveImage& archive, const Query& query);

enum class Finished { Done, LineGone, ArchiveFailed };

struct [[nodiscard]] Result {
  // Defaults to LineGone, which is what Finish returns when the line's record cannot be fetched.
  Finished finished = Finished::LineGone;
  ComuneRecord record;
  std::string code;
  StatusView status;
  ArchiveError error;
};
Result Finish(const ArchiveImage& archive, const PersonInput& person, std::string_view line);

}  // namespace zet::cli::core
