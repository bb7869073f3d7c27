// The birth date and the places that fit: which one existed then, which one is taken without
// asking, what is noted of a place that did not exist yet or any more, and an archive that
// carries no periods, on which nothing of this is judged.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "archive/fixture.h"
#include "archive/periods.h"
#include "calc/calculation.h"
#include "engine/text1252.h"

namespace {

using namespace zet;
using namespace zet::calc;
using zet::testing::Fixture;
using zet::testing::Rec;

struct Row {
  ComuneRecord record;
  const char* from;
  const char* to;
};

// Records in file order (sorted by name), each with its period.
std::vector<Row> Rows() {
  return {
      {Rec("ABANO", "PD", "A001", "     ", 'd'), "1866-11-19", "1924-11-13"},
      {Rec("ABANO TERME", "PD", "A001", "35031"), "1924-11-14", ""},
      {Rec("ALANO DI PIAVE", "BL", "A121", "     ", 'a'), "1867-04-12", "2024-01-21"},
      {Rec("CAMPOSPINOSO ALBAREDO", "PV", "B567", "27040"), "2023-11-18", ""},
      {Rec("CAMPOSPINOSO ALBAREDO", "PV", "B568", "     ", 'a'), "1928-11-10", "1948-01-20"},
      {Rec("FIUMICINO", "RM", "M297", "00054"), "1992-04-04", ""},
      {Rec("FRANCIA", "  ", "Z110", "00000", 'e'), "", ""},
      // Ended the day SETTEVILLE began, in its province, yet went into another comune.
      {Rec("LAMON", "BL", "E429", "     ", 'a'), "1866-11-19", "2024-01-21"},
      {Rec("QUERO", "BL", "H124", "     ", 'a'), "1866-11-19", "2013-12-27"},
      {Rec("QUERO VAS", "BL", "M332", "     ", 'a'), "2013-12-28", "2024-01-21"},
      {Rec("ROMA", "RM", "H501", "00100"), "1884-09-11", ""},
      {Rec("SETTEVILLE", "BL", "M437", "32038"), "2024-01-22", ""},
      {Rec("SOVIZZO", "VI", "I879", "     ", 'a'), "1866-11-19", "2024-01-21"},
      {Rec("SOVIZZO", "VI", "M436", "36050"), "2024-01-22", ""},
  };
}

std::string Archive(bool withPeriods) {
  std::vector<ComuneRecord> records;
  std::vector<Period> periods;
  for (const Row& row : Rows()) {
    records.push_back(row.record);
    periods.push_back({IsoDate(row.from), IsoDate(row.to)});
  }
  std::string bytes = WriteArchive(records);
  if (withPeriods) {
    bytes += PeriodSection(periods);
    bytes += OriginSection({{"M437", {2024, 1, 22}, {"M332", "A121"}}});
  }
  return bytes;
}

Query QueryOf(const std::string& comune, const std::string& province, const std::string& date,
              int fullYear = 0) {
  Typed typed{"ROSSI", "MARIO", date, "M", comune, province};
  typed.birthYear = fullYear;
  const Validation v = Validate(typed);
  if (v.fault) throw std::runtime_error("refused: " + comune);
  return v.query;
}

std::string Name(const Candidate& c) {
  return std::string(TrimBlanks(c.record.Name)) + " " + c.record.Code;
}

class BirthDate : public ::testing::Test {
 protected:
};

TEST_F(BirthDate, TheDatesABirthDateCanMean) {
  const struct {
    const char* date;
    int fullYear;
    std::vector<int> years;
  } cases[] = {
      {"01/01/40", 0, {1940}},     // 2040 is still to come
      {"01/01/50", 1950, {1950}},  // the year given in full
      {"01/01/10", 0, {2010, 1910}},
      {"01/01/10", 1910, {1910}},
      {"01/01/10", 1820, {2010, 1910}},  // a full year that disagrees is not taken
  };
  for (const auto& c : cases) {
    const Query q = QueryOf("ROMA", "", c.date, c.fullYear);
    std::vector<int> years;
    for (const CivilDate& d : q.born) {
      EXPECT_EQ(d.month, 1);
      EXPECT_EQ(d.day, 1);
      years.push_back(d.year);
    }
    EXPECT_EQ(years, c.years) << c.date << " " << c.fullYear;
  }
}

// Several places fit: the one that existed on the birth date is taken when it is the only one,
// and is the line a chooser selects first.
TEST_F(BirthDate, SeveralPlacesAndTheBirthDate) {
  const Fixture fx(Archive(true));
  const struct {
    const char* comune;
    const char* province;
    const char* date;
    const char* chosen;  // nullptr: the user must choose
    std::size_t first;   // the line selected first
    int fullYear = 0;
  } cases[] = {
      {"SOVIZZO|", "VI", "01/01/50", "SOVIZZO I879", 0},
      {"SOVIZZO|", "VI", "01/06/24", "SOVIZZO M436", 1, 2024},
      {"CAMPOSPINOSO ALBAREDO|", "PV", "01/01/40", "CAMPOSPINOSO ALBAREDO B568", 1},
      {"CAMPOSPINOSO ALBAREDO|", "PV", "01/01/24", "CAMPOSPINOSO ALBAREDO B567", 0, 2024},
      // 1924 or 2024: each existed on one of them only.
      {"CAMPOSPINOSO ALBAREDO|", "PV", "01/01/24", nullptr, 0},
      // Neither existed in 1960: nothing to take, the first line stays first.
      {"CAMPOSPINOSO ALBAREDO|", "PV", "01/01/60", nullptr, 0},
      // 1910 or 2010: SOVIZZO I879 existed on both, M436 on neither.
      {"SOVIZZO|", "VI", "01/01/10", "SOVIZZO I879", 0},
      // A prefix: QUERO and QUERO VAS.
      {"QUERO", "", "01/01/50", "QUERO H124", 0},
      {"QUERO", "", "01/01/20", "QUERO VAS M332", 1, 2020},
  };
  for (const auto& c : cases) {
    const Query q = QueryOf(c.comune, c.province, c.date, c.fullYear);
    const Search s = SearchPlace(fx.archive(), q);
    ASSERT_EQ(s.found, Found::Several) << c.comune << " " << c.date;
    const Judgement j = JudgeBirthPlace(fx.archive(), s, q);
    if (c.chosen) {
      ASSERT_TRUE(j.chosen) << c.comune << " " << c.date;
      EXPECT_EQ(Name(s.candidates[*j.chosen]), c.chosen);
      EXPECT_NE(j.reason.find("il solo dei 2 luoghi trovati che esisteva alla data di nascita"),
                std::string::npos)
          << j.reason;
      EXPECT_FALSE(j.note);
    } else {
      EXPECT_FALSE(j.chosen) << c.comune << " " << c.date;
    }
    EXPECT_EQ(FirstExistingAtBirth(s, q), c.first) << c.comune << " " << c.date;
  }
}

TEST_F(BirthDate, APlaceThatDidNotExistIsNoted) {
  const Fixture fx(Archive(true));
  const struct {
    const char* comune;
    const char* province;
    const char* date;
    const char* note;  // empty: none
    int fullYear = 0;
  } cases[] = {
      {"SETTEVILLE", "", "01/01/60",
       "SETTEVILLE (BL) non esisteva alla data di nascita: istituito il 22/01/2024, formato da "
       "ALANO DI PIAVE (BL) e QUERO VAS (BL)"},
      // No merger recorded: only when it began, and no comune named.
      {"FIUMICINO", "", "01/01/80",
       "FIUMICINO (RM) non esisteva alla data di nascita: istituito il 04/04/1992"},
      {"SOVIZZO|", "VI", "01/03/24", "", 2024},  // two fit; M436 is taken, no note
      {"QUERO VAS", "", "01/01/60",
       "QUERO VAS (BL) non esisteva alla data di nascita: istituito il 28/12/2013"},
      // Ended since: its period.
      {"QUERO VAS", "", "01/03/24",
       "QUERO VAS (BL) non esisteva alla data di nascita: comune dal 28/12/2013, soppresso dal "
       "22/01/2024", 2024},
      {"SETTEVILLE", "", "01/03/24", "", 2024},
      // 1924 or 2024: it existed on one of them, so nothing is certain.
      {"SETTEVILLE", "", "01/03/24", ""},
      // Only renamed since: the code was the same, nothing to note.
      {"ABANO TERME", "", "01/01/20", ""},
      {"FRANCIA", "", "01/01/20", ""},
  };
  for (const auto& c : cases) {
    const Query q = QueryOf(c.comune, c.province, c.date, c.fullYear);
    const Search s = SearchPlace(fx.archive(), q);
    const Judgement j = JudgeBirthPlace(fx.archive(), s, q);
    ASSERT_TRUE(j.chosen) << c.comune;
    EXPECT_EQ(j.note ? NoteText(*j.note) : "", c.note) << c.comune << " " << c.date;
    const auto note = NoteFor(fx.archive(), s.candidates[*j.chosen], q);
    EXPECT_EQ(note ? NoteText(*note) : "", c.note) << c.comune;
  }
}

TEST_F(BirthDate, PeriodsInWords) {
  const Fixture fx(Archive(true));
  const struct {
    const char* comune;
    const char* text;
  } cases[] = {
      {"SETTEVILLE", "comune dal 22/01/2024"},
      {"CAMPOSPINOSO", "comune dal 10/11/1928, soppresso dal 21/01/1948"},  // B568, second line
      {"ABANO|", "nome usato dal 19/11/1866 fino al 13/11/1924"},
      {"FRANCIA", ""},
  };
  for (const auto& c : cases) {
    const Search s = SearchPlace(fx.archive(), QueryOf(c.comune, "", "01/01/80"));
    ASSERT_FALSE(s.candidates.empty()) << c.comune;
    EXPECT_EQ(PeriodText(s.candidates.back()), c.text) << c.comune;
  }
  // The day after the last one, across a year's end and a leap day.
  Candidate ended;
  ended.record = Rec("X", "RM", "X001", "     ", 'a');
  ended.period = Period{std::nullopt, CivilDate{1927, 12, 31}};
  EXPECT_EQ(PeriodText(ended), "soppresso dal 01/01/1928");
  ended.period = Period{std::nullopt, CivilDate{2000, 2, 28}};
  EXPECT_EQ(PeriodText(ended), "soppresso dal 29/02/2000");
  ended.period = Period{std::nullopt, CivilDate{1900, 2, 28}};  // 1900 was no leap year
  EXPECT_EQ(PeriodText(ended), "soppresso dal 01/03/1900");
  ended.period = Period{std::nullopt, CivilDate{1950, 11, 30}};
  EXPECT_EQ(PeriodText(ended), "soppresso dal 01/12/1950");
  ended.record.Status = 'd';
  ended.period = Period{std::nullopt, CivilDate{2017, 3, 14}};
  EXPECT_EQ(PeriodText(ended), "nome usato fino al 14/03/2017");
}

TEST_F(BirthDate, FormedFromTheComuniThatEndedTheDayBefore) {
  const Fixture fx(Archive(true));
  const Search s = SearchPlace(fx.archive(), QueryOf("SETTEVILLE", "", "01/01/60"));
  ASSERT_EQ(s.found, Found::One);
  EXPECT_EQ(PlaceList(FormedFrom(fx.archive(), s.candidates[0])),
            "ALANO DI PIAVE (BL) e QUERO VAS (BL)");
  const Search roma = SearchPlace(fx.archive(), QueryOf("FIUMICINO", "", "01/01/60"));
  EXPECT_TRUE(FormedFrom(fx.archive(), roma.candidates[0]).empty());
}

// Formed on a 1 January: each comune it was formed from is named as it was called the day
// before, on the 31st of December, though under its code a name it bore earlier stands first.
TEST_F(BirthDate, FormedOnAFirstOfJanuaryFromARenamedComune) {
  const std::vector<Row> rows = {
      {Rec("ANTICO SECONDO", "CO", "A901", "     ", 'd'), "1900-01-01", "1950-06-30"},
      {Rec("NUOVO", "CO", "M900", "22000"), "2020-01-01", ""},
      {Rec("PRIMO", "CO", "A900", "     ", 'a'), "1900-01-01", "2019-12-31"},
      {Rec("SECONDO", "CO", "A901", "     ", 'a'), "1950-07-01", "2019-12-31"},
  };
  std::vector<ComuneRecord> records;
  std::vector<Period> periods;
  for (const Row& row : rows) {
    records.push_back(row.record);
    periods.push_back({IsoDate(row.from), IsoDate(row.to)});
  }
  const Fixture fx(WriteArchive(records) + PeriodSection(periods) +
                   OriginSection({{"M900", {2020, 1, 1}, {"A900", "A901"}}}));
  const Query q = QueryOf("NUOVO", "", "01/01/80", 1980);
  const Search s = SearchPlace(fx.archive(), q);
  ASSERT_EQ(s.found, Found::One);
  const auto note = NoteFor(fx.archive(), s.candidates[0], q);
  ASSERT_TRUE(note);
  EXPECT_EQ(NoteText(*note),
            "NUOVO (CO) non esisteva alla data di nascita: istituito il 01/01/2020, formato da "
            "PRIMO (CO) e SECONDO (CO)");
}

// A place is said to have been set up only when it was, under its first name: a code that bore
// another name before a gap, or one whose first name's start is unknown, gives the period of the
// name found instead.
TEST_F(BirthDate, SetUpOnlyWhenTheCodesFirstNameBegan) {
  const std::vector<Row> rows = {
      {Rec("ALFA", "CO", "A950", "     ", 'd'), "1900-01-01", "1950-12-31"},
      {Rec("ALFA NUOVA", "CO", "A950", "22000"), "2000-01-01", ""},
      {Rec("BETA", "CO", "B950", "     ", 'd'), "", "1950-12-31"},
      {Rec("BETA NUOVA", "CO", "B950", "22000"), "2000-01-01", ""},
      {Rec("GAMMA", "CO", "C950", "22000"), "2000-01-01", ""},
  };
  std::vector<ComuneRecord> records;
  std::vector<Period> periods;
  for (const Row& row : rows) {
    records.push_back(row.record);
    periods.push_back({IsoDate(row.from), IsoDate(row.to)});
  }
  const Fixture fx(WriteArchive(records) + PeriodSection(periods));
  const struct {
    const char* comune;
    const char* note;
  } cases[] = {
      {"ALFA NUOVA", "ALFA NUOVA (CO) non esisteva alla data di nascita: comune dal 01/01/2000"},
      {"BETA NUOVA", "BETA NUOVA (CO) non esisteva alla data di nascita: comune dal 01/01/2000"},
      {"GAMMA", "GAMMA (CO) non esisteva alla data di nascita: istituito il 01/01/2000"},
  };
  for (const auto& c : cases) {
    const Query q = QueryOf(c.comune, "", "01/01/80", 1980);
    const Search s = SearchPlace(fx.archive(), q);
    ASSERT_EQ(s.found, Found::One) << c.comune;
    const auto note = NoteFor(fx.archive(), s.candidates[0], q);
    EXPECT_EQ(note ? NoteText(*note) : "", c.note) << c.comune;
  }
}

// An archive from before the periods: the same places, codes and lines, and no judgement.
TEST_F(BirthDate, AnArchiveWithoutPeriodsJudgesNothing) {
  const Fixture with(Archive(true));
  const Fixture without(Archive(false));
  for (const char* comune : {"SOVIZZO|", "CAMPOSPINOSO ALBAREDO|", "SETTEVILLE", "FIUMICINO"}) {
    const Query q = QueryOf(comune, "", "01/01/40");
    const Search a = SearchPlace(with.archive(), q);
    const Search b = SearchPlace(without.archive(), q);
    ASSERT_EQ(a.found, b.found) << comune;
    ASSERT_EQ(a.candidates.size(), b.candidates.size());
    for (std::size_t k = 0; k < a.candidates.size(); ++k) {
      EXPECT_EQ(a.candidates[k].line, b.candidates[k].line);
      EXPECT_TRUE(a.candidates[k].period);
      EXPECT_FALSE(b.candidates[k].period);
      EXPECT_EQ(ExistedAtBirth(b.candidates[k], q.born), Existed::Unknown);
      EXPECT_EQ(PeriodText(b.candidates[k]), "");
      EXPECT_EQ(Finish(without.archive(), q.person, b.candidates[k]).code,
                Finish(with.archive(), q.person, a.candidates[k]).code);
    }
    const Judgement j = JudgeBirthPlace(without.archive(), b, q);
    EXPECT_EQ(j.chosen.has_value(), b.found == Found::One) << comune;
    EXPECT_FALSE(j.note) << comune;
    EXPECT_EQ(FirstExistingAtBirth(b, q), 0u);
  }
}

// A file cut inside the periods is damaged, though every record is whole.
TEST_F(BirthDate, CutWithinThePeriodsIsDamage) {
  const std::string bytes = Archive(true);
  const Fixture fx(bytes);
  const std::size_t origins = bytes.find(std::string(kOriginTag));
  ASSERT_NE(origins, std::string::npos);
  fx.Replace(bytes.substr(0, origins - 5));
  const Query q = QueryOf("SOVIZZO|", "VI", "01/01/50");
  const WatchedArchive::Got cut = fx.watched().Current();
  EXPECT_FALSE(cut.archive);
  EXPECT_EQ(cut.error->kind, ArchiveError::Kind::Damaged);
  const LoadResult loaded = LoadArchive(fx.path());
  EXPECT_FALSE(loaded.image);
  EXPECT_FALSE(loaded.recognised);
  // Cut right after the records: an archive without periods, whole as such.
  const std::size_t records = bytes.find(std::string(kPeriodTag));
  ASSERT_NE(records, std::string::npos);
  fx.Replace(bytes.substr(0, records));
  EXPECT_EQ(SearchPlace(fx.archive(), q).found, Found::Several);
  EXPECT_TRUE(LoadArchive(fx.path()).image);
}

}  // namespace

namespace {

// A year given in full may name a day after today: refused, on the birth date's field. Today is
// fixed, as the calculation takes it.
TEST(BirthDateToday, AFullYearAfterTodayIsRefused) {
  const CivilDate today{2026, 12, 13};
  const struct {
    const char* date;
    int fullYear;
    bool refused;
  } cases[] = {
      {"13/12/26", 2026, false},  // today
      {"14/12/26", 2026, true},
      {"01/01/30", 2030, true},
      {"01/01/30", 0, false},  // two digits: 1930
      {"14/12/26", 0, false},  // 1926
  };
  for (const auto& c : cases) {
    Typed typed{"ROSSI", "MARIO", c.date, "M", "ROMA", ""};
    typed.birthYear = c.fullYear;
    const Validation v = Validate(typed, today);
    EXPECT_EQ(v.fault.has_value(), c.refused) << c.date << " " << c.fullYear;
    if (v.fault) {
      EXPECT_EQ(v.fault->field, Field::BirthDate);
      EXPECT_EQ(v.fault->text, "La data di nascita \xE8 dopo oggi.");
    }
  }
}

}  // namespace
