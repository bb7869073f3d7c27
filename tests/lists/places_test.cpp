// The list rule: a comune equal to one stored name is that place even without "|".
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "archive/fixture.h"
#include "calc/calculation.h"
#include "archive/periods.h"
#include "archive/place_lookup.h"
#include "lists/places.h"
#include "lists/suggest.h"
#include "lists/text.h"
#include "engine/text1252.h"

namespace {

using zet::calc::Found;
using zet::testing::Fixture;
using zet::testing::Rec;

std::vector<std::string> NamesOf(const std::vector<zet::calc::Candidate>& candidates) {
  std::vector<std::string> names;
  for (const zet::calc::Candidate& c : candidates) {
    names.emplace_back(zet::TrimBlanks(c.record.Name));
  }
  return names;
}

std::vector<int> NumbersOf(const std::vector<zet::calc::Candidate>& candidates) {
  std::vector<int> numbers;
  for (const zet::calc::Candidate& c : candidates) numbers.push_back(c.recordNumber);
  return numbers;
}

std::vector<int> NumbersOf(const std::vector<const zet::calc::Candidate*>& candidates) {
  std::vector<int> numbers;
  for (const zet::calc::Candidate* c : candidates) numbers.push_back(c->recordNumber);
  return numbers;
}

zet::ArchiveImage Image(const std::string& path) {
  zet::LoadResult loaded = zet::LoadArchive(path);
  if (!loaded.image) throw std::runtime_error("no archive at " + path);
  return std::move(*loaded.image);
}

zet::calc::Query QueryOf(const std::string& comune, const std::string& province) {
  zet::calc::Typed typed{"ROSSI", "MARIO", "01/01/80", "M", zet::lists::ToCp1252(comune), province};
  const zet::calc::Validation valid = zet::calc::Validate(typed);
  if (valid.fault) throw std::runtime_error("refused: " + comune);
  return valid.query;
}

std::string Sample() {
  return zet::WriteArchive({Rec("CASTEL", "AQ", "C001"), Rec("CASTEL DI SANGRO", "AQ", "C002"),
                            Rec("CASTELLO", "CO", "C003"), Rec("CASTELLO", "TN", "C004"),
                            Rec("CASTELLO DI GODEGO", "TV", "C005"), Rec("ROMA", "RM", "H501"),
                            Rec("ROMAGNANO", "TN", "H517")});
}

struct Case {
  std::string comune;
  std::string province;
  Found found;
  std::vector<std::string> names;
};

TEST(ListSearch, AnEqualNameIsThatPlace) {
  const Fixture f(Sample());
  const zet::ArchiveImage image = Image(f.path());
  const zet::PlaceIndex index(image);
  const std::vector<Case> cases = {
      // Equal to one stored name: that place, where the window would offer a list.
      {"Roma", "", Found::One, {"ROMA"}},
      {"castel", "", Found::One, {"CASTEL"}},
      // Equal to names in two provinces: those two, not every name that begins so.
      {"Castello", "", Found::Several, {"CASTELLO", "CASTELLO"}},
      {"Castello", "TN", Found::One, {"CASTELLO"}},
      // Equal to none: the window's prefix rule.
      {"Romag", "", Found::One, {"ROMAGNANO"}},
      {"Cast",
       "",
       Found::Several,
       {"CASTEL", "CASTEL DI SANGRO", "CASTELLO", "CASTELLO", "CASTELLO DI GODEGO"}},
      {"Castel di", "", Found::One, {"CASTEL DI SANGRO"}},
      {"Milano", "", Found::None, {}},
      {"Roma", "MI", Found::None, {}},
      // "|" asks for the exact name, as in the window.
      {"Castello|", "", Found::Several, {"CASTELLO", "CASTELLO"}},
      {"Roma|", "", Found::One, {"ROMA"}},
  };
  for (const Case& c : cases) {
    const zet::calc::Search search = zet::lists::ListSearch(index, QueryOf(c.comune, c.province));
    EXPECT_EQ(search.found, c.found) << c.comune << " " << c.province;
    EXPECT_EQ(NamesOf(search.candidates), c.names) << c.comune << " " << c.province;
  }
}

// The remembered places are ListSearch's, on the real archive, however small the memory, through
// either of two views of one cache.
TEST(PlaceCache, SameAsListSearch) {
  const zet::ArchiveImage image = Image(std::string(ZET_PROGRAM_DIR) + "/COMUNI.ZET");
  const zet::PlaceIndex index(image);
  const std::vector<std::string> comuni = {"Roma",    "Rom",   "San Teodoro", "Castel", "Milano",
                                           "Bolzano", "Bozen", "Sant'Angelo", "Vo'",    "Forlì",
                                           "Qwerty",  "A",     "Cambogia",    "Torino|"};
  const std::vector<std::string> provinces = {"", "RM", "ME", "BZ", "MI"};
  for (const std::size_t capacity : {std::size_t{3}, std::size_t{1} << 16}) {
    auto cache = std::make_shared<zet::lists::PlaceCache>(index, capacity);
    zet::lists::PlaceCache::View views[] = {zet::lists::PlaceCache::View(cache),
                                            zet::lists::PlaceCache::View(cache)};
    std::mt19937 random(7);
    for (int k = 0; k < 300; ++k) {
      const zet::calc::Query query =
          QueryOf(comuni[random() % comuni.size()], provinces[random() % provinces.size()]);
      const zet::calc::Search search = zet::lists::ListSearch(index, query);
      const zet::lists::ListPlace& place = views[random() % 2].Find(query);
      ASSERT_EQ(place.found, search.found) << query.searchText;
      ASSERT_EQ(place.count, static_cast<int>(search.candidates.size()));
      const std::size_t named = std::min(search.candidates.size(), zet::lists::kNamedPlaces);
      std::vector<int> numbers = NumbersOf(search.candidates);
      numbers.resize(named);
      ASSERT_EQ(NumbersOf(place.candidates), numbers);
    }
  }
}

}  // namespace

namespace {

// The records end where the letter index says: the periods and the mergers after them are read
// by no one as places, however much an entry looks like one (a merger's entry begins with a
// place code).
TEST(ArchiveSections, NoReaderTakesThemForPlaces) {
  std::string bytes = zet::WriteArchive({Rec("ROMA", "RM", "H501")});
  bytes += zet::PeriodSection({{zet::CivilDate{1884, 9, 11}, std::nullopt}});
  bytes += zet::OriginSection({{"H501", {2024, 1, 22}, {"M332", "A121"}}});
  const Fixture fx(bytes);
  const zet::ArchiveImage image = Image(fx.path());
  EXPECT_TRUE(zet::lists::Suggest(image, "M332A121", "", false).empty());
  EXPECT_EQ(zet::lists::Suggest(image, "RMOA", "", false),
            (std::vector<zet::lists::Suggestion>{{"ROMA", "RM", "H501", "ROMA (RM)"}}));
  EXPECT_EQ(zet::LookupPlace(image, "H501").records.size(), 1u);
  EXPECT_EQ(zet::PlaceIndex(image).Lookup("H501").records.size(), 1u);
  ASSERT_EQ(zet::ReadOrigins(image).size(), 1u);
  EXPECT_EQ(zet::ReadOrigins(image)[0].formedFrom, (std::vector<std::string>{"M332", "A121"}));
}

}  // namespace
