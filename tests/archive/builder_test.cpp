// The list of places becomes records: stored names, order, groups, and the rows it refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/archive.h"
#include "archive/periods.h"
#include "engine/text1252.h"
#include "fixture.h"
#include "tools/places.h"

namespace {

using zet::testing::Fixture;
using zet::testing::NamesOf;

// The columns of the places list in their usual order. Rows below fill all seven, leaving the
// dates empty where a place has none.
const std::string kColumns = "code,name,province,cap,status,valid_from,valid_to\n";

TEST(StoredName, WindowsForm_UpperCase_Folded) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"CANT\xC3\x99", "CANTU`"},                        // CANTÙ
      {"\xC3\x88TROUBLES", "E'TROUBLES"},                // ÈTROUBLES
      {"FORL\xC3\x8C DEL SANNIO", "FORLI` DEL SANNIO"},  // FORLÌ DEL SANNIO
      {"SOVODNJE OB SO\xC4\x8CI", "SOVODNJE OB SOCI"},   // Č has no Windows-1252 form
      {"\xC5\x81\xC3\xB3"
       "d\xC5\xBA",
       "LO'DZ"},                             // Łódź: Ł and ź have no Windows-1252 form
      {"Bra\xC8\x99ov", "BRASOV"},           // ș, comma below
      {"\xC5\xA0TEVERJAN", "\x8ATEVERJAN"},  // Š has one
      {"GRO\xC3\x9F", "GRO\xDF"},            // ß has no capital
      {"Citt\xC3\xA0", "CITTA`"},            // città
      {"VO'", "VO`"},
      {"SANT'ANGELO", "SANT'ANGELO"},
      {" ROMA ", "ROMA"},
  };
  // Names are upper-cased and trimmed. A grave-accented letter gains a backtick and an acute one
  // an apostrophe, as with È to E', and a letter with no Windows-1252 form loses its mark. A final
  // apostrophe, as in VO', becomes a backtick, while SANT'ANGELO keeps its own.
  for (const auto& [written, stored] : cases) EXPECT_EQ(zet::StoredName(written), stored);
  EXPECT_EQ(zet::StoredName("\xC5\x98\xC3\x8DM"), "RI'M");               // ŘÍM
  // A letter that cannot be folded, or a UTF-8 sequence that is cut short, throws
  // invalid_argument.
  EXPECT_THROW(zet::StoredName("\xCE\xA9MEGA"), std::invalid_argument);  // Greek
  EXPECT_THROW(zet::StoredName("ROMA\xC3"), std::invalid_argument);      // cut short
}

TEST(BuildComuniArchive, SortsByStoredNameProvinceAndCode) {
  const std::string csv = kColumns +
                          "H501,ROMA,RM,00100,#,1884-09-11,\n"
                          "D444,\xC3\x88TROUBLES,AO,11014,#,1861-03-17,\n"
                          "Z110,FRANCIA,,00000,e,,\n"
                          "C002,CASTELLO,TN,38000,a,1920-10-16,1928-01-01\n"
                          "C001,CASTELLO,TN,38000,a,1920-10-16,1924-01-22\n"
                          "C000,CASTELLO,CO,22000,#,1861-03-17,\n"
                          "E001,\"EMME, CON VIRGOLA\",MI,20100,d,1861-03-17,1900-01-01\n"
                          "B639,CANT\xC3\x99,CO,22063,#,1861-03-17,\n";
  const std::string bytes = zet::BuildComuniArchive(csv);
  // The same list always yields the same bytes.
  EXPECT_EQ(bytes, zet::BuildComuniArchive(csv));
  const Fixture f(bytes);
  // C: 3-6, E: 7-8 (the apostrophe sorts before letters), F: 9, R: 10.
  const std::vector<int> slots(f.header().LetterIndex.begin(), f.header().LetterIndex.end());
  EXPECT_EQ(slots, (std::vector<int>{3,  3,  3,  7,  7,  9,  10, 10, 10, 10, 10, 10, 10, 10,
                                     10, 10, 10, 10, 11, 11, 11, 11, 11, 11, 11, 11, 11}));
  // 8 records, and 1928-01-01 is the latest date in the list (C002's valid_to). The text is padded
  // with 21 blanks to 46 characters.
  EXPECT_EQ(f.header().Reserved, "RECORDS 8 DATA 1928-01-01" + std::string(21, ' '));

  std::vector<std::string> order;
  for (int n = 3; n <= 10; ++n) {
    const auto r = f.Fetch(n);
    // FRANCIA has no province, so two blanks separate its code from its name. Same-name records
    // order by province (CO before TN), then by code.
    order.push_back(r->Code + r->Prov + std::string(zet::TrimBlanks(r->Name)));
  }
  EXPECT_EQ(order,
            (std::vector<std::string>{"B639COCANTU`", "C000COCASTELLO", "C001TNCASTELLO",
                                      "C002TNCASTELLO", "D444AOE'TROUBLES",
                                      "E001MIEMME, CON VIRGOLA", "Z110  FRANCIA", "H501RMROMA"}));
  const auto france = f.Fetch(9);
  // A status 'e' place keeps its postal code and status.
  EXPECT_EQ(france->Cap, "00000");
  EXPECT_EQ(france->Status, 'e');
}

// The province decides before the code: here the two orders disagree.
TEST(BuildComuniArchive, SameNameSortsByProvinceBeforeCode) {
  const std::string csv = kColumns +
                          "I100,SAN PIETRO,ZZ,10000,#,,\n"
                          "I999,SAN PIETRO,AA,20000,#,,\n";
  // Ordered by code, I100 would come first; the province puts AA's I999 at record 3 instead.
  const Fixture f(zet::BuildComuniArchive(csv));
  EXPECT_EQ(f.Fetch(3)->Code, "I999");
  EXPECT_EQ(f.Fetch(4)->Code, "I100");
}

TEST(BuildComuniArchive, ColumnsMayComeInAnyOrderWithCrLf) {
  // The list begins with a byte order mark, uses CR LF, ends with a blank line and has no date
  // columns, and is still accepted.
  const std::string csv =
      "\xEF\xBB\xBFname,status,cap,province,code\r\nROMA,#,00100,RM,H501\r\n\r\n";
  const Fixture f(zet::BuildComuniArchive(csv));
  EXPECT_EQ(NamesOf(f.Lines("ROMA", "RM", true)), std::vector<std::string>{"ROMA"});
  EXPECT_EQ(f.Fetch(3)->Code, "H501");
}

struct BadRow {
  std::string row;  // the third line of the list, after the column names and a good row
  std::string says;
};

TEST(BuildComuniArchive, BadRowStopsWithItsLine) {
  const std::vector<BadRow> cases = {
      {"h501,ROMA,RM,00100,#,,", "place code \"h501\""},
      {"H50,ROMA,RM,00100,#,,", "place code"},
      {"H5011,ROMA,RM,00100,#,,", "place code"},
      {"HX01,ROMA,RM,00100,#,,", "place code"},
      {"H501,ROMA,rm,00100,#,,", "province \"rm\""},
      {"H501,ROMA,R,00100,#,,", "province"},
      {"H501,ROMA,RMA,00100,#,,", "province"},
      {"H501,ROMA,RM,0010,#,,", "postal code \"0010\""},
      {"H501,ROMA,RM,001000,#,,", "postal code"},
      {"H501,ROMA,RM,00A00,#,,", "postal code"},
      {"H501,ROMA,RM,00100,x,,", "status \"x\""},
      {"H501,ROMA,RM,00100,,,", "status"},
      {"H501,ROMA,RM,00100,##,,", "status"},
      {"H501,,RM,00100,#,,", "does not begin with a letter"},
      {"H501,-ROMA,RM,00100,#,,", "does not begin with a letter"},
      {"H501,'NDUJA,RM,00100,#,,", "does not begin with a letter"},
      {"H501,\xCE\xA9MEGA,RM,00100,#,,", "neither a Windows-1252 form"},  // Greek capital omega
      {"H501," + std::string(25, 'A') + std::string(13, 'B') +
           "\xC3\x80\xC3\x80\xC3\x80\xC3\x80\xC3\x80\xC3\x80\xC3\x80 X,RM,00100,#,,",
       "where the archive holds 50"},
      {"H501,ROMA,RM,00100,#", "5 fields where the list has 7 columns"},
      {"H501,\"ROMA,RM,00100,#,,", "never closed"},
      {"H501,RO\"MA,RM,00100,#,,", "quote inside"},
  };
  for (const BadRow& c : cases) {
    const std::string csv = kColumns + "A001,ABANO TERME,PD,35031,#,1924-11-14,\n" + c.row + "\n";
    try {
      zet::BuildComuniArchive(csv);
      ADD_FAILURE() << "accepted: " << c.row;
    } catch (const zet::PlaceListError& e) {
      // One long name is 47 characters as written, but each of its seven À becomes A` when stored,
      // giving 25 + 13 + 14 + 2 = 54 bytes, past the 50 the archive holds.
      EXPECT_EQ(e.line(), 3) << c.row;
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
}

TEST(BuildComuniArchive, ListWithoutItsColumnsIsRefused) {
  EXPECT_THROW(zet::BuildComuniArchive(""), zet::PlaceListError);
  try {
    zet::BuildComuniArchive("code,name,cap,status\nH501,ROMA,00100,#\n");
    ADD_FAILURE();
  } catch (const zet::PlaceListError& e) {
    EXPECT_EQ(e.line(), 1);
    EXPECT_NE(std::string(e.what()).find("province"), std::string::npos);
  }
}

// Each record's period follows the records, read back as the builder wrote it; a date the
// archive could not hold stops the build at its line.
TEST(BuildComuniArchive, PeriodsFollowTheRecords) {
  const std::string csv = kColumns +
                          "I879,SOVIZZO,VI,     ,a,1866-11-19,2024-01-21\n"
                          "M436,SOVIZZO,VI,36050,#,2024-01-22,\n"
                          "Z110,FRANCIA,,00000,e,,\n";
  const std::string bytes = zet::BuildComuniArchive(csv);
  // The image is built straight from the bytes with HeaderOf, without a file on disk.
  zet::ArchiveImage image;
  image.header = *zet::HeaderOf(bytes, static_cast<long long>(bytes.size()));
  image.bytes = bytes;
  // FRANCIA is record 3, the two SOVIZZO 4 and 5.
  const zet::PeriodsRead read = zet::ReadPeriods(image, {3, 4, 5});
  ASSERT_TRUE(read.present);
  ASSERT_FALSE(read.error);
  // Empty dates read back as absent bounds, not as errors.
  EXPECT_FALSE(read.periods[0].from);
  EXPECT_FALSE(read.periods[0].to);
  EXPECT_EQ(read.periods[1].from->year, 1866);
  EXPECT_EQ(read.periods[1].to->day, 21);
  EXPECT_EQ(read.periods[2].from->month, 1);
  EXPECT_FALSE(read.periods[2].to);

  for (const char* bad : {"2024-13-01", "22/01/2024", "2024-1-22"}) {
    try {
      zet::BuildComuniArchive(kColumns + "M436,SOVIZZO,VI,36050,#," + bad + ",\n");
      ADD_FAILURE() << bad;
    } catch (const zet::PlaceListError& e) {
      EXPECT_EQ(e.line(), 2);
      EXPECT_NE(std::string(e.what()).find("valid_from"), std::string::npos) << e.what();
    }
  }
  // A valid_to earlier than valid_from is refused too.
  EXPECT_THROW(zet::BuildComuniArchive(kColumns + "M436,SOVIZZO,VI,36050,a,2024-01-22,2020-01-01\n"),
               zet::PlaceListError);
}

TEST(BuildComuniArchive, MorePlacesThanTheIndexAddresses) {
  std::string csv = kColumns;
  for (int k = 0; k < 32765; ++k) csv += "A001,ALTO,PD,35031,#,,\n";
  try {
    zet::BuildComuniArchive(csv);
    ADD_FAILURE();
  } catch (const zet::PlaceListError& e) {
    EXPECT_EQ(e.line(), 32766);  // the first place beyond the 32764 that fit
  }
  // Removing the last row leaves exactly the 32764 that fit.
  csv.resize(csv.size() - std::string("A001,ALTO,PD,35031,#,,\n").size());
  // The records, then the periods' tag block and one entry for each.
  EXPECT_EQ(zet::BuildComuniArchive(csv).size(), 124u + 32764u * 62u + 62u + 32764u * 16u);
}

}  // namespace
