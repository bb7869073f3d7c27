// The list core's two pieces of work at once, on two cores or one after the other on one: both
// end, and a failure of either reaches the caller. A reading asked to stop ends as stopped.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <string>

#include "lists/document.h"
#include "lists/package.h"
#include "lists/parallel.h"
#include "lists/real_archive.h"
#include "lists/stream.h"

namespace {

using zet::lists::AtOnce;
using zet::lists::SetCores;

// Each test runs once for every value the suite is instantiated with, with the core count set
// before the test and reset to 0 after it.
class OnCores : public ::testing::TestWithParam<unsigned> {
 protected:
  void SetUp() override { SetCores(GetParam()); }
  void TearDown() override { SetCores(0); }
};

TEST_P(OnCores, BothPartsRunAndSayWhetherTheyDidTheirPart) {
  std::atomic<int> ran{0};
  // Each lambda bumps the counter and then yields its own bool through the comma operator; the
  // counter is atomic because on two cores the two may run at the same time.
  const auto [first, second] = AtOnce([&] { return ++ran, true; }, [&] { return ++ran, false; });
  EXPECT_TRUE(first);
  EXPECT_FALSE(second);
  EXPECT_EQ(ran, 2);
}

TEST_P(OnCores, AFailureOfEitherReachesTheCallerOnceBothHaveEnded) {
  struct Case {
    const char* what;
    bool firstThrows, secondThrows;
    const char* thrown;
  };
  // In the last case both throw, and only the first part's exception reaches the catch.
  for (const Case& c : {Case{"the helper's", false, true, "second"},
                        Case{"the caller's own", true, false, "first"},
                        Case{"both: the caller's", true, true, "first"}}) {
    SCOPED_TRACE(c.what);
    // Atomic because the second part may run on another thread; the checks after the catch show
    // that AtOnce waited for both parts before passing the failure on.
    std::atomic<bool> firstEnded{false}, secondEnded{false};
    try {
      AtOnce(
          [&] {
            firstEnded = true;
            if (c.firstThrows) throw std::runtime_error("first");
            return true;
          },
          [&] {
            secondEnded = true;
            if (c.secondThrows) throw std::runtime_error("second");
            return true;
          });
      // Reached only if AtOnce returned without throwing, which no case here allows.
      ADD_FAILURE() << "nothing thrown";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), c.thrown);
    }
    EXPECT_TRUE(firstEnded);
    EXPECT_TRUE(secondEnded);
  }
}

// A sheet of rows, large enough (over 4 MB) to be read in two parts on two cores.
std::string LargeSheet() {
  std::string sheet =
      "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
  // Each row is over 110 bytes plus three copies of its number, so 60000 rows come to roughly 7
  // MB.
  for (int r = 1; r <= 60000; ++r) {
    const std::string n = std::to_string(r);
    sheet += "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"inlineStr\"><is><t>Rossi</t></is></c>"
             "<c r=\"B" + n + "\" t=\"inlineStr\"><is><t>Maria</t></is></c></row>";
  }
  return sheet + "</sheetData></worksheet>";
}

std::string LargeTable() {
  std::string rows;
  // At over 100 bytes a row, 60000 rows pass 6 MB.
  for (int r = 0; r < 60000; ++r) {
    rows += "<table:table-row><table:table-cell office:value-type=\"string\"><text:p>Rossi"
            "</text:p></table:table-cell></table:table-row>";
  }
  return "<table:table table:name=\"Grande\">" + rows + "</table:table>";
}

TEST_P(OnCores, AReadingAskedToStopEndsAsStoppedWithNoList) {
  const std::string header = "cognome,nome,data di nascita,sesso,comune\n";
  std::string csv = header;
  for (int r = 0; r < 10000; ++r) csv += "Rossi,Maria,01/01/1980,F,Roma\n";
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"lista.csv", csv},
      {"lista.xlsx", zet::testing::XlsxOf(LargeSheet())},
      {"lista.ods", zet::testing::OdsOf(LargeTable())},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The stop is already set before reading begins, so each format has to check it on its own;
    // the call without options, a few lines down, shows that the stop, not the bytes, is what ends
    // the reading.
    const std::atomic<bool> stop{true};
    zet::lists::OpenOptions options;
    options.stop = &stop;
    const zet::lists::OpenOutcome opened = zet::lists::Document::FromBytes(c.bytes, c.name, options);
    EXPECT_TRUE(opened.stopped);
    EXPECT_EQ(opened.document, nullptr);
    // Not asked, the same bytes are read to their end.
    EXPECT_FALSE(zet::lists::Document::FromBytes(c.bytes, c.name).stopped);
  }
}

TEST(Stop, AStreamedListAskedToStopPartWayEndsAsStopped) {
  std::string csv = "cognome,nome,data di nascita,sesso,comune\n";
  for (int r = 0; r < 20000; ++r) csv += "Rossi,Maria,01/01/1980,F,Roma\n";
  for (const bool asked : {true, false}) {
    SCOPED_TRACE(asked ? "asked" : "not asked");
    std::atomic<bool> stop{false};
    zet::lists::StreamOptions options;
    options.stop = &stop;
    std::size_t at = 0;
    const zet::lists::StreamOutcome outcome = zet::lists::StreamList(
        zet::testing::Image(),
        [&](char* buffer, std::size_t size) {
          // Asked once the first piece of the list has been read.
          if (at > 0 && asked) stop = true;
          // Returns 0 once every byte has been handed out, which ends the stream when no stop was
          // asked.
          const std::size_t n = std::min(size, csv.size() - at);
          csv.copy(buffer, n, at);
          at += n;
          return n;
        },
        [](std::string_view) {}, options);
    // When asked, the stop comes after the first piece: the outcome is stopped, carries a refusal
    // and has fewer than the 20000 rows; when not asked, all three go the other way.
    EXPECT_EQ(outcome.stopped, asked);
    EXPECT_EQ(outcome.refusal.empty(), !asked) << outcome.refusal;
    EXPECT_EQ(outcome.summary.rows < 20000, asked) << outcome.summary.rows;
  }
}

// Runs every OnCores test on one core and on two.
INSTANTIATE_TEST_SUITE_P(Cores, OnCores, ::testing::Values(1u, 2u));

}  // namespace
