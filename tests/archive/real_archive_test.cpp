// The COMUNI.ZET that the build places beside the program, searched as the calculation does.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "archive/place_lookup.h"
#include "engine/fiscal_code.h"
#include "engine/text1252.h"
#include "tools/places.h"

namespace {

using zet::ComuneRecord;

class RealArchive : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    zet::OpenResult opened = zet::OpenArchive(ZET_PROGRAM_DIR);
    ASSERT_TRUE(opened.archive) << opened.failure.ArchivePath;
    zet::LoadResult loaded = zet::LoadArchive(opened.archive->ArchivePath);
    ASSERT_TRUE(loaded.image) << opened.archive->ArchivePath;
    archive_ = new zet::ArchiveImage(std::move(*loaded.image));
  }
  static void TearDownTestSuite() {
    delete archive_;
    archive_ = nullptr;
  }

  // Typed comune and province (Windows-1252) through validation, then upper-cased: what the
  // calculation hands to the search.
  static std::vector<std::string> Typed(const std::string& comune,
                                        const std::string& province = "") {
    zet::InputState state;
    EXPECT_EQ(zet::ValidateInput("ROSSI", "MARIO", "01/01/80", "M", comune, province, state), 0)
        << state.ErrText;
    std::string text = state.person.comune;
    for (char& c : text) c = static_cast<char>(zet::UpperChar(static_cast<unsigned char>(c)));
    return Search(text, state.person.province, state.ExactMatch, state.InitialLetter);
  }

  static std::vector<std::string> Search(const std::string& text, const std::string& province,
                                         bool exact, int16_t letter) {
    return zet::SearchComune(*archive_, text, province, exact, letter).Lines();
  }

  static ComuneRecord Fetch(const std::string& line) {
    const std::optional<ComuneRecord> fetched =
        zet::FetchComune(*archive_, zet::RecordNumberOf(line));
    EXPECT_TRUE(fetched) << line;
    return fetched.value_or(ComuneRecord{});
  }

  static std::vector<std::string> CodesOf(const std::vector<std::string>& lines) {
    std::vector<std::string> codes;
    for (const std::string& line : lines) codes.push_back(Fetch(line).Code);
    return codes;
  }

  static zet::ArchiveImage* archive_;
};

zet::ArchiveImage* RealArchive::archive_ = nullptr;

TEST_F(RealArchive, Roma) {
  const std::vector<std::string> lines = Typed("ROMA|");
  ASSERT_EQ(lines.size(), 1u);
  const ComuneRecord roma = Fetch(lines[0]);
  EXPECT_EQ(roma.Code, "H501");
  EXPECT_EQ(roma.Prov, "RM");
  EXPECT_EQ(roma.Cap, "00100");
  EXPECT_EQ(lines[0].substr(55), " (RM) 00100");
}

TEST_F(RealArchive, SanMarinoHasAPostalCode) {
  const std::vector<std::string> lines = Typed("San Marino|");
  ASSERT_EQ(lines.size(), 1u);
  const ComuneRecord r = Fetch(lines[0]);
  EXPECT_EQ(r.Code, "Z130");
  EXPECT_EQ(r.Cap, "47890");
  EXPECT_TRUE(zet::BesideCode(r).postalCode);
}

TEST_F(RealArchive, FranceIsAForeignState) {
  const std::vector<std::string> lines = Typed("FRANCIA|");
  ASSERT_EQ(lines.size(), 1u);
  const ComuneRecord r = Fetch(lines[0]);
  EXPECT_EQ(r.Code, "Z110");
  EXPECT_EQ(r.Status, 'e');
  const zet::Beside shown = zet::BesideCode(r);
  EXPECT_EQ(shown.status, zet::PlaceStatus::Foreign);
  EXPECT_FALSE(shown.postalCode);
}

struct PlaceCase {
  std::string comune;
  std::string province;
  std::string code;
  std::string beside;  // the postal code beside the code, or the status word in its stead
};

// What stands beside the place's code: its postal code, or its status.
std::string Beside(const ComuneRecord& r) {
  const zet::Beside b = zet::BesideCode(r);
  return b.postalCode ? r.Cap : std::string(zet::StatusWord(r.Status));
}

// Territories with codes of their own and comuni suppressed before the ANPR records begin.
TEST_F(RealArchive, TerritoriesAndLongSuppressedComuni) {
  const std::vector<PlaceCase> cases = {
      {"HONG KONG|", "", "Z221", "stato estero"},
      {"MACAO|", "", "Z231", "stato estero"},
      {"PORTO RICO|", "", "Z518", "stato estero"},
      {"ACQUALUNGA BADONA|", "CR", "A037", "soppresso"},
  };
  for (const PlaceCase& c : cases) {
    const std::vector<std::string> lines = Typed(c.comune, c.province);
    ASSERT_EQ(lines.size(), 1u) << c.comune;
    const ComuneRecord r = Fetch(lines[0]);
    EXPECT_EQ(r.Code, c.code) << c.comune;
    EXPECT_EQ(Beside(r), c.beside) << c.comune;
  }
}

// Official names with a hyphen, typed with it or with a blank; and pasted apostrophes.
TEST_F(RealArchive, HyphensAndTypographicApostrophes) {
  const std::vector<PlaceCase> cases = {
      {"BELLARIA-IGEA MARINA|", "", "A747", "47814"},
      {"BELLARIA IGEA MARINA|", "RN", "A747", "47814"},
      {"bellaria igea marina", "", "A747", "47814"},
      {"AMBLAR DON|", "", "M351", "38011"},
  };
  for (const PlaceCase& c : cases) {
    const std::vector<std::string> lines = Typed(c.comune, c.province);
    ASSERT_EQ(lines.size(), 1u) << c.comune;
    const ComuneRecord r = Fetch(lines[0]);
    EXPECT_EQ(r.Code, c.code) << c.comune;
    EXPECT_EQ(Beside(r), c.beside) << c.comune;
  }
  // The earlier name is written with blanks, today's with hyphens: both fit either way.
  EXPECT_EQ(CodesOf(Typed("PR\xC9 SAINT DIDIER|")), (std::vector<std::string>{"H042", "H042"}));
  EXPECT_EQ(CodesOf(Typed("PR\xC9-SAINT-DIDIER|")), (std::vector<std::string>{"H042", "H042"}));
  EXPECT_EQ(Typed("SANT\x92"), Typed("SANT'"));
  EXPECT_EQ(Typed("SANT\x91"
                  "ANGELO"),
            Typed("SANT'ANGELO"));
  EXPECT_FALSE(Typed("SANT'ANGELO").empty());
}

TEST_F(RealArchive, PrefixCStopsAt1001Lines) { EXPECT_EQ(Typed("C").size(), 1001u); }

TEST_F(RealArchive, AccentedNamesAsTyped) {
  EXPECT_EQ(CodesOf(Typed("Cant\xF9")), std::vector<std::string>{"B639"});
  EXPECT_EQ(CodesOf(Typed("CANT\xD9|", "co")), std::vector<std::string>{"B639"});
  EXPECT_EQ(CodesOf(Typed("\xC8TROUBLES|")), std::vector<std::string>{"D444"});

  const std::vector<std::string> aderno = Typed("ADERN\xD2|");
  ASSERT_EQ(aderno.size(), 1u);
  const ComuneRecord r = Fetch(aderno[0]);
  EXPECT_EQ(r.Code, "A056");
  EXPECT_EQ(Beside(r), "nome precedente");
}

TEST_F(RealArchive, BothNamesOfABilingualComune) {
  EXPECT_EQ(CodesOf(Typed("BOZEN|")), std::vector<std::string>{"A952"});
  EXPECT_EQ(CodesOf(Typed("BOLZANO|")), std::vector<std::string>{"A952"});
}

TEST_F(RealArchive, PrefixEndingInAnApostrophe) {
  EXPECT_EQ(CodesOf(Typed("L'", "AQ")), std::vector<std::string>{"A345"});
  const std::vector<std::string> lines = Typed("SANT'");
  ASSERT_GT(lines.size(), 50u);
  // SANT' ODORICO keeps its backquote: the apostrophe stood before a blank.
  for (const std::string& line : lines) {
    EXPECT_TRUE(line.substr(6, 5) == "SANT'" || line.substr(6, 6) == "SANT` ") << line;
  }
}

// Every row of the list is found by an exact search in its province, and one of the lines is
// that very row: its name as stored; typed as the list writes it (through the edge that typed
// text passes, and the validation); and typed in plain capitals, every diacritic left out.
TEST_F(RealArchive, EveryPlaceOfTheListIsFound) {
  std::ifstream in(ZET_PLACES_CSV, std::ios::binary);
  std::ostringstream csv;
  csv << in.rdbuf();
  const std::vector<zet::Place> places = zet::ReadPlaces(csv.str());
  ASSERT_EQ(places.size(), 11791u);
  EXPECT_EQ(archive_->header.LetterIndex[26], 3 + 11791);
  const auto holds = [](const std::vector<std::string>& lines, const ComuneRecord& want) {
    for (const std::string& line : lines) {
      const ComuneRecord got = Fetch(line);
      if (got.Code == want.Code && got.Prov == want.Prov && got.Cap == want.Cap &&
          got.Status == want.Status && got.Name == want.Name) {
        return true;
      }
    }
    return false;
  };
  for (const zet::Place& place : places) {
    const ComuneRecord& want = place.record;
    const std::string name(zet::TrimBlanks(want.Name));
    const std::string province(zet::TrimBlanks(want.Prov));
    EXPECT_TRUE(holds(Search(name, province, true, static_cast<int16_t>(name[0] - 'A' + 1)), want))
        << "line " << place.line << ": " << place.name;

    const std::string typed = zet::TypedToCp1252(place.name);
    std::string plain;
    for (const char c : typed) {
      const std::string_view letters = zet::PlainLetters(static_cast<unsigned char>(c));
      for (const char p : letters.empty() ? std::string_view(&c, 1) : letters) {
        plain.push_back(static_cast<char>(zet::UpperChar(static_cast<unsigned char>(p))));
      }
    }
    EXPECT_TRUE(holds(Typed(typed + "|", province), want))
        << "line " << place.line << ": " << place.name << "|";
    EXPECT_TRUE(holds(Typed(plain + "|", province), want))
        << "line " << place.line << ": " << zet::Cp1252ToUtf8(plain) << "|";
  }
}

}  // namespace
