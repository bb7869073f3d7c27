#include "lists/suggest.h"

#include <algorithm>
#include <optional>

#include "calc/place_name.h"
#include "engine/text1252.h"
#include "lists/short_forms.h"

namespace zet::lists {
namespace {

// Letters and digits only, upper case, accents dropped: "S. Donà di Piave" and "SAN DONA' DI
// PIAVE" compare by "SDONADIPIAVE" and "SANDONADIPIAVE".
std::string Key(std::string_view cp1252) {
  std::string key;
  for (const char ch : UpperText(cp1252)) {
    if ((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9')) {
      key.push_back(ch);
    } else {
      for (const char plain : PlainLetters(static_cast<unsigned char>(ch))) {
        key.push_back(static_cast<char>(UpperChar(static_cast<unsigned char>(plain))));
      }
    }
  }
  return key;
}

// Edit distance, two neighbouring letters swapped counting as one slip (MILNAO, RMOA), stopping
// early past limit.
std::size_t Distance(std::string_view a, std::string_view b, std::size_t limit) {
  if (a.size() > b.size() + limit || b.size() > a.size() + limit) return limit + 1;
  std::vector<std::size_t> before(b.size() + 1), row(b.size() + 1), next(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    next[0] = i;
    std::size_t best = next[0];
    for (std::size_t j = 1; j <= b.size(); ++j) {
      next[j] =
          std::min({row[j] + 1, next[j - 1] + 1, row[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        next[j] = std::min(next[j], before[j - 2] + 1);
      }
      best = std::min(best, next[j]);
    }
    if (best > limit) return limit + 1;
    std::swap(before, row);
    std::swap(row, next);
  }
  return row[b.size()];
}

// The two names of a bilingual comune written together ("Bolzano Bozen", "Bolzano/Bozen"): the
// keys of each way to cut the text in two at a blank, a slash or a hyphen.
std::vector<std::pair<std::string, std::string>> Halves(std::string_view comune) {
  std::vector<std::pair<std::string, std::string>> out;
  for (std::size_t at = 0; at < comune.size(); ++at) {
    const char c = comune[at];
    if (c != ' ' && c != '/' && c != '-') continue;
    std::string left = Key(comune.substr(0, at)), right = Key(comune.substr(at + 1));
    if (!left.empty() && !right.empty()) out.emplace_back(std::move(left), std::move(right));
  }
  return out;
}

// The names the short forms make of comune, as keys; a short form misspelt a little counts.
std::vector<std::string> Expansions(std::string_view comune, std::size_t limit) {
  const std::string upper(TrimBlanks(UpperText(comune)));
  std::vector<std::string> keys;
  for (const ShortForm& f : kShortNames) {
    if (Distance(Key(upper), Key(f.written), limit) <= limit) keys.push_back(Key(f.stored));
  }
  for (const ShortForm& f : kShortWords) {
    if (upper.starts_with(f.written) && upper.size() > f.written.size()) {
      std::string rest(TrimBlanks(std::string_view(upper).substr(f.written.size())));
      keys.push_back(Key(std::string(f.stored) + " " + rest));
    }
  }
  return keys;
}

struct Near {
  std::size_t score;  // lower is nearer
  Suggestion place;
};

}  // namespace

std::string ReadProvince(const ArchiveImage& archive, std::string_view province) {
  std::string plain;
  for (const char c : TrimBlanks(province)) {
    if (c != '(' && c != ')' && c != '.') plain.push_back(c);
  }
  const std::string upper(TrimBlanks(UpperText(plain)));
  if (upper.size() <= 2) return upper.size() == 2 ? upper : std::string(province);
  const std::string key = Key(upper);
  for (const ShortForm& f : kProvinceNames) {
    if (key == f.written) return std::string(f.stored);
  }
  // The name of a chief town stands for its province: the one province of the comuni in force
  // bearing that name.
  std::string found;
  const int last = std::min(static_cast<int>(archive.bytes.size() / kRecordSize),
                            archive.header.LetterIndex[26] - 1);
  for (int n = 3; n <= last; ++n) {
    const std::optional<ComuneRecord> record = FetchComune(archive, n);
    if (!record || StatusOf(record->Status) != PlaceStatus::InForce) continue;
    if (Key(TrimBlanks(record->Name)) != key) continue;
    const std::string prov(TrimBlanks(record->Prov));
    if (!found.empty() && found != prov) return std::string(province);
    found = prov;
  }
  return found.size() == 2 ? found : std::string(province);
}

std::string_view CurrentProvince(std::string_view province) {
  for (const ShortForm& f : kFormerProvinces) {
    if (province == f.written) return f.stored;
  }
  return {};
}

std::vector<std::string> ShortFormReadings(std::string_view comune) {
  const std::string upper(TrimBlanks(UpperText(comune)));
  std::vector<std::string> out;
  for (const ShortForm& f : kShortNames) {
    if (Key(upper) == Key(f.written)) out.emplace_back(f.stored);
  }
  for (const ShortForm& f : kShortWords) {
    if (!upper.starts_with(f.written) || upper.size() <= f.written.size()) continue;
    // STA and STO are words of their own (STAZZEMA is no SANTA ZZEMA).
    if (!f.written.ends_with('.') && upper[f.written.size()] != ' ') continue;
    const std::string_view rest = TrimBlanks(std::string_view(upper).substr(f.written.size()));
    if (rest.empty()) continue;
    const std::string_view joint = f.stored.ends_with('\'') ? "" : " ";
    out.push_back(std::string(f.stored) + std::string(joint) + std::string(rest));
  }
  return out;
}

std::vector<Suggestion> Suggest(const ArchiveImage& archive, std::string_view comune,
                                 std::string_view province, bool foreign) {
  const std::string wanted = Key(comune);
  if (wanted.empty()) return {};
  const std::string prov(TrimBlanks(UpperText(province)));
  // A wrong letter or two in a short name, a few in a long one; none in a very short one.
  const std::size_t limit = wanted.size() < 4 ? 0 : std::max<std::size_t>(1, wanted.size() / 4);
  const std::vector<std::string> expanded = Expansions(comune, limit);

  std::vector<Near> near;
  // The records end where the letter index says: the sections after them hold no places.
  const int last = std::min(static_cast<int>(archive.bytes.size() / kRecordSize),
                            archive.header.LetterIndex[26] - 1);
  const auto halves = Halves(comune);
  // Names equal to one half, by code: a code that both halves name is the bilingual comune.
  std::vector<std::pair<std::string, std::size_t>> halfCodes;  // code, half (0 left, 1 right)
  if (!halves.empty()) {
    for (int n = 3; n <= last; ++n) {
      const std::optional<ComuneRecord> record = FetchComune(archive, n);
      if (!record) continue;
      const std::string key = Key(TrimBlanks(record->Name));
      for (const auto& [left, right] : halves) {
        if (key == left) halfCodes.emplace_back(record->Code, 0);
        if (key == right) halfCodes.emplace_back(record->Code, 1);
      }
    }
  }
  const auto bothHalves = [&halfCodes](const std::string& code) {
    bool left = false, right = false;
    for (const auto& [c, half] : halfCodes) {
      if (c != code) continue;
      (half == 0 ? left : right) = true;
    }
    return left && right;
  };
  for (int n = 3; n <= last; ++n) {
    const std::optional<ComuneRecord> record = FetchComune(archive, n);
    if (!record) continue;
    const PlaceStatus status = StatusOf(record->Status);
    const bool state = status == PlaceStatus::Foreign;
    if (foreign && !state) continue;
    const std::string name(TrimBlanks(record->Name));
    const std::string key = Key(name);
    std::size_t score;
    if (std::find(expanded.begin(), expanded.end(), key) != expanded.end() ||
        (!halfCodes.empty() && bothHalves(record->Code))) {
      score = 0;
    } else {
      const std::size_t d = Distance(wanted, key, limit);
      if (d > limit) continue;
      score = 1 + d;
    }
    // Places of the province given first, then places still in being.
    score *= 4;
    const std::string recordProv(TrimBlanks(record->Prov));
    if (!prov.empty() && recordProv != prov) score += 2;
    if (status != PlaceStatus::InForce && !state) score += 1;
    near.push_back({score,
                    {Cp1252ToUtf8(calc::WrittenName(record->Name)), recordProv,
                     std::string(TrimBlanks(record->Code)), Cp1252ToUtf8(calc::PlaceLabel(*record))}});
  }
  std::stable_sort(near.begin(), near.end(),
                   [](const Near& a, const Near& b) { return a.score < b.score; });
  std::vector<Suggestion> out;
  for (Near& n : near) {
    const auto same = [&n](const Suggestion& s) { return s.label == n.place.label; };
    if (std::find_if(out.begin(), out.end(), same) == out.end()) out.push_back(std::move(n.place));
    if (out.size() == 3) break;
  }
  return out;
}

}  // namespace zet::lists
