// A list long enough for two cores is computed by both, sharing what they find of each place:
// every row must get what one core alone gives it.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "lists/document.h"
#include "lists/real_archive.h"
#include "lists/row.h"

namespace {

using zet::lists::Document;
using zet::lists::Outcome;
using zet::lists::RowResult;
using zet::testing::Image;

// Places of every kind a row can meet, each many times over in a random order: found alone,
// found by its code, abroad, ambiguous on some dates and not on others, not found with
// suggestions, too short to search, with errors and blank rows among them.
std::string LongList(std::size_t rows) {
  const std::vector<std::string> places = {
      "Roma,RM,",        "Milano,,",         "Paterno,CT,",   "Montecchio,RE,",
      "Francia,EE,",     "USA,EE,",          ",,H501",        "VIGNOLA,,",
      "SOVIZZO,VI,",     "SETTEVILLE,,",     "S,,",           "Regio Emilia,,",
      "S. Don\xC3\xA0 di Piave,VE,", "Qwerty,,", "VIGNOLA,,Z999", "Bolzano,BZ,"};
  const std::vector<std::string> dates = {"01/01/1925", "14/03/1971", "29/02/1900",
                                          "1980-04-21", "21 aprile 1960", "31/04/1980"};
  std::mt19937 random(11);
  std::string csv = "cognome,nome,data di nascita,sesso,comune,provincia,codice luogo\n";
  for (std::size_t i = 0; i < rows; ++i) {
    if (random() % 50 == 0) {
      csv += ",,,,,,\n";
      continue;
    }
    csv += "Rossi,Maria," + dates[random() % dates.size()] + (random() % 2 ? ",F," : ",M,") +
           places[random() % places.size()] + "\n";
  }
  return csv;
}

std::vector<std::string> CodesOf(const RowResult& r) {
  std::vector<std::string> codes;
  for (const zet::lists::Candidate& c : r.candidates) codes.push_back(c.placeCode);
  return codes;
}

// Each row's result against one core's, field by field.
void ExpectAsOneCore(const Document& list, bool pendingAllowed) {
  zet::lists::RowCore one(Image(), {});
  for (std::size_t i = 0; i < list.size(); ++i) {
    const RowResult& got = list.result(i);
    if (pendingAllowed && got.outcome == Outcome::Pending) continue;
    const RowResult want = one.Compute(list.row(i));
    ASSERT_EQ(got.outcome, want.outcome) << "row " << i << ": " << got.message;
    ASSERT_EQ(got.code, want.code) << "row " << i;
    ASSERT_EQ(got.message, want.message) << "row " << i;
    ASSERT_EQ(CodesOf(got), CodesOf(want)) << "row " << i;
    ASSERT_EQ(got.preferred, want.preferred) << "row " << i;
    ASSERT_EQ(got.suggestions, want.suggestions) << "row " << i;
  }
}

TEST(Document, TwoCoresComputeAsOne) {
  zet::lists::OpenOutcome opened = Document::FromBytes(LongList(6000), "lista.csv");
  ASSERT_TRUE(opened.document) << opened.refusal;
  Document& list = *opened.document;
  ASSERT_TRUE(list.ComputeAll(Image()));
  ExpectAsOneCore(list, false);
  // Every kind of outcome was met.
  const zet::lists::Summary s = list.summary();
  EXPECT_GT(s.ok, 0u);
  EXPECT_GT(s.errore, 0u);
  EXPECT_GT(s.ambiguo, 0u);
  EXPECT_GT(s.nonTrovato, 0u);
  EXPECT_GT(s.avviso, 0u);
  EXPECT_GT(s.blank, 0u);
}

// Stopped part-way, the rows done keep their results and the others wait; the next run
// finishes them.
TEST(Document, AStoppedListFinishesOnTheNextRun) {
  std::unique_ptr<Document> stopped;
  std::size_t last = 0;
  // Only the first core reports; on a busy machine the second can finish every row before the
  // first asks to stop, and then the list is rightly done: tried again on a fresh one.
  for (int tries = 0; !stopped && tries < 20; ++tries) {
    zet::lists::OpenOutcome opened = Document::FromBytes(LongList(6000), "lista.csv");
    ASSERT_TRUE(opened.document) << opened.refusal;
    std::atomic<bool> cancel{false};
    const bool finished = opened.document->ComputeAll(
        Image(),
        [&](std::size_t done, std::size_t) {
          last = done;
          if (done >= 1000) cancel = true;
        },
        &cancel);
    if (!finished) stopped = std::move(opened.document);
  }
  ASSERT_TRUE(stopped) << "no run stopped part-way";
  Document& list = *stopped;
  EXPECT_LT(last, list.size());
  EXPECT_GT(list.summary().pending, 0u);
  ExpectAsOneCore(list, true);
  ASSERT_TRUE(list.ComputeAll(Image()));
  EXPECT_EQ(list.summary().pending, 0u);
  ExpectAsOneCore(list, false);
}

}  // namespace
