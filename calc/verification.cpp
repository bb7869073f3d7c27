/*
 * Compares a decoded code with a typed person and words checks and comparisons as Windows-1252
 * report lines. CompareWithPerson validates the typed fields, searches the place index, picks one
 * fitting place, computes that person's code with Finish and compares it group by group. Each stop
 * on the way leaves its own Compared outcome in PersonComparison, which ComparisonReport turns
 * into one line. ArchiveUnreadable gives the same first stops when no archive can be read.
 * CheckReport words a CodeCheck with its place lookup and the dates built by PlaceAtBirthDates,
 * and the helpers in the unnamed namespace build parts of those sentences.
 */
#include "calc/verification.h"

#include <algorithm>
#include <cstdio>

#include "engine/fiscal_code.h"
#include "engine/message.h"
#include "engine/text1252.h"

namespace zet::calc {
namespace {

std::string Trimmed(std::string_view text) { return std::string(TrimBlanks(text)); }

// Keeps only the last two digits: 1980 gives '8' from 1980/10%10 and '0' from 1980%10, so "80"; 7
// gives "07".
std::string TwoDigits(int n) {
  return {static_cast<char>('0' + n / 10 % 10), static_cast<char>('0' + n % 10)};
}

// "una lettera al posto della cifra alla posizione 15", "lettere al posto delle cifre alle
// posizioni 14 e 15".
std::string Replacements(const std::vector<int>& positions) {
  // One position picks the singular wording. The items are separated by ", ", with " e " before
  // the last: {14, 15} gives "14 e 15", and {3, 14, 15} gives "3, 14 e 15".
  std::string out = positions.size() == 1 ? "una lettera al posto della cifra alla posizione "
                                          : "lettere al posto delle cifre alle posizioni ";
  for (std::size_t i = 0; i < positions.size(); ++i) {
    if (i > 0) out += i + 1 == positions.size() ? " e " : ", ";
    out += std::to_string(positions[i]);
  }
  return out;
}

// A validation message as one sentence of the report.
std::string Sentence(std::string_view text) {
  // OneLine flattens the message. A period is added only when it is missing, so it never doubles,
  // and an empty message stays empty.
  std::string line = OneLine(text);
  if (!line.empty() && line.back() != '.') line += '.';
  return line;
}

// The character itself, or its code point when it shows nothing (a tab, a control).
std::string CharacterShown(char c) {
  // Unsigned, so bytes above 0x7F compare as 128 to 255 and not as negative chars.
  const auto byte = static_cast<unsigned char>(c);
  // Below the blank, delete, the five bytes Windows-1252 leaves undefined, no-break space and
  // soft hyphen.
  constexpr std::string_view kBlind = "\x7F\x81\x8D\x8F\x90\x9D\xA0\xAD";
  if (byte >= 0x20 && kBlind.find(c) == std::string_view::npos) return std::string(1, c);
  char text[16];
  // Shows the byte value in hex: a tab, 0x09, becomes "U+0009". The 16-byte buffer holds the six
  // characters and the terminator.
  std::snprintf(text, sizeof text, "U+%04X", byte);
  return text;
}

// Uses the same separators as Replacements: {"A", "B", "C"} gives "A, B e C".
std::string Joined(const std::vector<std::string_view>& words) {
  std::string out;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i > 0) out += i + 1 == words.size() ? " e " : ", ";
    out += words[i];
  }
  return out;
}

// The archive's failure as the calculation's box names it.
std::string ArchiveFault(const ArchiveError& error) {
  // Only a Damaged archive gets the fixed wording; any other kind appends the error's own
  // description.
  if (error.kind == ArchiveError::Kind::Damaged) {
    return "l'archivio " + std::string(kArchiveName) +
           " \xE8 danneggiato o \xE8 stato sostituito";
  }
  return "errore nella lettura dell'archivio " + std::string(kArchiveName) + ": " +
         error.description;
}

}  // namespace

// Takes the same steps in the same order as CompareWithPerson: an undecoded code first, then a
// refused input, and only then the archive failure. Validate needs no archive, so those first two
// outcomes still come out the same.
PersonComparison ArchiveUnreadable(const CodeCheck& check, const Typed& typed,
                                   const ArchiveError& error) {
  PersonComparison out;
  // The default outcome is CodeUnreadable, so returning untouched reports exactly that.
  if (!check.decoded) return out;
  if (const Validation valid = Validate(typed); valid.fault) {
    out.outcome = Compared::InputRefused;
    out.fault = valid.fault;
    return out;
  }
  out.outcome = Compared::ArchiveFailed;
  out.error = error;
  return out;
}

PersonComparison CompareWithPerson(const PlaceIndex& archive, const CodeCheck& check,
                                   const Typed& typed) {
  PersonComparison out;
  if (!check.decoded) return out;

  // Validate normalises the fields; valid.query holds the normalised person and the text that the
  // search and the report both use.
  Validation valid = Validate(typed);
  if (valid.fault) {
    out.outcome = Compared::InputRefused;
    out.fault = valid.fault;
    return out;
  }
  out.person = valid.query.person;
  out.searchText = valid.query.searchText;

  Search search = SearchPlace(archive, valid.query);
  // None, TooMany and ArchiveFailed end the comparison here; One and Several go on to choose a
  // candidate.
  switch (search.found) {
    case Found::ArchiveFailed:
      out.outcome = Compared::ArchiveFailed;
      out.error = search.error;
      return out;
    case Found::None: out.outcome = Compared::PlaceNotFound; return out;
    case Found::TooMany: out.outcome = Compared::TooManyPlaces; return out;
    case Found::One:
    case Found::Several: break;
  }
  // More than one fitting place makes ComparisonReport add a line naming the place it compared
  // with.
  out.placesFitting = static_cast<int>(search.candidates.size());

  // The fitting place that bears the code's place code, if any; else the one named exactly as
  // typed; else the first.
  const auto& candidates = search.candidates;
  auto chosen = std::find_if(candidates.begin(), candidates.end(), [&](const Candidate& c) {
    // check.place is the place code decoded from the checked code, so choosing it makes the place
    // group agree whenever the typed comune allows it.
    return TrimBlanks(c.record.Code) == check.place;
  });
  if (chosen == candidates.end()) {
    chosen = std::find_if(candidates.begin(), candidates.end(), [&](const Candidate& c) {
      return TrimBlanks(c.record.Name) == out.searchText;
    });
  }
  // Found::One and Found::Several are taken to carry at least one candidate, because *chosen is
  // dereferenced below.
  if (chosen == candidates.end()) chosen = candidates.begin();

  const Result result = Finish(archive, out.person, *chosen);
  if (result.finished != Finished::Done) {
    // Finish's ArchiveFailed stays ArchiveFailed, and any other unfinished result is reported as
    // PlaceNotFound. The error is copied in both cases.
    out.outcome = result.finished == Finished::ArchiveFailed ? Compared::ArchiveFailed
                                                             : Compared::PlaceNotFound;
    out.error = result.error;
    return out;
  }
  out.place = result.record;
  out.computed = result.code;
  out.comparison = CompareCode(check, out.computed);
  out.outcome = Compared::Done;
  return out;
}

// Province and status share one pair of brackets: Prov "PD" with an earlier-name status gives
// "ABANO (PD, nome precedente)". An empty or "in vigore" status adds nothing, and with neither
// part the brackets are left out.
std::string PlaceName(const ComuneRecord& record) {
  std::string inside = Trimmed(record.Prov);
  const std::string_view status = StatusWord(record.Status);
  if (!status.empty() && status != "in vigore") {
    if (!inside.empty()) inside += ", ";
    inside += status;
  }
  std::string out = Trimmed(record.Name);
  if (!inside.empty()) out += " (" + inside + ")";
  return out;
}

std::string BirthDateText(const CodeCheck& check) {
  // The year is shown in two digits, and the full years follow: day 1, month 1, year 5 with years
  // {2005, 1905} gives "01/01/05 (2005 o 1905)".
  std::string out =
      TwoDigits(check.day) + "/" + TwoDigits(check.month) + "/" + TwoDigits(check.year);
  if (!check.years.empty()) {
    out += " (";
    for (std::size_t i = 0; i < check.years.size(); ++i) {
      if (i > 0) out += " o ";
      out += std::to_string(check.years[i]);
    }
    out += ")";
  }
  return out;
}

std::vector<PlaceAtBirth> PlaceAtBirthDates(const CodeCheck& check, const PlaceIndex& index) {
  std::vector<PlaceAtBirth> out;
  // An empty result leaves Overall at Unknown and keeps CheckReport from printing its at-birth
  // line.
  if (!check.decoded || !index.hasPeriods()) return out;
  for (const int year : check.years) {
    const CivilDate date{year, check.month, check.day};
    out.push_back({date, index.PlaceExistedOn(check.place, date)});
  }
  return out;
}

// Returns the common value only when all entries agree: {Yes, Yes} gives Yes, {Yes, No} gives
// Unknown.
Existed Overall(const std::vector<PlaceAtBirth>& atBirth) {
  if (atBirth.empty()) return Existed::Unknown;
  const Existed first = atBirth.front().existed;
  for (const PlaceAtBirth& p : atBirth) {
    if (p.existed != first) return Existed::Unknown;
  }
  return first;
}

std::string PlaceAtBirthText(const std::vector<PlaceAtBirth>& atBirth) {
  // all_of is true on an empty vector too, so no dates and all-Unknown dates both give the single
  // phrase.
  if (std::all_of(atBirth.begin(), atBirth.end(),
                  [](const PlaceAtBirth& p) { return p.existed == Existed::Unknown; })) {
    return "periodo non noto";
  }
  std::string out;
  for (const PlaceAtBirth& p : atBirth) {
    if (!out.empty()) out += ", ";
    // The full year is written here, unlike BirthDateText, because each entry is one particular
    // year.
    const std::string date = TwoDigits(p.date.day) + "/" + TwoDigits(p.date.month) + "/" +
                             std::to_string(p.date.year);
    switch (p.existed) {
      case Existed::Yes: out += "esisteva il " + date; break;
      case Existed::No: out += "non esisteva il " + date; break;
      case Existed::Unknown: out += "periodo non noto il " + date; break;
    }
  }
  return out;
}

std::string CheckReport(const CodeCheck& check, const PlaceLookup& lookup,
                        const std::vector<PlaceAtBirth>& atBirth) {
  std::string out = "Codice: " + check.code + "\n";
  if (check.valid) {
    out += check.omocodic ? "Esito: valido (omocodico)\n" : "Esito: valido\n";
  } else {
    out += "Esito: non valido\n";
    out += "Errore: " + check.error + "\n";
  }
  // An undecoded code has nothing more to report beyond its verdict and error.
  if (!check.decoded) return out;

  // Any sex other than 'F' is worded as male.
  out += std::string("Sesso: ") + (check.sex == 'F' ? "femminile" : "maschile") + "\n";
  out += "Nascita: " + BirthDateText(check) + "\n";

  out += "Luogo: " + check.place;
  // A lookup error takes precedence over the records. Otherwise the names follow the code, a space
  // before the first and ", " between the rest.
  if (lookup.error) {
    out += ", " + ArchiveFault(*lookup.error);
  } else if (lookup.records.empty()) {
    out += ", non presente nell'archivio";
  } else {
    for (std::size_t i = 0; i < lookup.records.size(); ++i)
      out += (i == 0 ? " " : ", ") + PlaceName(lookup.records[i]);
  }
  out += "\n";
  // The at-birth line appears only when the place was found and dates were computed for it.
  if (!lookup.error && !lookup.records.empty() && !atBirth.empty()) {
    out += "Luogo alla nascita: " + PlaceAtBirthText(atBirth) + "\n";
  }

  if (check.omocodic) {
    out += "Omocodia: s\xEC, " + Replacements(check.replaced) + "\n";
    out += "Codice base: " + check.baseCode + "\n";
  } else {
    out += "Omocodia: no\n";
  }
  return out;
}

std::string ComparisonReport(const PersonComparison& c) {
  std::string out = "Confronto con i dati: ";
  switch (c.outcome) {
    case Compared::CodeUnreadable: return out + "non possibile, il codice non si pu\xF2 leggere.\n";
    case Compared::InputRefused: {
      // The sentence's final period is dropped before the refused character is appended, so the
      // clause continues the same sentence. The field number in brackets is 0 when there is no
      // fault.
      std::string why = Sentence(c.fault ? c.fault->text : "");
      if (c.fault && !c.fault->character.empty()) {
        if (!why.empty() && why.back() == '.') why.pop_back();
        why += ", carattere non ammesso: " + CharacterShown(c.fault->character.front());
      }
      return out + "non possibile, " + why + " (campo n\xB0 " +
             std::to_string(c.fault ? static_cast<int>(c.fault->field) : 0) + ")\n";
    }
    case Compared::PlaceNotFound:
      return out + "non possibile, il comune \"" + c.searchText + "\" non \xE8 nell'archivio.\n";
    case Compared::TooManyPlaces:
      return out + "non possibile, troppi luoghi corrispondono a \"" + c.searchText +
             "\": scrivere pi\xF9 lettere del comune.\n";
    case Compared::ArchiveFailed:
      return out + "non possibile, " + ArchiveFault(c.error) + ".\n";
    case Compared::Done: break;
  }
  const PersonInput& p = c.person;
  out += Trimmed(p.surname) + " " + Trimmed(p.firstName) + ", " + p.birthDate + ", " + p.sex +
         ", " + PlaceName(c.place) + "\n";
  if (c.placesFitting > 1) {
    out += "(\"" + c.searchText + "\" corrisponde a " + std::to_string(c.placesFitting) +
           " luoghi dell'archivio; confronto con " + PlaceName(c.place) + ")\n";
  }
  out += "Codice calcolato: " + CompactCode(c.computed) + "\n";

  std::vector<std::string_view> differing;
  bool checkDiffers = false;
  for (const GroupComparison& g : c.comparison.groups) {
    std::string line = "  " + std::string(GroupName(g.group));
    // resize pads or cuts the indented group name to 26 columns and the code part to 32, so the
    // verdicts line up in one column.
    line.resize(26, ' ');
    line += g.inCode;
    line.resize(32, ' ');
    if (g.agrees) {
      line += "coincide";
    } else {
      line += "diverso, dai dati: " + g.computed;
      // The check character is kept out of the differing groups, so the closing sentence can tell
      // whether it alone differs.
      if (g.group == CodeGroup::Check)
        checkDiffers = true;
      else
        differing.push_back(GroupName(g.group));
    }
    out += line + "\n";
  }

  // The closing sentences are tried in order: identical, then omocodic variant, then only the
  // check character, then the differing groups. Two differing groups plus the check give the
  // plural wording and the "con essi" clause.
  if (c.comparison.identical) {
    out += "Il codice \xE8 quello che ZET calcola per questi dati.\n";
  } else if (c.comparison.omocodicVariant) {
    out += "Il codice \xE8 una variante omocodica di quello che ZET calcola per questi dati.\n";
  } else if (differing.empty() && checkDiffers) {
    out += "Il codice non corrisponde ai dati: differisce solo il carattere di controllo.\n";
  } else {
    out += "Il codice non corrisponde ai dati: ";
    out += differing.size() == 1 ? "differisce il gruppo " : "differiscono i gruppi ";
    out += Joined(differing);
    if (checkDiffers)
      out += differing.size() == 1 ? " (e con esso il carattere di controllo)"
                                   : " (e con essi il carattere di controllo)";
    out += ".\n";
  }
  return out;
}

}  // namespace zet::calc
