// The calculation's steps over small fixture archives: each outcome and what it carries.
#include "calc/calculation.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "archive/fixture.h"
#include "calc/place_name.h"

namespace {

using namespace zet;
using namespace zet::calc;
using zet::testing::Fixture;
using zet::testing::Rec;

Typed Person(std::string comune, std::string province = "") {
  return {"rossi", "mario", "01.01.80", "m", std::move(comune), std::move(province)};
}

// CASALE 0001 .. CASALE n, then ROMA and ROMAGNANO, which share a prefix.
std::string Archive(int casali) {
  std::vector<ComuneRecord> records;
  for (int i = 1; i <= casali; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "CASALE %04d", i);
    // A code each: a search lists one line per place code.
    char code[8];
    std::snprintf(code, sizeof code, "C%03d", i % 1000);
    records.push_back(Rec(name, "TO", i < 1000 ? code : "D001", "10000"));
  }
  records.push_back(Rec("ROMA", "RM", "H501", "00100"));
  records.push_back(Rec("ROMAGNANO", "TO", "H502", "10000", 'a'));
  return WriteArchive(records);
}

class Calculation : public ::testing::Test {
 protected:
};

TEST_F(Calculation, AFaultNamesItsFieldByTheMessagesNumber) {
  const struct {
    Typed typed;
    Field field;
    const char* text;
  } cases[] = {
      {{"R", "MARIO", "01/01/80", "M", "ROMA", ""}, Field::Surname, "    Cognome troppo corto."},
      {{"ROSSI", "", "01/01/80", "M", "ROMA", ""}, Field::FirstName, "    Manca il Nome"},
      {{"ROSSI", "MARIO", "31/09/80", "M", "ROMA", ""},
       Field::BirthDate,
       "    Data non valida\r formato data gg/mm/aa"},
      {{"ROSSI", "MARIO", "01/01/80", "M", "", ""}, Field::Comune, "    Manca il Comune."},
      {{"ROSSI", "MARIO", "01/01/80", "M", "ROMA", "R"}, Field::Province, "  Provincia non valida"},
      {{"ROSSI", "MARIO", "01/01/80", "X", "ROMA", ""}, Field::Sex, "  Il Sesso non \xE8 M o F"},
  };
  for (const auto& c : cases) {
    const Validation v = Validate(c.typed);
    ASSERT_TRUE(v.fault) << c.text;
    EXPECT_EQ(v.fault->field, c.field) << c.text;
    EXPECT_EQ(v.fault->text, c.text);
  }
  EXPECT_EQ(static_cast<int>(Field::Surname), 1);
  EXPECT_EQ(static_cast<int>(Field::Sex), 6);
}

TEST_F(Calculation, AValidInputIsNormalisedAndReadyToSearch) {
  const Validation v = Validate({"  rossi ", "mario", "01.01.80", "m", " roma | ", "rm"});
  ASSERT_FALSE(v.fault);
  EXPECT_EQ(v.query.person.surname, "rossi");
  EXPECT_EQ(v.query.person.birthDate, "01/01/80");
  EXPECT_EQ(v.query.person.sex, 'M');
  EXPECT_EQ(v.query.person.comune, "roma");  // written back as typed, folded, without "|"
  EXPECT_EQ(v.query.person.province, "RM");
  EXPECT_EQ(v.query.searchText, "ROMA");
  EXPECT_TRUE(v.query.exactMatch);
  EXPECT_EQ(v.query.initialLetter, 18);
}

TEST_F(Calculation, SearchOutcomeByTheNumberOfFittingPlaces) {
  const Fixture fx(Archive(kMaxChoices + 1));
  const struct {
    const char* comune;
    Found found;
    std::size_t lines;
  } cases[] = {
      {"NAPOLI", Found::None, 0},
      {"ROMA|", Found::One, 1},
      {"ROMA", Found::Several, 2},
      {"CASALE", Found::TooMany, kMaxListed},
  };
  for (const auto& c : cases) {
    const Validation v = Validate(Person(c.comune));
    ASSERT_FALSE(v.fault) << c.comune;
    const Search s = SearchPlace(fx.archive(), v.query);
    EXPECT_EQ(s.found, c.found) << c.comune;
    EXPECT_EQ(s.candidates.size(), c.lines) << c.comune;
  }
}

TEST_F(Calculation, AThousandPlacesAreStillOffered) {
  const Fixture fx(Archive(kMaxChoices));
  const Search s = SearchPlace(fx.archive(), Validate(Person("casale")).query);
  EXPECT_EQ(s.found, Found::Several);
  EXPECT_EQ(s.candidates.size(), 1000u);
}

TEST_F(Calculation, FinishGivesCodeRecordAndStatus) {
  const Fixture fx(Archive(2));
  const Validation v = Validate(Person("roma"));
  const Search s = SearchPlace(fx.archive(), v.query);
  ASSERT_EQ(s.found, Found::Several);
  EXPECT_EQ(s.candidates[1].recordNumber, 6);
  EXPECT_EQ(s.candidates[1].record.Code, "H502");
  EXPECT_EQ(s.candidates[1].line.substr(0, 16), "6     ROMAGNANO ");
  const Result r = Finish(fx.archive(), v.query.person, s.candidates[1]);
  ASSERT_EQ(r.finished, Finished::Done);
  EXPECT_EQ(r.code, "RSS MRA 80A01 H502 Z");
  EXPECT_EQ(r.record.Prov, "TO");
  EXPECT_EQ(zet::BesideCode(r.record).status, zet::PlaceStatus::Suppressed);
  EXPECT_EQ(zet::calc::StatusAbbreviation(zet::BesideCode(r.record).status), "Soppr.");
}

// The archive read once serves the whole calculation; a file replaced, cut or removed after
// the search is told when the place is taken, never shown as the place.
TEST_F(Calculation, TheArchiveChangingUnderTheCalculationIsAnOutcome) {
  const Fixture fx(Archive(2));
  const Validation v = Validate(Person("roma|"));
  const std::shared_ptr<const PlaceIndex> searched = fx.watched().Current().archive;
  ASSERT_TRUE(searched);
  const Search s = SearchPlace(*searched, v.query);
  ASSERT_EQ(s.found, Found::One);

  // Another place where the chosen one was: the archive was replaced, the place is not shown.
  Candidate moved = s.candidates[0];
  moved.record.Name.replace(0, 4, "RIMA");
  const Result other = Finish(*searched, v.query.person, moved);
  EXPECT_EQ(other.finished, Finished::ArchiveFailed);
  EXPECT_EQ(other.error.kind, ArchiveError::Kind::Damaged);
  EXPECT_EQ(Finish(*searched, v.query.person, Candidate{}).finished, Finished::LineGone);

  // An update that moves every record: the number found now names another place.
  fx.Replace(Archive(3));
  const WatchedArchive::Got updated = fx.watched().Current();
  ASSERT_TRUE(updated.archive);
  const Result replaced = Finish(*updated.archive, v.query.person, s.candidates[0]);
  EXPECT_EQ(replaced.finished, Finished::ArchiveFailed);
  EXPECT_EQ(replaced.error.kind, ArchiveError::Kind::Damaged);
  // The search's own reading still holds what it found.
  EXPECT_EQ(Finish(*searched, v.query.person, s.candidates[0]).finished, Finished::Done);

  std::filesystem::resize_file(fx.path(), kHeaderSize);
  const WatchedArchive::Got cut = fx.watched().Current();
  EXPECT_FALSE(cut.archive);
  EXPECT_EQ(cut.error->kind, ArchiveError::Kind::Damaged);

  std::filesystem::remove(fx.path());
  const WatchedArchive::Got gone = fx.watched().Current();
  EXPECT_FALSE(gone.archive);
  EXPECT_EQ(gone.error->code, ENOENT);

  // A record number past the end of the file names no place of it.
  Candidate beyond = s.candidates[0];
  beyond.recordNumber = 99999;
  EXPECT_EQ(Finish(*searched, v.query.person, beyond).finished, Finished::ArchiveFailed);
}

}  // namespace
