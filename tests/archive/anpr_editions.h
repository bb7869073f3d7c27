// Editions of ANPR's archive of comuni made from the real May 2023 one, and the list of places as
// it stood before the changes that came after it: the fixtures of the update's tests.
#pragma once
#include <ctime>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "archive/places.h"

namespace zet::testing {

inline std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline std::string MayEdition() { return ReadText(ZET_ANPR_CSV); }
inline std::string PlacesCsv() { return ReadText(ZET_PLACES_CSV); }

// One line, fields split (quotes taken off; no field of these files holds a comma or a quote).
inline std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> fields(1);
  for (const char c : line) {
    if (c == ',') {
      fields.emplace_back();
    } else if (c != '"' && c != '\r') {
      fields.back() += c;
    }
  }
  return fields;
}

inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// ANPR's columns, as its file numbers them.
enum AnprField { kId = 0, kFrom = 1, kTo = 2, kIstat = 3, kCode = 4, kName = 5, kNameT = 6,
                 kState = 13, kProvince = 14 };

// A row as ANPR writes it: every field quoted but ID and ID_PROVINCIA.
inline std::string AnprLine(const std::vector<std::string>& f) {
  std::string line;
  for (std::size_t k = 0; k < f.size(); ++k) {
    if (k) line += ',';
    line += (k == 0 || k == 9) ? f[k] : "\"" + f[k] + "\"";
  }
  return line;
}

// The changes a newer edition brings: comuni that cease (their rows in force end on a day) and
// records that begin.
struct Ceasing {
  std::string code, name, lastDay;  // name empty: every name in force of the code
};
struct Beginning {
  std::string code, name, province, from, to;  // to empty: in force
};

inline std::string Edition(const std::string& base, const std::vector<Ceasing>& ceasing,
                           const std::vector<Beginning>& beginning) {
  std::vector<std::string> lines = Lines(base);
  std::string out = lines.front() + "\n";
  for (std::size_t k = 1; k < lines.size(); ++k) {
    std::vector<std::string> f = Split(lines[k]);
    for (const Ceasing& c : ceasing) {
      if (f[kCode] == c.code && f[kState] == "A" && (c.name.empty() || f[kName] == c.name)) {
        f[kTo] = c.lastDay;
        f[kState] = "C";
        f[12] = "";  // a ceased comune has no prefecture
      }
    }
    out += AnprLine(f) + "\n";
  }
  int id = 900000;
  for (const Beginning& b : beginning) {
    out += AnprLine({std::to_string(id++), b.from, b.to.empty() ? "9999-12-31" : b.to, "999999",
                     b.code, b.name, b.name, "", "", "99", "999", "99", b.to.empty() ? b.province : "",
                     b.to.empty() ? "A" : "C", b.province, "", "2024-01-22", ""}) +
           "\n";
  }
  return out;
}

// The edition of the tests: the May 2023 one with SOVIZZO (M436) formed on 22/01/2024 from
// SOVIZZO (I879) and GAMBUGLIANO (D902), which cease, and POPOLI renamed POPOLI TERME.
inline std::string NewerEdition() {
  return Edition(MayEdition(),
                 {{"I879", "", "2024-01-21"}, {"D902", "", "2024-01-21"}, {"G878", "", "2023-11-30"}},
                 {{"M436", "SOVIZZO", "VI", "2024-01-22", ""},
                  {"G878", "POPOLI TERME", "PE", "2023-12-01", ""}});
}

constexpr const char* kMayEnds = "2023-05-01";

// Every change of data/places.csv after the May 2023 edition, as ANPR rows.
inline std::string EditionWithLaterChanges() {
  std::vector<Ceasing> ceasing;
  std::vector<Beginning> beginning;
  const std::vector<std::string> lines = Lines(PlacesCsv());
  for (std::size_t k = 1; k < lines.size(); ++k) {
    const std::vector<std::string> f = Split(lines[k]);
    const std::string &code = f[0], &name = f[1], &province = f[2], &status = f[4],
                      &from = f[5], &to = f[6];
    if (status == "e") continue;
    if (from >= kMayEnds) {
      beginning.push_back({code, name, province, from, to});
    } else if (to >= kMayEnds) {
      ceasing.push_back({code, name, to});
    }
  }
  return Edition(MayEdition(), ceasing, beginning);
}

// data/places.csv as it stood before those changes: what began after drops, what ended after is
// in force again with the postal code of its successor (the same code, or the comune of its
// province that began the next day).
inline std::string PlacesBeforeLaterChanges() {
  const std::vector<std::string> lines = Lines(PlacesCsv());
  std::vector<std::vector<std::string>> rows;
  for (std::size_t k = 1; k < lines.size(); ++k) rows.push_back(Split(lines[k]));
  const auto nextDay = [](const std::string& iso) {
    std::tm t{};
    t.tm_year = std::stoi(iso.substr(0, 4)) - 1900;
    t.tm_mon = std::stoi(iso.substr(5, 2)) - 1;
    t.tm_mday = std::stoi(iso.substr(8, 2)) + 1;
    t.tm_hour = 12;
    std::mktime(&t);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &t);
    return std::string(text);
  };
  std::string out = lines.front() + "\n";
  for (std::vector<std::string> f : rows) {
    if (f[4] != "e" && f[5] >= kMayEnds) continue;
    if (f[4] != "e" && f[6] >= kMayEnds) {
      for (const auto& g : rows) {
        if (g[4] == "#" && (g[0] == f[0] || (g[2] == f[2] && g[5] == nextDay(f[6])))) {
          f[3] = g[3];
          break;
        }
      }
      f[4] = "#";
      f[6] = "";
    }
    out += f[0] + "," + f[1] + "," + f[2] + "," + f[3] + "," + f[4] + "," + f[5] + "," + f[6] + "\n";
  }
  return out;
}

// A list of places in the form of data/places.csv as an archive, through the archive's own check
// and writer.
inline std::string ArchiveFromPlaces(const std::string& csv) {
  const std::vector<std::string> lines = Lines(csv);
  std::vector<Place> places;
  for (std::size_t k = 1; k < lines.size(); ++k) {
    const std::vector<std::string> f = Split(lines[k]);
    places.push_back(CheckedPlace(static_cast<int>(k + 1), {f[0], f[1], f[2], f[3], f[4], f[5], f[6]}));
  }
  return ArchiveOf(std::move(places));
}

}  // namespace zet::testing
