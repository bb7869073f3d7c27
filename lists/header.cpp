#include "lists/header.h"

#include <array>

#include "engine/text1252.h"

namespace zet::lists {
namespace {

struct Name {
  Column column;
  std::string_view folded;
};

// Folded names; the first of each column is the one a message shows.
constexpr std::array kNames = std::to_array<Name>({
    {kSurname, "cognome"},
    {kFirstName, "nome"},
    {kBirthDate, "datadinascita"},
    {kBirthDate, "datanascita"},
    {kBirthDate, "natoil"},
    {kBirthDate, "natail"},
    {kBirthDate, "natoail"},
    {kBirthDate, "data"},
    {kSex, "sesso"},
    {kSex, "sessomf"},
    {kSex, "mf"},
    {kSex, "genere"},
    {kComune, "comune"},
    {kComune, "comunedinascita"},
    {kComune, "comunenascita"},
    {kComune, "luogodinascita"},
    {kComune, "natoa"},
    {kComune, "nataa"},
    {kComune, "natoaa"},
    {kProvince, "provincia"},
    {kProvince, "prov"},
    {kProvince, "siglaprovincia"},
    {kProvince, "provinciadinascita"},
    {kPlaceCode, "codiceluogo"},
    {kPlaceCode, "codicecatastale"},
    {kCode, "codicefiscale"},
    {kCode, "cf"},
});

constexpr std::array<std::string_view, kColumnCount> kShown = {
    "cognome", "nome", "data di nascita", "sesso", "comune", "provincia", "codice luogo",
    "codice fiscale"};

}  // namespace

std::string FoldName(std::string_view name) {
  const std::string cp = IsUtf8(name) ? Utf8ToCp1252(name) : std::string(name);
  std::string folded;
  for (const char ch : cp) {
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 'A' && c <= 'Z') {
      folded.push_back(static_cast<char>(c - 'A' + 'a'));
    } else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
      folded.push_back(ch);
    } else {
      for (const char plain : PlainLetters(c)) folded.push_back(static_cast<char>(plain | 0x20));
    }
  }
  return folded;
}

HeaderMatch MatchHeader(const std::vector<std::string>& names) {
  HeaderMatch match;
  match.at.fill(-1);
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string folded = FoldName(names[i]);
    for (const Name& n : kNames) {
      if (folded == n.folded && match.at[n.column] < 0) {
        match.at[n.column] = static_cast<int>(i);
        break;
      }
    }
  }
  for (const Column c : {kSurname, kFirstName, kBirthDate, kSex, kComune}) {
    if (match.at[c] < 0) match.missing.push_back(kShown[c]);
  }
  return match;
}

std::string MissingLine(const std::vector<std::string_view>& missing) {
  if (missing.empty()) return {};
  std::string line = missing.size() == 1 ? "manca la colonna " : "mancano le colonne ";
  for (std::size_t i = 0; i < missing.size(); ++i) {
    if (i > 0) line += ", ";
    line += missing[i];
  }
  return line;
}

}  // namespace zet::lists
