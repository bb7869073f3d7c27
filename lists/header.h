// The header line as people write it: each column recognised by the words of its name (case,
// accents, abbreviation dots and a hint in brackets ignored), in any order, on whichever of the
// first rows it stands.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lists/csv.h"
#include "lists/row.h"

namespace zet::lists {

// The header is looked for among this many non-empty rows from the top.
inline constexpr std::size_t kHeaderSearchRows = 30;

// The words of a name, as compared: "Data di nascita (gg/mm/aaaa)" gives data, di, nascita;
// "C.F." gives cf. UTF-8 (or Windows-1252) in.
std::vector<std::string> HeaderWords(std::string_view name);

// A role as the user names it: cognome, nome, data, sesso, comune, provincia, stato, codice,
// codice_luogo.
std::optional<Column> RoleNamed(std::string_view word);
std::string_view RoleWord(Column role);
// As a message shows it: "data di nascita".
std::string_view RoleShown(Column role);
// Every role, in the order a user reads them.
inline constexpr Column kRoles[] = {kSurname,  kFirstName, kBirthDate, kSex, kComune,
                                    kProvince, kState,     kCode,      kPlaceCode};

// The user's word on one role: the column headed `header` (compared as HeaderWords compares
// them) is read for it; an empty header: the role is not read.
struct ColumnChoice {
  Column role;
  std::string header;
};

struct HeaderMatch {
  ColumnMap at{};                         // each role's column, -1 where missing
  std::vector<std::string_view> missing;  // the needed roles not found, as shown
  std::vector<std::string> notFound;      // chosen headers the row does not have
  std::string conflict;      // set: a column that could be two roles, or two for one role
  std::vector<std::size_t> unused;  // named columns read for no role
  std::size_t read = 0;             // columns read for a role
  // Every needed role has a column (conflicts aside), in three columns at least (a title that
  // names them all in one cell is no header): this row is the header.
  bool Header() const { return missing.empty() && notFound.empty() && read >= 3; }
};
HeaderMatch MatchHeader(const std::vector<std::string>& names,
                        const std::vector<ColumnChoice>& choices = {});

// "mancano le colonne data di nascita, sesso", or empty when none is missing.
std::string MissingLine(const HeaderMatch& match);
// Why a CSV list is refused before its header: its first line, or null bytes in it.
std::string_view RefusalOf(HeaderRead read);
inline constexpr std::string_view kNullBytes = "il file non \xC3\xA8 un CSV (contiene byte nulli)";

}  // namespace zet::lists
