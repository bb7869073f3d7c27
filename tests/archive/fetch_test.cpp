// The chosen record: its line, its number read back, the record itself and what it shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/archive.h"
#include "archive/place_lookup.h"
#include "archive/writer.h"
#include "fixture.h"

namespace {

using zet::ComuneRecord;
using zet::testing::Fixture;
using zet::testing::Rec;

TEST(FetchComune, ReadsEveryFieldAsStored) {
  const Fixture f(zet::WriteArchive(
      {Rec("ABANO TERME", "PD", "A001", "35031"), Rec("ZUGLIO", "UD", "M200", "33020", 'a')}));
  const std::optional<ComuneRecord> r = f.Fetch(4);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->Code, "M200");
  EXPECT_EQ(r->Cap, "33020");
  EXPECT_EQ(r->Prov, "UD");
  EXPECT_EQ(r->Status, 'a');
  EXPECT_EQ(r->Name, "ZUGLIO" + std::string(44, ' '));
  EXPECT_EQ(f.Fetch(3)->Code, "A001");
}

// The bytes written out by hand, so that reader and writer cannot agree on a wrong layout.
TEST(FetchComune, FileLayoutByteByByte) {
  std::string slots;
  for (int k = 0; k < 26; ++k) slots += std::string(k <= 'R' - 'A' ? "\x03\x00" : "\x04\x00", 2);
  const std::string reserved = "RISERVATO" + std::string(37, ' ');
  const std::string roma = "H50100100RM#ROMA" + std::string(46, ' ');
  const std::string zuglio = "M20033020UDaZUGLIO" + std::string(44, ' ');
  // Slot 26 is 0x0005, one past the last record: the low byte comes first.
  const std::string bytes =
      std::string(zet::kSignature) + slots + std::string("\x05\x00", 2) + reserved + roma + zuglio;
  ASSERT_EQ(bytes.size(), 124u + 2 * 62u);

  const Fixture f(bytes);
  EXPECT_EQ(f.header().LetterIndex[0], 3);
  EXPECT_EQ(f.header().LetterIndex[17], 3);
  EXPECT_EQ(f.header().LetterIndex[18], 4);
  EXPECT_EQ(f.header().LetterIndex[26], 5);
  EXPECT_EQ(f.header().Reserved, reserved);

  const std::optional<ComuneRecord> r = f.Fetch(3);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->Code, "H501");
  EXPECT_EQ(r->Cap, "00100");
  EXPECT_EQ(r->Prov, "RM");
  EXPECT_EQ(r->Status, '#');
  EXPECT_EQ(r->Name, "ROMA" + std::string(46, ' '));
  EXPECT_EQ(f.Fetch(4)->Code, "M200");
  EXPECT_EQ(f.Lines("ROMA", "", true),
            std::vector<std::string>{"3     ROMA" + std::string(46, ' ') + "(RM) 00100"});
  EXPECT_EQ(f.Lines("ZUGLIO", "UD", true),
            std::vector<std::string>{"4     ZUGLIO" + std::string(44, ' ') + "(UD) 33020"});

  std::string written = zet::WriteArchive(
      {Rec("ROMA", "RM", "H501", "00100"), Rec("ZUGLIO", "UD", "M200", "33020", 'a')}, "RISERVATO");
  EXPECT_EQ(written, bytes);
}

// Below the first record and past the last there is none, and no record is held there: a number
// from a search of another reading names no place of this one.
TEST(FetchComune, NumbersOutsideTheRecords) {
  const Fixture f(zet::WriteArchive({Rec("ROMA")}));
  const zet::ArchiveImage& image = f.archive().image();
  for (const int n : {-32768, -1, 0, 1, 2, 4, 5, 32767, 1 << 30}) {
    EXPECT_FALSE(f.Fetch(n)) << n;
    EXPECT_FALSE(zet::HoldsRecord(image, n, Rec("ROMA"))) << n;
  }
  EXPECT_TRUE(zet::HoldsRecord(image, 3, Rec("ROMA")));
}

TEST(CandidateLine, ColumnsForShortAndLongNumbers) {
  const ComuneRecord roma = Rec("ROMA", "RM", "H501", "00100");
  EXPECT_EQ(zet::CandidateLine(812, roma), "812   ROMA" + std::string(46, ' ') + "(RM) 00100");
  EXPECT_EQ(zet::CandidateLine(32766, roma), "32766 ROMA" + std::string(46, ' ') + "(RM) 00100");
  const ComuneRecord foreign = Rec("FRANCIA", "  ", "Z110", "00000", 'e');
  EXPECT_EQ(zet::CandidateLine(3, foreign), "3     FRANCIA" + std::string(43, ' ') + "(  ) 00000");
  // Fields are taken at their widths even when a record holds them shorter.
  ComuneRecord loose;
  loose.Name = "X";
  EXPECT_EQ(zet::CandidateLine(3, loose), "3     X" + std::string(49, ' ') + "(  )      ");
}

TEST(RecordNumberOf, EveryReachableRecordComesBack) {
  const ComuneRecord r = Rec("ROMA");
  for (int n = 3; n <= 32766; ++n) {
    ASSERT_EQ(zet::RecordNumberOf(zet::CandidateLine(n, r)), n);
  }
}

TEST(RecordNumberOf, OddLines) {
  const std::vector<std::pair<std::string, int16_t>> cases = {
      {"", 0},        {"     ROMA", 0}, {"  12 ROMA", 12}, {"1 2  ROMA", 12}, {"12345678", 12345},
      {"99999 X", 0}, {"32767", 32767}, {"X12", 0},        {"12X45", 12},
  };
  for (const auto& [line, number] : cases) EXPECT_EQ(zet::RecordNumberOf(line), number) << line;
}

struct StatusCase {
  char status;
  std::string cap;
  zet::PlaceStatus expected;
  bool postalCode;  // the postal code stands beside the code, not the status
};

TEST(BesideCode, EveryStatus) {
  using zet::PlaceStatus;
  const std::vector<StatusCase> cases = {
      {'#', "00100", PlaceStatus::InForce, true},      {'c', "39100", PlaceStatus::InForce, true},
      {'#', "     ", PlaceStatus::InForce, true},      {'a', "12345", PlaceStatus::Suppressed, false},
      {'b', "     ", PlaceStatus::Suppressed, false},  {'d', "     ", PlaceStatus::EarlierName, false},
      {'e', "00000", PlaceStatus::Foreign, false},     {'e', "     ", PlaceStatus::Foreign, false},
      {'e', "47890", PlaceStatus::Foreign, true},      {'e', "00120", PlaceStatus::Foreign, true},
      {'e', " 0 01", PlaceStatus::Foreign, true},      {'A', "00100", PlaceStatus::Unknown, false},
      {'C', "00100", PlaceStatus::Unknown, false},     {' ', "00100", PlaceStatus::Unknown, false},
      {'\0', "00100", PlaceStatus::Unknown, false},
  };
  for (const StatusCase& c : cases) {
    const zet::Beside b = zet::BesideCode(Rec("X", "RM", "H501", c.cap, c.status));
    EXPECT_EQ(b.status, c.expected) << c.status << " " << c.cap;
    EXPECT_EQ(b.postalCode, c.postalCode) << c.status << " " << c.cap;
  }
}

}  // namespace
