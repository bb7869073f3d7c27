// Which records a search lists, and in which form.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "archive/place_lookup.h"
#include "archive/writer.h"
#include "fixture.h"

namespace {

using zet::ComuneRecord;
using zet::testing::Fixture;
using zet::testing::NamesOf;
using zet::testing::Rec;

using Names = std::vector<std::string>;

// The group of R holds names a builder never writes: a leading blank, lower case, and a name of
// M, which the search of M never sees.
std::string Sample() {
  std::array<std::vector<ComuneRecord>, 26> g;
  g['C' - 'A'] = {Rec("CASTELLO", "CO", "C001"), Rec("CASTELLO", "TN", "C002"),
                  Rec("CASTELLO DI GODEGO", "TV", "C003")};
  g['L' - 'A'] = {Rec("L'AQUILA", "AQ", "A345"), Rec("LAINO", "CO", "E416")};
  g['R' - 'A'] = {Rec("ROMA"),
                  Rec("ROMANO CANAVESE", "TO", "H511"),
                  Rec(" ROMAGNANO", "TN", "H517"),
                  Rec("roma", "RM", "H502"),
                  Rec("MILANO", "MI", "F205"),
                  Rec("ROMANO D'EZZELINO", "VI", "H512")};
  g['S' - 'A'] = {Rec("SANT'ANGELO", "PV", "I274"), Rec("SANT'ELIA", "RI", "I302"),
                  Rec("SANTENA", "TO", "I327"), Rec("SANTU`", "SS", "I328")};
  g['V' - 'A'] = {Rec("VO`", "PD", "M103")};
  g['A' - 'A'] = {Rec(std::string(50, 'A'), "AA", "A000")};
  return zet::WriteArchiveGroups(g);
}

struct Case {
  std::string text;
  std::string province;
  bool exact;
  Names expected;
};

TEST(SearchComune, FitTest) {
  const Fixture f(Sample());
  const std::string fifty(50, 'A');
  const std::vector<Case> cases = {
      // A whole name lists itself and every longer name; the exact search only itself.
      {"ROMA", "", false, {"ROMA", "ROMANO CANAVESE", "ROMANO D'EZZELINO"}},
      {"ROMA", "", true, {"ROMA"}},
      {"ROMANO", "VI", false, {"ROMANO D'EZZELINO"}},
      // Same name in two provinces.
      {"CASTELLO", "", true, {"CASTELLO", "CASTELLO"}},
      {"CASTELLO", "TN", true, {"CASTELLO"}},
      {"CASTELLO", "TN", false, {"CASTELLO"}},
      {"CASTELLO", "MI", false, {}},
      {"CASTELLO", "T", false, {}},
      // A leading blank fits only once trimmed.
      {"ROMAGNANO", "", true, {" ROMAGNANO"}},
      {"ROMAGNANO", "", false, {}},
      // Lower case and names outside their group are never found.
      {"MILANO", "", true, {}},
      {"M", "", false, {}},
      // An empty group.
      {"Q", "", false, {}},
      // A final backquote of the folded text fits the apostrophe of the stored name, and only
      // in a prefix search.
      {"SANT`", "", false, {"SANT'ANGELO", "SANT'ELIA"}},
      {"SANT`", "", true, {}},
      {"SANT'", "", false, {"SANT'ANGELO", "SANT'ELIA"}},
      {"L`", "", false, {"L'AQUILA"}},
      {"L`AQUILA", "", false, {}},
      {"SANTU`", "", false, {"SANTU`"}},
      {"VO`", "", false, {"VO`"}},
      {"VO`", "", true, {"VO`"}},
      // Fifty characters fill the field; fifty-one fit nothing.
      {fifty, "", true, {fifty}},
      {fifty, "", false, {fifty}},
      {fifty + "A", "", false, {}},
      {fifty.substr(0, 10), "AA", false, {fifty}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NamesOf(f.Lines(c.text, c.province, c.exact)), c.expected)
        << "\"" << c.text << "\" (" << c.province << ")" << (c.exact ? " exact" : "");
  }
}

// Official names hold hyphens that people type as blanks, and the other way round. Folding
// writes a backquote before a blank and an apostrophe before a hyphen, so those fit too.
TEST(SearchComune, BlankAndHyphenFitEachOther) {
  const Fixture f(
      zet::WriteArchive({Rec("BELLARIA-IGEA MARINA", "RN", "A747"), Rec("BELLARIA", "XX", "B000"),
                         Rec("CASTELLO DI GODEGO", "TV", "C003"),
                         Rec("PRE'-SAINT-DIDIER", "AO", "H042"), Rec("PRE`", "XX", "P000")}));
  const std::vector<Case> cases = {
      {"BELLARIA-IGEA MARINA", "", true, {"BELLARIA-IGEA MARINA"}},
      {"BELLARIA IGEA MARINA", "", true, {"BELLARIA-IGEA MARINA"}},
      {"BELLARIA IGEA MARINA", "RN", true, {"BELLARIA-IGEA MARINA"}},
      {"BELLARIA-IGEA-MARINA", "", true, {"BELLARIA-IGEA MARINA"}},
      {"BELLARIA IGEA", "", false, {"BELLARIA-IGEA MARINA"}},
      {"BELLARIA IGEA", "", true, {}},
      {"BELLARIA", "", true, {"BELLARIA"}},
      {"BELLARIAX", "", false, {}},
      {"CASTELLO-DI-GODEGO", "", true, {"CASTELLO DI GODEGO"}},
      {"CASTELLO-", "", false, {"CASTELLO DI GODEGO"}},
      // PRÉ SAINT DIDIER typed with blanks folds to PRE` SAINT DIDIER.
      {"PRE` SAINT DIDIER", "", true, {"PRE'-SAINT-DIDIER"}},
      {"PRE'-SAINT-DIDIER", "", true, {"PRE'-SAINT-DIDIER"}},
      {"PRE` S", "", false, {"PRE'-SAINT-DIDIER"}},
      {"PRE`", "", true, {"PRE`"}},
      {"PRE`", "", false, {"PRE'-SAINT-DIDIER", "PRE`"}},
      {"PRE`S", "", false, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NamesOf(f.Lines(c.text, c.province, c.exact)), c.expected)
        << "\"" << c.text << "\" (" << c.province << ")" << (c.exact ? " exact" : "");
  }
}

// Names as the builder stores them (upper case, accented vowels folded into a mark, every other
// letter with its diacritic) fit what people type without the diacritics, and with them.
TEST(SearchComune, LettersWithADiacriticFitTheirPlainLetters) {
  const Fixture f(zet::WriteArchive({
      Rec("CA` D'ANDREA", "CR", "B006"),
      Rec("CAB", "CR", "B007"),
      Rec("CH\xC2TILLON", "AO", "C294"),
      Rec("E'TROUBLES", "AO", "D444"),
      Rec("FORLI`", "FC", "D704"),
      Rec("FORLIMPOPOLI", "FC", "D705"),
      Rec("ISOLE F\xC6R \xD8"
          "ER",
          "  ", "Z108"),
      Rec("MACQUARIE (ISOLE)", "  ", "Z708"),
      Rec("MYANMAR/BIRMANIA", "  ", "Z206"),
      Rec("SANT'ANGELO", "PV", "I274"),
      Rec("TRAMIN AN DER WEINSTRA\xDF"
          "E",
          "BZ", "L111"),
  }));
  const std::vector<Case> cases = {
      {"CHATILLON", "", true, {"CH\xC2TILLON"}},
      {"CH\xC2TILLON", "", true, {"CH\xC2TILLON"}},
      {"CHAT", "", false, {"CH\xC2TILLON"}},
      {"CH\xE2T", "", false, {"CH\xC2TILLON"}},  // a small letter with a diacritic, too
      {"CHATILLONS", "", false, {}},
      {"TRAMIN AN DER WEINSTRASSE",
       "",
       true,
       {"TRAMIN AN DER WEINSTRA\xDF"
        "E"}},
      {"TRAMIN AN DER WEINSTRA\xDF"
       "E",
       "BZ",
       true,
       {"TRAMIN AN DER WEINSTRA\xDF"
        "E"}},
      {"TRAMIN AN DER WEINSTRAS",
       "",
       false,
       {"TRAMIN AN DER WEINSTRA\xDF"
        "E"}},
      {"TRAMIN AN DER WEINSTRAS", "", true, {}},
      {"ISOLE FAER OER",
       "",
       true,
       {"ISOLE F\xC6R \xD8"
        "ER"}},
      {"MACQUARIE (ISOLE)", "", true, {"MACQUARIE (ISOLE)"}},
      {"MYANMAR/BIRMANIA", "", true, {"MYANMAR/BIRMANIA"}},
      // The mark after a vowel stands for its accent: it may be left out ...
      {"FORLI", "", true, {"FORLI`"}},
      {"FORLI`", "", true, {"FORLI`"}},
      {"FORLI", "", false, {"FORLI`", "FORLIMPOPOLI"}},
      {"ETROUBLES", "", true, {"E'TROUBLES"}},
      {"CA D'ANDREA", "", true, {"CA` D'ANDREA"}},
      // ... but typed, it still narrows the search; and an apostrophe after a consonant is no
      // accent.
      {"CA`", "", false, {"CA` D'ANDREA"}},
      {"SANTANGELO", "", true, {}},
      {"FORLI`MPOPOLI", "", false, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NamesOf(f.Lines(c.text, c.province, c.exact)), c.expected)
        << "\"" << c.text << "\" (" << c.province << ")" << (c.exact ? " exact" : "");
    for (const std::string& name : c.expected) {
      EXPECT_TRUE(zet::NameFits(Rec(name).Name, c.text, c.exact)) << c.text;
    }
  }
}

TEST(SearchComune, LinesCarryNumberNameProvinceAndCap) {
  const Fixture f(Sample());
  // A: 3, C: 4-6, L: 7-8, R: 9-14; ROMANO CANAVESE is record 10.
  const std::vector<std::string> lines = f.Lines("ROMANO C");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "10    ROMANO CANAVESE" + std::string(35, ' ') + "(TO) 00100");
  EXPECT_EQ(lines[0].size(), 66u);
  EXPECT_EQ(zet::RecordNumberOf(lines[0]), 10);
  EXPECT_EQ(f.Fetch(10)->Name, Rec("ROMANO CANAVESE").Name);
}

TEST(SearchComune, InitialLetterChoosesTheGroup) {
  const Fixture f(Sample());
  const zet::ArchiveImage& image = f.archive().image();
  for (const int16_t letter : {0, 27, -1}) {
    EXPECT_TRUE(zet::SearchComune(image, "ROMA", "", false, letter).empty()) << letter;
  }
  // The text is looked for in the group the letter names, whatever its own first letter.
  EXPECT_TRUE(zet::SearchComune(image, "ROMA", "", false, 3).empty());
  EXPECT_EQ(zet::SearchComune(image, "ROMA", "", false, 'R' - 'A' + 1).size(), 3u);
}

// n records of P that fit "PAESE", between records that do not.
std::string WithFitting(int n) {
  std::vector<ComuneRecord> records = {Rec("PADOVA", "PD")};
  for (int k = 0; k < n; ++k) records.push_back(Rec("PAESE " + std::to_string(k), "TV"));
  records.push_back(Rec("PAESE ULTIMO", "XX"));
  records.push_back(Rec("PAVIA", "PV"));
  return zet::WriteArchive(records);
}

TEST(SearchComune, AtMost1001LinesInRecordOrder) {
  for (const int n : {1000, 1001, 1002, 1500}) {
    const Fixture f(WithFitting(n));
    const std::vector<std::string> lines = f.Lines("PAESE", "TV");
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(std::min(n, 1001))) << n;
    for (std::size_t k = 0; k < lines.size(); ++k) {
      // PADOVA is record 3, so the k-th fitting record is number 4 + k.
      ASSERT_EQ(zet::RecordNumberOf(lines[k]), static_cast<int16_t>(4 + k)) << n;
    }
  }
}

TEST(SearchComune, FiveDigitRecordNumbersFillTheColumn) {
  // The largest archive a 16-bit index allows: its last record is number 32766.
  std::vector<ComuneRecord> records(32763, Rec("ALTO", "AA", "A000"));
  records.push_back(Rec("ZUGLIO", "UD", "M200", "33020"));
  const Fixture f(zet::WriteArchive(records));
  EXPECT_EQ(f.header().LetterIndex[26], 32767);
  const std::vector<std::string> lines = f.Lines("ZUGLIO", "UD", true);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].substr(0, 13), "32766 ZUGLIO ");
  EXPECT_EQ(zet::RecordNumberOf(lines[0]), 32766);
  EXPECT_EQ(f.Fetch(32766)->Code, "M200");

  const std::vector<std::string> many = f.Lines("ALTO", "AA", true);
  ASSERT_EQ(many.size(), 1001u);
  EXPECT_EQ(many.back().substr(0, 10), "1003  ALTO");
}

TEST(WriteArchive, RefusesWhatTheFileCannotHold) {
  EXPECT_THROW(zet::WriteArchive(std::vector<ComuneRecord>(32765, Rec("ALTO"))),
               std::runtime_error);
  EXPECT_THROW(zet::WriteArchive({Rec("ROMA"), Rec("'NDRANGHETA")}), std::runtime_error);
  EXPECT_THROW(zet::WriteArchive({Rec("roma")}), std::runtime_error);
}

}  // namespace
