// ANPR's archive of comuni read and merged into the archive, on the real May 2023 edition and
// editions made from it.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "anpr_editions.h"
#include "archive/anpr.h"
#include "archive/archive.h"
#include "archive/periods.h"
#include "archive/places.h"
#include "fixture.h"
#include "tools/places.h"

namespace {

using zet::testing::TempDir;

// Writes the bytes to a fresh temporary directory and loads them through LoadArchive, so each test
// sees an archive exactly as the loader reads it. A write that does not load throws here, which
// fails the test instead of dereferencing an empty image.
zet::ArchiveImage ImageOf(const std::string& bytes) {
  const TempDir dir;
  zet::testing::WriteFile(dir / "COMUNI.ZET", bytes);
  zet::LoadResult loaded = zet::LoadArchive(dir / "COMUNI.ZET");
  if (!loaded.image) throw std::runtime_error("the archive written does not load");
  return std::move(*loaded.image);
}

using Key = std::tuple<std::string, std::string, std::string, std::string, char, std::string,
                       std::string>;
// These seven fields are what the tests compare of a place. In a multiset, two lists match
// whatever their order, but duplicates still count.
Key KeyOf(const zet::Place& p) {
  return {p.record.Code, p.record.Name, p.record.Prov, p.record.Cap, p.record.Status,
          p.validFrom, p.validTo};
}
// Codes in leaveOut are skipped, so a test can compare every record except the ones it expects a
// merge to change.
std::multiset<Key> Records(const std::vector<zet::Place>& places,
                           const std::set<std::string>& leaveOut = {}) {
  std::multiset<Key> out;
  for (const zet::Place& p : places) {
    if (!leaveOut.count(p.record.Code)) out.insert(KeyOf(p));
  }
  return out;
}

// The codes keep the report's order, and the tests compare them as vectors, so the order the
// report gives is part of what they check.
std::vector<std::string> Codes(const std::vector<zet::PlaceChange>& changes) {
  std::vector<std::string> out;
  for (const auto& c : changes) out.push_back(c.code);
  return out;
}

TEST(AnprFile, MayEditionReadWhole) {
  const std::string may = zet::testing::MayEdition();
  // The file must begin with the UTF-8 byte order mark, so that substr(3) below removes exactly
  // that mark and nothing else.
  ASSERT_EQ(may.substr(0, 3), "\xEF\xBB\xBF");
  const zet::AnprFile file = zet::ReadAnpr(may);
  EXPECT_EQ(file.rows.size(), 19324u);
  EXPECT_EQ(file.withoutCode, 28u);  // "ND": no place code to find them by
  EXPECT_EQ(file.latest, "2023-04-14");
  const auto bolzano = std::find_if(file.rows.begin(), file.rows.end(), [](const auto& r) {
    return r.code == "A952" && r.state == 'A';
  });
  ASSERT_NE(bolzano, file.rows.end());
  EXPECT_EQ(bolzano->name, "BOLZANO");
  EXPECT_EQ(bolzano->otherName, "BOZEN");

  // Without its byte order mark, and with Windows line ends, the same rows.
  std::string crlf;
  // Builds a copy of the file without its mark, with every line ending in CR LF.
  for (const char c : may.substr(3)) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  for (const std::string& other : {may.substr(3), crlf}) {
    const zet::AnprFile again = zet::ReadAnpr(other);
    EXPECT_EQ(again.rows.size(), file.rows.size());
    // The last row keeps its line number, so neither the mark nor CR LF shifts the numbering that
    // errors report.
    EXPECT_EQ(again.rows.back().line, file.rows.back().line);
  }
}

// The text with one field of its 1-based line `line` (a row) set to `value`.
std::string WithField(const std::string& text, int line, int field, const std::string& value) {
  std::vector<std::string> lines = zet::testing::Lines(text);
  std::vector<std::string> fields = zet::testing::Split(lines[static_cast<std::size_t>(line - 1)]);
  fields[static_cast<std::size_t>(field)] = value;
  lines[static_cast<std::size_t>(line - 1)] = zet::testing::AnprLine(fields);
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

std::string Renamed(std::string text, const std::string& from, const std::string& to) {
  // Only the first occurrence is replaced.
  return text.replace(text.find(from), from.size(), to);
}

TEST(AnprFile, RefusesWhatIsNotItsFileNamingTheLine) {
  const std::string may = zet::testing::MayEdition();
  // Cut inside the 10,000th line, in the middle of a quoted field.
  std::size_t cutAt = 0;
  for (int k = 1; k < 10000; ++k) cutAt = may.find('\n', cutAt) + 1;
  cutAt = may.find("\",\"", cutAt) + 3;
  struct Case {
    std::string text;
    int line;
    std::string says;
  };
  const std::vector<Case> cases = {
      {may.substr(0, cutAt), 10000, "interrotto"},
      {may.substr(0, cutAt - 1), 10000, "interrott"},
      {Renamed(may, "CODCATASTALE", "CODICE"), 1, "mancano le colonne CODCATASTALE"},
      {zet::testing::PlacesCsv(), 1, "mancano le colonne ID, DATAISTITUZIONE"},
      {Renamed(may, "\"DATAULTIMOAGG\",\"COD_DENOM\"", "\"COD_DENOM\",\"DATAULTIMOAGG\""), 1,
       "non sono nell'ordine di ANPR"},
      {WithField(may, 4242, 1, "2023-02-30"), 4242,
       "DATAISTITUZIONE \"2023-02-30\" non \xC3\xA8 una data"},
      {WithField(may, 3, 2, "1924-13-14"), 3, "DATACESSAZIONE \"1924-13-14\" non \xC3\xA8 una data"},
      {WithField(may, 3, 2, "1900-01-01"), 3, "precede DATAISTITUZIONE"},
      {WithField(may, 5000, 13, "X"), 5000, "STATO \"X\" non \xC3\xA8 A, C o D"},
      {WithField(may, 777, 4, "A12"), 777, "CODCATASTALE \"A12\""},
      {WithField(may, 778, 14, "Rm"), 778, "SIGLAPROVINCIA"},
      {WithField(may, 779, 5, "\xCE\xA9MEGA"), 779, "DENOMINAZIONE_IT"},
      {"", 0, "vuoto"},
  };
  // Each case must throw AnprError with the expected line and a message containing the expected
  // words. Returning without a throw counts as a failure.
  for (const Case& c : cases) {
    try {
      zet::ReadAnpr(c.text);
      ADD_FAILURE() << "taken: line " << c.line << " " << c.says;
    } catch (const zet::AnprError& e) {
      EXPECT_EQ(e.line(), c.line) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
}

// The places of data/places.csv before the changes after May 2023, as an archive, with the
// merger the newer edition brings recorded, as a release records the mergers it knows.
const std::string& ArchiveOfMay() {
  // Built once and shared by every test that uses it. The second argument records a single merger,
  // M436 formed on 2024-01-22 from I879 and D902, which is the one NewerEdition brings.
  static const std::string bytes = zet::BuildComuniArchive(
      zet::testing::PlacesBeforeLaterChanges(), "code,valid_from,formed_from\nM436,2024-01-22,I879 D902\n");
  return bytes;
}

TEST(AnprMerge, TheMayEditionChangesNothingInAnArchiveOfItsDay) {
  const zet::MergedArchive merged =
      zet::MergeAnpr(ImageOf(ArchiveOfMay()), zet::ReadAnpr(zet::testing::MayEdition()));
  EXPECT_TRUE(merged.report.Empty()) << zet::ReportText(merged.report);
  EXPECT_FALSE(merged.report.NeedsConfirmation()) << zet::ReportText(merged.report);
  // Besides an empty report, the merged archive holds the same records as before, compared field
  // by field.
  EXPECT_EQ(Records(*zet::PlacesOf(ImageOf(merged.bytes))),
            Records(*zet::PlacesOf(ImageOf(ArchiveOfMay()))));
}

TEST(AnprMerge, ANewerEditionGivesExactlyItsChanges) {
  const zet::ArchiveImage before = ImageOf(ArchiveOfMay());
  const zet::MergedArchive merged =
      zet::MergeAnpr(before, zet::ReadAnpr(zet::testing::NewerEdition()));
  const zet::UpdateReport& r = merged.report;
  EXPECT_EQ(Codes(r.added), std::vector<std::string>{"M436"});
  EXPECT_EQ(Codes(r.renamed), std::vector<std::string>{"G878"});
  EXPECT_EQ(Codes(r.ceased), (std::vector<std::string>{"D902", "I879"}));
  EXPECT_TRUE(r.moved.empty());
  EXPECT_TRUE(r.otherHistory.empty());
  EXPECT_FALSE(r.NeedsConfirmation());
  const std::string text = zet::ReportText(r);
  for (const std::string line :
       {"Nuovi comuni: 1; rinominati: 1; cessati: 2; cambi di provincia: 0; altre modifiche "
        "storiche: 0.",
        "  SOVIZZO (VI) M436, dal 22/01/2024\n",
        "  POPOLI \xE2\x86\x92 POPOLI TERME (PE) G878, dal 01/12/2023\n",
        "  GAMBUGLIANO (VI) D902, fino al 21/01/2024\n",
        "  SOVIZZO (VI) I879, fino al 21/01/2024\n"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line << "\nin\n" << text;
  }

  // Found with their periods; the new comune has the postal code its sources share.
  const zet::ArchiveImage after = ImageOf(merged.bytes);
  // The last argument is S's place in the alphabet counting A as 1: 'S' - 'A' + 1 = 19.
  const zet::SearchResult found = zet::SearchComune(after, "SOVIZZO", "", true, 'S' - 'A' + 1);
  // Two SOVIZZO records: M436, new and in force, and I879, which has ceased.
  ASSERT_EQ(found.size(), 2u);
  const zet::PeriodsRead periods = zet::ReadPeriods(after, found.numbers);
  std::set<std::tuple<std::string, char, std::string, bool>> seen;
  for (std::size_t k = 0; k < found.size(); ++k) {
    const zet::ComuneRecord rec = found.Record(k);
    const zet::Period& p = periods.periods[k];
    // The key is the code followed by the postal code. The period's start is packed as a yyyymmdd
    // number, e.g. 2024, 1, 22 gives 20240000 + 100 + 22 = 20240122.
    seen.emplace(rec.Code + rec.Cap, rec.Status,
                 std::to_string(p.from->year * 10000 + p.from->month * 100 + p.from->day),
                 p.to.has_value());
  }
  EXPECT_EQ(seen, (std::set<std::tuple<std::string, char, std::string, bool>>{
                      {"M43636050", '#', "20240122", false},
                      {"I879     ", 'a', "18661119", true}}));

  // Nothing else changed.
  const std::set<std::string> changed = {"M436", "G878", "D902", "I879"};
  // Every record outside the four changed codes is the same before and after the merge.
  EXPECT_EQ(Records(*zet::PlacesOf(after), changed), Records(*zet::PlacesOf(before), changed));
}

// Names are said as written, whatever form the archive stores them in.
TEST(AnprMerge, TheReportWritesNamesWithTheirAccents) {
  // A074 ceases on 2023-11-30 and begins again under a longer name the next day. The report must
  // show both names with È as written, not in the E' form the builder stores.
  const zet::MergedArchive merged = zet::MergeAnpr(
      ImageOf(ArchiveOfMay()),
      zet::ReadAnpr(zet::testing::Edition(zet::testing::MayEdition(), {{"A074", "", "2023-11-30"}},
                                          {{"A074", "AGLI\xC3\x88 CANAVESE", "TO", "2023-12-01", ""}})));
  const std::string text = zet::ReportText(merged.report);
  EXPECT_NE(text.find("  AGLI\xC3\x88 \xE2\x86\x92 AGLI\xC3\x88 CANAVESE (TO) A074, dal 01/12/2023\n"),
            std::string::npos)
      << text;
}

// The places the shipped archive holds for every comune of the May 2023 file, made again from
// the file and the later changes: the same records, postal codes and periods.
TEST(AnprMerge, RebuildsThePlacesListFromTheFileAndTheLaterChanges) {
  // This is the archive of the current places list. Merging the May file plus every later change
  // must report nothing.
  const std::string shipped = zet::BuildComuniArchive(zet::testing::PlacesCsv());
  const zet::AnprFile file = zet::ReadAnpr(zet::testing::EditionWithLaterChanges());
  const zet::MergedArchive merged = zet::MergeAnpr(ImageOf(shipped), file);
  EXPECT_TRUE(merged.report.Empty()) << zet::ReportText(merged.report);
  EXPECT_FALSE(merged.report.NeedsConfirmation()) << zet::ReportText(merged.report);

  std::set<std::string> covered;
  // covered holds every code that appears in the file, ceased rows included. Status 'e' places are
  // left out on both sides.
  for (const zet::AnprRow& row : file.rows) covered.insert(row.code);
  std::multiset<Key> rebuilt, listed;
  for (const zet::Place& p : merged.places) {
    if (covered.count(p.record.Code) && p.record.Status != 'e') rebuilt.insert(KeyOf(p));
  }
  for (const zet::Place& p : zet::ReadPlaces(zet::testing::PlacesCsv())) {
    if (covered.count(p.record.Code) && p.record.Status != 'e') listed.insert(KeyOf(p));
  }
  std::vector<Key> onlyRebuilt, onlyListed;
  // Both multisets iterate in sorted order, as set_difference requires. A record present twice on
  // one side and once on the other shows up once in a difference.
  std::set_difference(rebuilt.begin(), rebuilt.end(), listed.begin(), listed.end(),
                      std::back_inserter(onlyRebuilt));
  std::set_difference(listed.begin(), listed.end(), rebuilt.begin(), rebuilt.end(),
                      std::back_inserter(onlyListed));
  for (const Key& k : onlyRebuilt) ADD_FAILURE() << "only rebuilt: " << std::get<0>(k) << " " << std::get<1>(k);
  for (const Key& k : onlyListed) ADD_FAILURE() << "only listed: " << std::get<0>(k) << " " << std::get<1>(k);
  // The May file, with the later changes, covers 9863 distinct codes.
  EXPECT_EQ(covered.size(), 9863u);
}

// A comune to be instituted (state D) is in the archive from its first day, and not before.
TEST(AnprMerge, AComuneToBeInstitutedBeginsOnItsDay) {
  std::string edition = zet::testing::Edition(zet::testing::MayEdition(), {},
                                              {{"M999", "NUOVO COMUNE", "VI", "2031-01-01", ""}});
  // Edition ends every line with a newline, so the last line Lines returns is the added M999 row,
  // and its STATO (field 13) becomes D.
  const int last = static_cast<int>(zet::testing::Lines(edition).size());
  edition = WithField(edition, last, 13, "D");
  const zet::MergedArchive merged =
      zet::MergeAnpr(ImageOf(ArchiveOfMay()), zet::ReadAnpr(edition));
  ASSERT_EQ(Codes(merged.report.added), std::vector<std::string>{"M999"});
  EXPECT_EQ(merged.report.added.front().date, "2031-01-01");
  const auto places = *zet::PlacesOf(ImageOf(merged.bytes));
  const auto it = std::find_if(places.begin(), places.end(),
                               [](const zet::Place& p) { return p.record.Code == "M999"; });
  ASSERT_NE(it, places.end());
  const zet::Period period{zet::IsoDate(it->validFrom), zet::IsoDate(it->validTo)};
  // The day before the first day counts as No, and the first day counts as Yes.
  EXPECT_EQ(zet::ExistedOn(period, it->record.Status, {2030, 12, 31}), zet::Existed::No);
  EXPECT_EQ(zet::ExistedOn(period, it->record.Status, {2031, 1, 1}), zet::Existed::Yes);
}

TEST(AnprMerge, AnOlderFileOrOneWithoutSomeComuniNeedsConfirmation) {
  // The shipped archive already holds the places that began after May, so the May file is older
  // than the archive and lacks M435 to M438.
  const std::string shipped = zet::BuildComuniArchive(zet::testing::PlacesCsv());
  const zet::MergedArchive merged =
      zet::MergeAnpr(ImageOf(shipped), zet::ReadAnpr(zet::testing::MayEdition()));
  EXPECT_TRUE(merged.report.older);
  EXPECT_EQ(Codes(merged.report.notInFile),
            (std::vector<std::string>{"M435", "M436", "M437", "M438"}));
  EXPECT_TRUE(merged.report.NeedsConfirmation());
  // Kept as they were: never lost.
  const auto places = *zet::PlacesOf(ImageOf(merged.bytes));
  // M436 is still in force after the merge, even though the file does not list it.
  EXPECT_TRUE(std::any_of(places.begin(), places.end(), [](const zet::Place& p) {
    return p.record.Code == "M436" && p.record.Status == '#';
  }));
}

}  // namespace
