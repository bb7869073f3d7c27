/*
 * Recognises the columns of a header row from the words of their names. Each name is converted to
 * Windows-1252 and folded to lower-case, unaccented letters and digits. It is then split into
 * words: a bracketed hint is dropped, lone letters are joined and glued stems are split. Those
 * words give zero or more roles per column. MatchHeader applies the user's choices first, then
 * records each role's first column, the conflicts, the needed roles that are missing and the
 * unused columns, and MissingLine and RefusalOf turn outcomes into messages. kWord and kShown are
 * indexed by Column, so their order must follow the Column values.
 */
#include "lists/header.h"

#include <algorithm>
#include <array>

#include "engine/message.h"
#include "engine/text1252.h"
#include "lists/text.h"

namespace zet::lists {
namespace {

constexpr std::array<std::string_view, kColumnCount> kWord = {
    "cognome", "nome", "data", "sesso", "comune", "provincia", "codice_luogo", "codice", "stato"};
constexpr std::array<std::string_view, kColumnCount> kShown = {
    "cognome",  "nome",         "data di nascita", "sesso",       "comune",
    "provincia", "codice luogo", "codice fiscale",  "stato estero"};

// A letter or digit folded to lower case without its accent; 0 for anything else.
char Folded(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<char>(c - 'A' + 'a');
  if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return static_cast<char>(c);
  // Any other byte is reduced to the first of its plain letters, made lower case by setting bit
  // 0x20; a byte with no plain letter gives 0 and is dropped by callers.
  const std::string_view plain = PlainLetters(c);  // a ligature by its first letter
  return plain.empty() ? 0 : static_cast<char>(plain.front() | 0x20);
}

// The name with only its letters and digits, folded: what a chosen header is compared by.
std::string Squeezed(std::string_view name) {
  std::string out;
  // Converting first makes each accented letter a single byte Folded can handle; "Codice Fiscale"
  // and "C.F." squeeze to "codicefiscale" and "cf".
  for (const char ch : ToCp1252(name)) {
    if (const char f = Folded(static_cast<unsigned char>(ch))) out.push_back(f);
  }
  return out;
}

// Words written together ("DataNascita", "codicefiscale", "natoil"): a stem and what follows
// it are two words when what follows is one of the words these names go on with.
void SplitGlued(const std::string& word, std::vector<std::string>& out) {
  static constexpr std::string_view kStems[] = {
      "codice", "cod", "data", "dt", "luogo", "comune", "citta", "provincia", "prov",
      "sigla", "stato", "nazione", "paese", "nato", "nata", "sesso"};
  static constexpr std::string_view kTails[] = {"nasc", "fisc", "luogo", "catast", "prov",
                                                "ester", "il", "a", "mf"};
  // A word must run past its stem, and a joint is skipped only when something follows it.
  // "datanascita" gives data, nascita; "codicedelluogo" skips "del" and gives codice, luogo. The
  // rest is split again recursively; a word where no stem is followed by a tail is kept whole.
  for (const std::string_view stem : kStems) {
    if (word.size() <= stem.size() || !word.starts_with(stem)) continue;
    std::string_view rest = std::string_view(word).substr(stem.size());
    for (const std::string_view joint : {"della", "del", "di"}) {
      if (rest.size() > joint.size() && rest.starts_with(joint)) {
        rest.remove_prefix(joint.size());
        break;
      }
    }
    for (const std::string_view tail : kTails) {
      if (rest.starts_with(tail)) {
        out.emplace_back(stem);
        SplitGlued(std::string(rest), out);
        return;
      }
    }
  }
  out.push_back(word);
}

// With brackets false, text inside ( ) or [ ] is skipped, nested by depth; with brackets true the
// brackets only separate words.
std::vector<std::string> Words(std::string_view cp, bool brackets) {
  std::vector<std::string> words;
  std::string word;
  int depth = 0;
  bool single = false;  // the last word was a lone letter, as in C.F. or M/F
  const auto end = [&] {
    if (word.empty()) return;
    const bool letter = word.size() == 1 && word[0] >= 'a' && word[0] <= 'z';
    // "C.F." gives c, then f joins it as cf; "M/F" gives mf, but "C F" stays c, f because a space
    // clears single.
    if (letter && single) {
      words.back() += word;
    } else {
      words.push_back(word);
    }
    single = letter;
    word.clear();
  };
  for (const char ch : cp) {
    if (!brackets && (ch == '(' || ch == '[')) {
      end();
      ++depth;
      continue;
    }
    if (!brackets && (ch == ')' || ch == ']') && depth > 0) {
      --depth;
      continue;
    }
    if (depth > 0) continue;
    if (const char f = Folded(static_cast<unsigned char>(ch))) {
      word.push_back(f);
    } else {
      end();
      // Only a dot or a slash keeps lone letters together: C.F., M/F.
      if (ch != '.' && ch != '/') single = false;
    }
  }
  end();
  std::vector<std::string> split;
  for (const std::string& w : words) SplitGlued(w, split);
  return split;
}

using Roles = std::vector<Column>;

// The roles a header's words can be.
Roles RolesOf(const std::vector<std::string>& words) {
  // A column can get several roles: "Nome e cognome" yields surname and first name, which
  // MatchHeader reports as a conflict. "Data di nascita" gives birth date, "nato il" birth date
  // and "nato a" comune.
  const auto is = [&](std::string_view w) {
    return std::find(words.begin(), words.end(), w) != words.end();
  };
  const auto starts = [&](std::string_view p) {
    return std::any_of(words.begin(), words.end(),
                       [p](const std::string& w) { return w.starts_with(p); });
  };
  // Where a person lives, or whose citizen, is never where one was born.
  if (starts("resid") || starts("domicil") || starts("abitaz") || starts("cittadin") ||
      starts("nazionalit")) {
    return {};
  }
  // Code and place code return a single role before the place words are tried, so "Codice luogo"
  // is a place code and not a comune.
  if (((starts("cod") || is("c")) && starts("fisc")) || is("cf")) return {kCode};
  if (starts("cod") && (is("luogo") || starts("catast") || is("belfiore"))) return {kPlaceCode};
  const bool born = is("nato") || is("nata");
  const bool placeWord = is("luogo") || is("comune") || is("citta") || is("localita");
  Roles roles;
  if (is("cognome") || is("cognomi")) roles.push_back(kSurname);
  if (is("nome") || is("nomi")) roles.push_back(kFirstName);
  // A lone "data" counts as the birth date; "data" beside other words needs a word starting with
  // nasc.
  if (((is("data") || is("dt")) && (starts("nasc") || words.size() == 1)) ||
      (born && (is("il") || is("ail")))) {
    roles.push_back(kBirthDate);
  }
  if (is("sesso") || is("genere") || is("sex") || is("mf")) roles.push_back(kSex);
  if (placeWord || (born && (is("a") || is("aa")) && !is("il"))) roles.push_back(kComune);
  if (is("pr") || is("prov") || starts("provinc") || is("sigla")) roles.push_back(kProvince);
  // "Stato estero" is a state only when no place word is present, so "Comune o stato estero" stays
  // a comune.
  if ((is("stato") || is("nazione") || is("paese")) && (starts("ester") || starts("nasc")) &&
      !placeWord) {
    roles.push_back(kState);
  }
  return roles;
}

}  // namespace

std::vector<std::string> HeaderWords(std::string_view name) {
  const std::string cp = ToCp1252(name);
  // If every word was inside brackets, as in "(M/F)", the name is read again with the brackets'
  // contents kept, giving mf.
  std::vector<std::string> words = Words(cp, false);
  // A name that is all hint, as "(M/F)": its words.
  return words.empty() ? Words(cp, true) : words;
}

std::optional<Column> RoleNamed(std::string_view word) {
  for (const Column c : kRoles) {
    if (kWord[c] == word) return c;
  }
  return std::nullopt;
}

std::string_view RoleWord(Column role) { return kWord[role]; }
std::string_view RoleShown(Column role) { return kShown[role]; }

HeaderMatch MatchHeader(const std::vector<std::string>& names,
                        const std::vector<ColumnChoice>& choices) {
  HeaderMatch match;
  match.at.fill(-1);
  std::vector<Roles> roles(names.size());
  for (std::size_t i = 0; i < names.size(); ++i) roles[i] = RolesOf(HeaderWords(names[i]));
  // The user's word comes first: the column chosen is that role only, and no other column is.
  for (const ColumnChoice& choice : choices) {
    // Removing a chosen role from every column means only the chosen column can hold it; with an
    // empty header the role is left unread.
    for (Roles& r : roles) std::erase(r, choice.role);
  }
  std::array<bool, kColumnCount> chosen{};  // a header named for it, found or not
  for (const ColumnChoice& choice : choices) {
    if (choice.header.empty()) continue;
    chosen[choice.role] = true;
    const std::string want = Squeezed(choice.header);
    bool found = false;
    // Only the first column whose squeezed name matches takes the choice, and it loses any roles
    // it had by its words. chosen stays set even when nothing matched, so the role is reported in
    // notFound rather than in missing.
    for (std::size_t i = 0; i < names.size() && !found; ++i) {
      if (Squeezed(names[i]) == want) {
        roles[i] = {choice.role};
        found = true;
      }
    }
    if (!found) match.notFound.push_back(choice.header);
  }
  const auto said = [&](std::size_t i) { return names[i]; };
  std::array<std::vector<std::size_t>, kColumnCount> columns;
  for (std::size_t i = 0; i < names.size(); ++i) {
    for (const Column c : roles[i]) columns[c].push_back(i);
    if (roles[i].size() > 1) {
      std::vector<std::string> shown;
      for (const Column role : roles[i]) shown.emplace_back(kShown[role]);
      const std::string line =
          "la colonna " + said(i) + " pu\xC3\xB2 essere " + Enumerated(shown, "o");
      match.conflict += (match.conflict.empty() ? "" : "; ") + line;
    }
    // A column with no role is listed as unused only if its name has a letter or digit, so blank
    // or punctuation-only headers are not reported.
    if (roles[i].empty() && !Squeezed(names[i]).empty()) match.unused.push_back(i);
    if (!roles[i].empty()) ++match.read;
  }
  for (const Column c : kRoles) {
    if (columns[c].size() > 1) {
      std::vector<std::string> named;
      for (const std::size_t k : columns[c]) named.emplace_back(said(k));
      std::string line = "le colonne " + Enumerated(named);
      line += " sono tutte " + std::string(kShown[c]);
      // With exactly two columns the wording becomes " entrambe "; 7 is the length of " tutte ".
      if (columns[c].size() == 2) line.replace(line.rfind(" tutte "), 7, " entrambe ");
      match.conflict += (match.conflict.empty() ? "" : "; ") + line;
    }
    // The first column in row order is taken even when several claim the role; the conflict text
    // is what flags it.
    if (!columns[c].empty()) match.at[c] = static_cast<int>(columns[c].front());
  }
  // Only these five roles are required; province, state, code and place code may be absent.
  for (const Column c : {kSurname, kFirstName, kBirthDate, kSex, kComune}) {
    if (match.at[c] < 0 && !chosen[c]) match.missing.push_back(kShown[c]);
  }
  return match;
}

std::string_view RefusalOf(HeaderRead read) {
  switch (read) {
    case HeaderRead::TooLong:
      return "la prima riga supera 1 MB: non \xC3\xA8 l'intestazione di una lista";
    // Empty and Read both fall through to the empty-list message; only TooLong has its own.
    case HeaderRead::Empty:
    case HeaderRead::Read: break;
  }
  return "la lista \xC3\xA8 vuota: manca anche l'intestazione";
}

std::string MissingLine(const HeaderMatch& match) {
  std::string line;
  if (!match.missing.empty()) {
    // The missing roles follow a singular or plural prefix, and each chosen header not found is
    // added after "; ". The line is empty when both lists are empty.
    line = match.missing.size() == 1 ? "manca la colonna " : "mancano le colonne ";
    for (std::size_t i = 0; i < match.missing.size(); ++i) {
      if (i > 0) line += ", ";
      line += match.missing[i];
    }
  }
  for (const std::string& h : match.notFound) {
    line += (line.empty() ? "" : "; ") + std::string("non c'\xC3\xA8 la colonna ") + h;
  }
  return line;
}

}  // namespace zet::lists
