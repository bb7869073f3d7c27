#include "lists/suggest.h"

#include <algorithm>
#include <optional>

#include "engine/text1252.h"
#include "lists/short_forms.h"

namespace zet::lists {
namespace {

// Letters and digits only, upper case, accents dropped: "S. Donà di Piave" and "SAN DONA' DI
// PIAVE" compare by "SDONADIPIAVE" and "SANDONADIPIAVE".
std::string Key(std::string_view cp1252) {
  static constexpr std::string_view kFrom =
      "\xC0\xC1\xC2\xC3\xC4\xC5\xC7\xC8\xC9\xCA\xCB\xCC\xCD\xCE\xCF\xD1\xD2\xD3\xD4\xD5\xD6\xD9"
      "\xDA\xDB\xDC\xDD";
  static constexpr std::string_view kTo = "AAAAAACEEEEIIIINOOOOOUUUUY";
  std::string key;
  for (const char ch : UpperText(cp1252)) {
    if ((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9')) {
      key.push_back(ch);
    } else if (const std::size_t at = kFrom.find(ch); at != std::string_view::npos) {
      key.push_back(kTo[at]);
    }
  }
  return key;
}

// Edit distance, stopping early past limit.
std::size_t Distance(std::string_view a, std::string_view b, std::size_t limit) {
  if (a.size() > b.size() + limit || b.size() > a.size() + limit) return limit + 1;
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    std::size_t best = row[0];
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t up = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = up;
      best = std::min(best, row[j]);
    }
    if (best > limit) return limit + 1;
  }
  return row[b.size()];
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
  std::string shown;
};

}  // namespace

std::vector<std::string> Suggest(const ArchiveImage& archive, std::string_view comune,
                                 std::string_view province, bool foreign) {
  const std::string wanted = Key(comune);
  if (wanted.empty()) return {};
  const std::string prov(TrimBlanks(UpperText(province)));
  // A wrong letter or two in a short name, a few in a long one; none in a very short one.
  const std::size_t limit = wanted.size() < 4 ? 0 : std::max<std::size_t>(1, wanted.size() / 4);
  const std::vector<std::string> expanded = Expansions(comune, limit);

  std::vector<Near> near;
  const int last = static_cast<int>(archive.bytes.size() / kRecordSize);
  for (int n = 3; n <= last; ++n) {
    const std::optional<ComuneRecord> record = FetchComune(archive, n);
    if (!record) continue;
    const PlaceStatus status = StatusOf(record->Status);
    const bool state = status == PlaceStatus::Foreign;
    if (foreign && !state) continue;
    const std::string name(TrimBlanks(record->Name));
    const std::string key = Key(name);
    std::size_t score;
    if (std::find(expanded.begin(), expanded.end(), key) != expanded.end()) {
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
    std::string shown = name;
    if (!recordProv.empty()) shown += " (" + recordProv + ")";
    near.push_back({score, Cp1252ToUtf8(shown)});
  }
  std::stable_sort(near.begin(), near.end(),
                   [](const Near& a, const Near& b) { return a.score < b.score; });
  std::vector<std::string> out;
  for (const Near& n : near) {
    if (std::find(out.begin(), out.end(), n.shown) == out.end()) out.push_back(n.shown);
    if (out.size() == 3) break;
  }
  return out;
}

}  // namespace zet::lists
