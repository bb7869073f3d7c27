// The calculation's steps over small fixture archives: each outcome and what it carries.
#include "calc/calculation.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "archive/fixture.h"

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
  static void SetUpTestSuite() { FillCheckTable(); }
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
  EXPECT_TRUE(r.status.changes);
  EXPECT_EQ(r.status.label, "Soppr.");
}

TEST_F(Calculation, TheArchiveChangingUnderTheCalculationIsAnOutcome) {
  const Fixture fx(Archive(2));
  const Validation v = Validate(Person("roma|"));
  const Search s = SearchPlace(fx.archive(), v.query);
  ASSERT_EQ(s.found, Found::One);

  // Another place where the chosen one was: the archive was replaced, the place is not shown.
  Candidate moved = s.candidates[0];
  moved.record.Name.replace(0, 4, "RIMA");
  const Result other = Finish(fx.archive(), v.query.person, moved);
  EXPECT_EQ(other.finished, Finished::ArchiveFailed);
  EXPECT_EQ(other.error.kind, ArchiveError::Kind::Damaged);

  std::filesystem::resize_file(fx.path(), kHeaderSize);
  const Result cut = Finish(fx.archive(), v.query.person, s.candidates[0]);
  EXPECT_EQ(cut.finished, Finished::ArchiveFailed);
  EXPECT_EQ(cut.error.kind, ArchiveError::Kind::Damaged);
  EXPECT_EQ(Finish(fx.archive(), v.query.person, Candidate{}).finished, Finished::LineGone);

  std::filesystem::remove(fx.path());
  const Result gone = Finish(fx.archive(), v.query.person, s.candidates[0]);
  EXPECT_EQ(gone.finished, Finished::ArchiveFailed);
  EXPECT_EQ(gone.error.code, ENOENT);
  const Search lost = SearchPlace(fx.archive(), v.query);
  EXPECT_EQ(lost.found, Found::ArchiveFailed);
  EXPECT_EQ(lost.error.code, ENOENT);
  EXPECT_TRUE(lost.candidates.empty());
}

}  // namespace

// A front end that holds the archive in memory gets the outcomes the file gives.
TEST(CalculationInMemory, SameOutcomesAsTheFile) {
  FillCheckTable();
  const Fixture fx(Archive(kMaxChoices + 1));
  const LoadResult loaded = LoadArchive(fx.path());
  ASSERT_TRUE(loaded.image);
  for (const char* comune : {"NAPOLI", "ROMA|", "ROMA", "ROMAG", "CASALE", "ROMAGNANO|"}) {
    const Validation v = Validate(Person(comune));
    ASSERT_FALSE(v.fault) << comune;
    const Search fromFile = SearchPlace(fx.archive(), v.query);
    const Search fromMemory = SearchPlace(*loaded.image, v.query);
    EXPECT_EQ(fromMemory.found, fromFile.found) << comune;
    ASSERT_EQ(fromMemory.candidates.size(), fromFile.candidates.size()) << comune;
    for (std::size_t k = 0; k < fromFile.candidates.size(); ++k) {
      const Candidate& line = fromFile.candidates[k];
      EXPECT_EQ(fromMemory.candidates[k].line, line.line);
      EXPECT_EQ(fromMemory.candidates[k].recordNumber, line.recordNumber);
      const Result a = Finish(fx.archive(), v.query.person, line);
      const Result b = Finish(*loaded.image, v.query.person, line);
      EXPECT_EQ(b.finished, a.finished);
      EXPECT_EQ(b.code, a.code);
      EXPECT_EQ(b.record.Name, a.record.Name);
      EXPECT_EQ(b.status.label, a.status.label);
    }
  }
  Candidate beyond;
  beyond.recordNumber = 99999;
  EXPECT_EQ(Finish(*loaded.image, Validate(Person("ROMA")).query.person, beyond).finished,
            Finished::LineGone);
}
