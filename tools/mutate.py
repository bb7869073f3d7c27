#!/usr/bin/python3
"""Single plausible faults put one at a time into the list core, the date forms and the choice of
a place by birth date, each built and run against the tests that reach it: a fault the tests do
not notice (a survivor) is a rule no test holds.

    tools/mutate.py [--tree DIR] [--build DIR] [--only N,M,...] [--list] [--check]

--tree is the source tree the faults go into (default: this one), --build its configured build
folder (default: TREE/build). Every source is put back as it was, whatever happens; the build
is run with nice, two jobs, and only the targets the changed file reaches. A mutant that does
not compile is counted apart (stillborn), as is one whose text is no longer in the file.
"""
import argparse
import os
import re
import signal
import subprocess
import sys
import time

# (file, text as it stands, text with the fault, what the fault is). The text must stand once.
MUTANTS = [
    # --- lists/csv.cpp
    ("lists/csv.cpp", "separator_ = semicolons > commas ? ';' : ',';\n    undecided_",
     "separator_ = semicolons >= commas ? ';' : ',';\n    undecided_",
     "a header with as many of each separator taken as semicolons"),
    ("lists/csv.cpp", "    if (c == '\"') quoted = !quoted;\n    if (!quoted && (c == '\\n' || c == '\\r')) {\n      crlf_",
     "    if (!quoted && (c == '\\n' || c == '\\r')) {\n      crlf_",
     "quotes ignored in the header: separators inside them counted"),
    ("lists/csv.cpp", "      if (Peek() == '\"') {\n        Next();", "      if (false) {\n        Next();",
     "a doubled quote inside a quoted field not read as one quote"),
    ("lists/csv.cpp", "bool quote = !text.empty() && (text.front() == ' ' || text.back() == ' ');",
     "bool quote = false;", "blanks around a written field left unquoted"),
    ("lists/csv.cpp", "if (c == ',' || c == ';' || c == '\"'", "if (c == ',' || c == '\"'",
     "a written field holding the other separator left unquoted"),
    # --- lists/header.cpp
    ("lists/header.cpp", "if (ch != '.' && ch != '/') single = false;", "if (ch != '.') single = false;",
     "M/F read as two words"),
    ("lists/header.cpp", "    for (Roles& r : roles) std::erase(r, choice.role);\n", "    (void)choice;\n",
     "a role chosen by the user still read from other columns"),
    ("lists/header.cpp", "if (match.at[c] < 0 && !chosen[c]) match.missing", "if (match.at[c] < 0) match.missing",
     "a role named by the user but not found also called missing"),
    ("lists/header.cpp", "if (roles[i].empty() && !Squeezed(names[i]).empty()) match.unused",
     "if (roles[i].empty()) match.unused", "columns without a name called unused"),
    # --- lists/table.cpp
    ("lists/table.cpp", "  if (verify && shape.at[kCode] < 0) match.missing.push_back(\"codice fiscale\");\n", "",
     "checking codes accepted on a list without a code column"),
    ("lists/table.cpp", "codes = codes || !TrimBlanks(code->text).empty();", "codes = codes || !code->text.empty();",
     "a code cell of blanks taken for a code"),
    ("lists/table.cpp", "      formulas = formulas || code->formula;\n", "",
     "codes written over the formulas of a code column"),
    ("lists/table.cpp", "} else if (monthFirst > 0 && dayFirst == 0) {", "} else if (monthFirst > 1 && dayFirst == 0) {",
     "one month-first date alone not refused"),
    ("lists/table.cpp", "return numbers > 0 && labels <= 1;", "return numbers > 0 && labels < 1;",
     "a totals row with its label not set apart"),
    ("lists/table.cpp", "shape.placed ? std::min(record.size(), shape.width) : record.size();", "record.size();",
     "a workbook row of notes beside the list taken for a person"),
    ("lists/table.cpp", "if (TextOf(record[i]).size() > kLongestField) {", "if (TextOf(record[i]).size() >= kLongestField) {",
     "a field of exactly the longest length refused"),
    # --- lists/row.cpp
    ("lists/row.cpp", "return s == \"ITALIA\" || s == \"ITALY\"", "return s == \"ITALY\"",
     "ITALIA in the state column taken as a foreign state"),
    ("lists/row.cpp", "if (t.size() != 4 || t[0] < 'A'", "if (t.size() < 4 || t[0] < 'A'",
     "a place code longer than four characters taken as one"),
    ("lists/row.cpp", "for (std::size_t i = 0; i < r.candidates.size() && i < 10; ++i) {",
     "for (std::size_t i = 0; i < r.candidates.size() && i <= 10; ++i) {",
     "eleven candidates named in an ambiguous row's message"),
    ("lists/row.cpp", "    if (TrimBlanks(typed.province).empty()) return std::nullopt;\n", "",
     "a short form read without a province"),
    ("lists/row.cpp", "abroad ? std::nullopt : PlaceCodeOf(row.fields[kComune])", "PlaceCodeOf(row.fields[kComune])",
     "a place code in the comune column taken over the state column"),
    ("lists/row.cpp", "if (impl_->options.verify && r.outcome != Outcome::Vuota && r.outcome != Outcome::NonPersona) {",
     "if (impl_->options.verify && r.outcome != Outcome::Vuota) {",
     "a totals row given a verdict under verify"),
    # --- lists/places.cpp
    ("lists/places.cpp", "if (query.born.empty()) return wider;", "if (query.born.empty()) return equal;",
     "with no birth date, a suppressed comune's exact name wins"),
    ("lists/places.cpp", "key_.push_back(query.exactMatch ? '|' : ' ');", "key_.push_back(' ');",
     "an exact name and a prefix of it remembered as one place"),
    # --- lists/document.cpp
    ("lists/document.cpp", "    if (Empty(table[i])) continue;\n    ++seen;", "    ++seen;",
     "empty rows above the header counted among the rows searched"),
    ("lists/document.cpp", "return ok + blank + notPerson == rows && differing == 0 ? 0 : 1;",
     "return ok + blank == rows && differing == 0 ? 0 : 1;", "a totals row making the status 1"),
    ("lists/document.cpp", "shape.placed = kind != Kind::Csv;", "shape.placed = false;",
     "a workbook's note beside a row taken for a slipped field"),
    ("lists/document.cpp", "      while (table.size() > 1 && Empty(table.back())) table.pop_back();\n", "",
     "empty rows at a sheet's end counted as rows of the list"),
    ("lists/document.cpp", "if (rows[i].blank && emptyLines[above.size() + i]) {", "if (rows[i].blank && emptyLines[i]) {",
     "an empty line judged by the wrong row when written back"),
    ("lists/document.cpp", "    if (cells[c].text == text) return;\n", "",
     "an edit rewriting the row's untouched cells as text"),
    ("lists/document.cpp", "if (!impl_->results[i].settled) impl_->results[i] = with.Compute(impl_->rows[i]);",
     "impl_->results[i] = with.Compute(impl_->rows[i]);", "computing again undoing the rows settled by hand"),
    ("lists/document.cpp", "for (std::size_t k = 1; k < sheets.size() && !found; ++k) {",
     "for (std::size_t k = 2; k < sheets.size() && !found; ++k) {", "the second sheet skipped in the search for a list"),
    # --- lists/stream.cpp
    ("lists/stream.cpp", "if (seen >= kHeaderSearchRows || !reader_.ReadRecord(header)) {",
     "if (seen > kHeaderSearchRows || !reader_.ReadRecord(header)) {", "one row more searched for the header"),
    ("lists/stream.cpp", "    if (reader_.hadBom()) writer_->Raw(\"\\xEF\\xBB\\xBF\");\n", "",
     "a list's byte-order mark dropped"),
    ("lists/stream.cpp", "      writer_->Field(IsUtf8(text) ? Utf8ToCp1252(text) : std::string(text));",
     "      writer_->Field(text);", "messages written as UTF-8 into a Windows-1252 list"),
    # --- lists/ods.cpp
    ("lists/ods.cpp", "Count(Qualified(attributes, \"text:c\"))", "(attributes ? 1 : 1)",
     "a run of blanks read as one"),
    ("lists/ods.cpp", "column_ = std::min(kFar, column_ + cell_.repeat);", "column_ = std::min(kFar, column_ + 1);",
     "a repeated cell counted as one column"),
    ("lists/ods.cpp", "        if (column < end) CellCopy(c, end - column);\n", "",
     "the rest of a run of cells lost after a put inside it"),
    ("lists/ods.cpp", "std::min(column_ + Count(a[1]), kColumns);", "std::min(column_ + Count(a[1]) - 1, kColumns);",
     "a merged cell's reach one column short"),
    # --- lists/xlsx.cpp
    ("lists/xlsx.cpp", "*--at = static_cast<char>('A' + (c - 1) % 26);", "*--at = static_cast<char>('A' + c % 26);",
     "column letters written one off"),
    ("lists/xlsx.cpp", "    if (!text.empty() && (text.front() == ' ' || text.back() == ' '))\n      xml.Attribute(",
     "    if (false)\n      xml.Attribute(", "blanks around a new cell's text not kept"),
    ("lists/xlsx.cpp", "header && k > 0 ? cells[k - 1].style : kNoStyle", "header && false ? cells[k - 1].style : kNoStyle",
     "a new header cell not styled as its neighbour"),
    ("lists/xlsx.cpp", "const std::size_t end = std::min<std::size_t>(*last + 1, kSheetColumns);",
     "const std::size_t end = std::min<std::size_t>(*last, kSheetColumns);", "a merged range's last column left free"),
    ("lists/xlsx.cpp", "if (part_.cells.size() > row.firstCell && column_ <= part_.cells.back().column) Refuse();",
     "if (false && part_.cells.size() > row.firstCell && column_ <= part_.cells.back().column) Refuse();",
     "cells out of order spliced into"),
    ("lists/xlsx.cpp", "    part_.widest = std::max(part_.widest, column_ + 1);\n    ++column_;",
     "    part_.widest = std::max(part_.widest, column_ + 1);", "a cell without reference not moving to the next column"),
    # --- lists/dates.cpp, lists/numbers.cpp
    ("lists/dates.cpp", "(days < 60 ? days - 25568 : days - 25569)", "(days - 25569)",
     "serials before March 1900 a day late"),
    ("lists/numbers.cpp", "std::snprintf(buffer, sizeof buffer, \"%.15g\", v);", "std::snprintf(buffer, sizeof buffer, \"%g\", v);",
     "numbers read with six digits"),
    # --- lists/output_file.cpp
    ("lists/output_file.cpp", "    if (::access(resolved_.c_str(), W_OK) != 0) return Fail(FileError::Step::Create, errno);\n", "",
     "a read-only target replaced"),
    ("lists/output_file.cpp", "      if (::fchmod(fd_.get(), mode) != 0) return Fail(FileError::Step::Create, errno);\n", "",
     "a replaced file losing its permissions"),
    ("lists/output_file.cpp", "  if (!committed_ && !temporary_.empty()) {\n    fd_.Reset();\n    ::unlink(temporary_.c_str());\n  }\n",
     "", "the temporary of a failed write left behind"),
    ("lists/output_file.cpp", "if (pid <= 0 || pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH) continue;",
     "if (pid <= 0 || pid == ::getpid()) continue;", "the temporaries of living runs removed as stale"),
    ("lists/output_file.cpp", "if (S_ISDIR(st.st_mode)) code = EISDIR;", "if (false) code = EISDIR;",
     "a folder not named as a folder"),
    # --- lists/suggest.cpp
    ("lists/suggest.cpp", "        next[j] = std::min(next[j], before[j - 2] + 1);\n", "",
     "two swapped letters counted as two changes"),
    ("lists/suggest.cpp", "    if (!found.empty() && found != prov) return std::string(province);\n", "",
     "a province name of comuni in two provinces taken as the last"),
    # --- engine/date_forms.cpp
    ("engine/date_forms.cpp", "t.find_last_of(\" T\");", "t.find_last_of(' ');", "an ISO date with T and time not read"),
    ("engine/date_forms.cpp", "    if (i < t.size() && Separator(t[i])) ++i;\n    while (i < t.size() && t[i] == ' ') ++i;\n",
     "    if (i < t.size() && Separator(t[i])) ++i;\n", "blanks after a date's separator refused"),
    ("engine/date_forms.cpp", "  if (asDayFirst && asMonthFirst) return OrderHint::Both;\n", "",
     "a date read either way taken as day-first only"),
    ("engine/date_forms.cpp", "if (!digits(1, 2) || i >= t.size() || t[i++] != ':' || !digits(2, 2)) return false;",
     "if (!digits(1, 2) || i >= t.size() || t[i++] != ':' || !digits(1, 2)) return false;",
     "a time with one-digit minutes taken as a time"),
    # --- calc/calculation.cpp: the choice by birth date
    ("calc/calculation.cpp", "      case Existed::Yes:\n        if (only) return std::nullopt;\n",
     "      case Existed::Yes:\n", "two places existing on the birth date: the last taken"),
    ("calc/calculation.cpp", "  if (yes && no) return Existed::Unknown;\n", "  (void)no;\n",
     "a place that existed on one of the dates a birth date may mean counted as existing"),
    ("calc/calculation.cpp", "    if (!r.period.from) return std::nullopt;\n    if (!first",
     "    if (!r.period.from) continue;\n    if (!first", "a record of unknown start ignored in when a place began"),
    ("calc/calculation.cpp", "if (!first || Earlier(*r.period.from, *first)) first = r.period.from;",
     "if (!first || Earlier(*first, *r.period.from)) first = r.period.from;", "a place said to begin on its latest name"),
    ("calc/calculation.cpp", "c && ExistedAtBirth(*c, born) != Existed::No) {", "c && ExistedAtBirth(*c, born) == Existed::Yes) {",
     "another name of unknown period taken as not existing"),
    ("calc/calculation.cpp", "[](const Candidate& a, const Candidate& b) { return a.recordNumber < b.recordNumber; });",
     "[](const Candidate& a, const Candidate& b) { return a.recordNumber > b.recordNumber; });",
     "the comuni a place was formed from named backwards"),
    ("calc/calculation.cpp", "    if (ExistedAtBirth(search.candidates[k], query.born) == Existed::Yes) return k;",
     "    if (ExistedAtBirth(search.candidates[k], query.born) != Existed::No) return k;",
     "a place of unknown period chosen first"),
    ("calc/calculation.cpp", "    if (++d.month > 12) {", "    if (++d.month >= 12) {",
     "the day after 30 November in the next year"),
    ("calc/calculation.cpp", "    for (const int32_t n : numbers) {\n      if (std::find(ended.begin(), ended.end(), n) != ended.end()) {\n        pick = n;\n        break;\n      }\n    }\n",
     "", "a merged comune named by its first name rather than the one it bore until the merger"),
]

# Faults the tests once missed, each now held by a test: --known runs them, and every one must be
# killed.
KNOWN = [
    ("lists/header.cpp", [("    if (columns[c].size() > 1) {", "    if (false) {"),
                          ("static_cast<int>(columns[c].front());", "static_cast<int>(columns[c].back());")],
     None, "a later column for a role replacing the first"),
    ("calc/calculation.cpp", "      case Existed::Unknown: return std::nullopt;\n", "      case Existed::Unknown: break;\n",
     "a place that may have existed on the birth date taken as not existing, in the choice"),
    ("lists/row.cpp", "notAtBirth = calc::ExistedAtBirth(c, valid.query.born) == Existed::No;",
     "notAtBirth = calc::ExistedAtBirth(c, valid.query.born) != Existed::Yes;",
     "a place that may have existed marked as not existing"),
    ("lists/dates.cpp", "from1904 ? days - 24107 :", "from1904 ? days - 24106 :",
     "the 1904 date system a day off"),
    ("lists/row.cpp", "    if (valid.fault) return Error(Fault(*valid.fault, row.fields, options.order));\n    calc::Candidate chosen;",
     "    if (false && valid.fault) return Error(Fault(*valid.fault, row.fields, options.order));\n    calc::Candidate chosen;",
     "a place given by its code skipping the other fields' checks"),
    ("lists/row.cpp", "    if (!TrimBlanks(row.placeCode).empty()) {\n      return Error(",
     "    if (false) {\n      return Error(", "a place code that is no code ignored"),
    ("lists/row.cpp", "        pick = i;\n        break;\n", "        break;\n",
     "a code's first record taken, not the one in force"),
    ("lists/document.cpp", "return ok + blank + notPerson == rows && differing == 0 ? 0 : 1;",
     "return ok + blank + notPerson == rows ? 0 : 1;", "the status blind to codes that differ"),
    ("lists/table.cpp", "codes = codes || !TrimBlanks(code->text).empty();", "codes = !TrimBlanks(code->text).empty();",
     "only the last row's code looked at"),
    ("lists/stream.cpp", "if (shape_.at[kCode] >= 0 && !options_.verify) shape_.fillInPlace = true;",
     "if (shape_.at[kCode] >= 0) shape_.fillInPlace = true;", "checking codes writes over the list's own"),
    ("lists/table.cpp", "  if (shape.at[kCode] >= 0 && !options.verify) {", "  if (shape.at[kCode] > 0 && !options.verify) {",
     "a code column in column A not looked at"),
    ("lists/ods.cpp", "      for (std::uint64_t k = 0; k + 1 < kept; ++k) rows.push_back(cells_);\n", "",
     "repeated rows read as one"),
    ("lists/ods.cpp", "if (putCell && written_.ends_with(kCovered)) {", "if (false) {",
     "a covered cell that gets a text left covered"),
    ("lists/ods.cpp", "if (columnsEnd_ > 0 && defined_ < widest) {", "if (columnsEnd_ > 0 && defined_ <= widest) {",
     "a column definition with a repeat of 0"),
    ("lists/xlsx.cpp", "cells.back().text.empty() && !cells.back().formula) cells.pop_back();",
     "cells.back().text.empty()) cells.pop_back();", "trailing formulas with an empty value not counted as used"),
    ("lists/xlsx.cpp", "      widest = std::max(widest, put.column + 1);\n", "",
     "the dimension not widened for new columns"),
    ("lists/xlsx.cpp", "if (!part_.rowsAt.empty() && index <= part_.rowsAt.back().index) Refuse();",
     "if (!part_.rowsAt.empty() && index < part_.rowsAt.back().index) Refuse();", "a row number met twice accepted"),
    ("lists/stream.cpp", "    for (std::size_t i = width; i < fields.size(); ++i) writer_->Field(fields[i]);\n", "",
     "fields past the header dropped when streamed"),
    ("lists/document.cpp", "        for (std::size_t c = shape.width; c < r.size(); ++c) put(r[c].text);\n", "",
     "fields past the header dropped when saved"),
    ("lists/document.cpp", "row.fault = faults[at];", "row.fault = faults[at - 1];",
     "an unclosed quote told on the row before"),
    ("lists/document.cpp", "  std::uint64_t line = 1;", "  std::uint64_t line = 0;", "row line numbers one short"),
    ("engine/date_forms.cpp", "    date.day = order == DateOrder::DayFirst ? a : b;\n    date.month = order == DateOrder::DayFirst ? b : a;\n    date.year = Number(t.substr(6, 2));",
     "    date.day = a;\n    date.month = b;\n    date.year = Number(t.substr(6, 2));", "month-first ignored in the eight-character form"),
    ("engine/date_forms.cpp", "if (i == gap && !separated) return false;", "if (i == gap && separated) return false;",
     "the separator check negated"),
    ("lists/table.cpp", "  if (dayFirst > 0 && monthFirst > 0) {", "  if (false) {", "a column of both orders read (document)"),
    ("lists/stream.cpp", "    if (dayFirst_ && monthFirst_ > 0) {", "    if (false) {", "a column of both orders read (stream)"),
    # A place only renamed since (ABANO TERME in 1920) is held twice over, by its code's records
    # and by the look for another name of the code: taking either away alone changes nothing.
    ("calc/calculation.cpp", "      d.month = 12;\n      --d.year;\n", "      d.month = 12;\n",
     "the day before a 1 January in the same year"),
    ("calc/calculation.cpp", "  return std::all_of(born.begin(), born.end(),", "  return std::any_of(born.begin(), born.end(),",
     "born before a place began on one of the dates a birth date may mean"),
    ("engine/fiscal_code.h", "return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;", "return year % 4 == 0;",
     "every century year a leap year"),
    ("lists/row.cpp", "        if (count == static_cast<int>(fit->size())) {", "        if (true) {",
     "the first candidates kept judged as if they were all"),
]

TARGETS = {
    "engine": ["engine_tests", "calc_tests", "lists_tests", "cli_tests"],
    "calc": ["calc_tests", "lists_tests", "cli_tests"],
    "lists": ["lists_tests", "cli_tests"],
}
BINARIES = {
    "engine_tests": "tests/engine/engine_tests",
    "calc_tests": "tests/calc/calc_tests",
    "lists_tests": "tests/lists/lists_tests",
    "cli_tests": "tests/cli/cli_tests",
}
TEST_TIMEOUT = 600


def apply(original, before, after):
    """The source with the fault in, or None when a text to change does not stand there once.
    A fault of several changes gives before as a list of (text, replacement) and after None."""
    pairs = before if after is None else [(before, after)]
    for old, new in pairs:
        if original.count(old) != 1:
            return None
        original = original.replace(old, new)
    return original


def build(build_dir, targets, log):
    command = ["nice", "-n", "19", "cmake", "--build", build_dir, "-j2", "--target", *targets]
    done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    log.write(done.stdout)
    return done.returncode == 0


def first_failure(output):
    found = re.search(r"^\[  FAILED  \] (\S+)", output, re.M)
    return found.group(1) if found else "crashed"


def run_tests(build_dir, targets, log):
    """The first test that fails, or None when every one passes."""
    for target in targets:
        binary = os.path.join(build_dir, BINARIES[target])
        try:
            done = subprocess.run(["nice", "-n", "19", binary, "--gtest_fail_fast", "--gtest_brief=1"],
                                  cwd=build_dir, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                  text=True, errors="replace", timeout=TEST_TIMEOUT)
        except subprocess.TimeoutExpired:
            return f"{target}: no end within {TEST_TIMEOUT} s"
        log.write(done.stdout[-20000:])
        if done.returncode != 0:
            return f"{target}: {first_failure(done.stdout)}"
    return None


def main():
    # A shell's background job ignores SIGINT and SIGQUIT, and the tests' children would inherit
    # that: the tests that stop a writer with a signal would wait for ever.
    for number in (signal.SIGINT, signal.SIGQUIT, signal.SIGHUP, signal.SIGTERM):
        signal.signal(number, signal.SIG_DFL)
    here = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--tree", default=here)
    parser.add_argument("--build")
    parser.add_argument("--only", help="mutant numbers, from 1, comma separated")
    parser.add_argument("--list", action="store_true", help="list the mutants and stop")
    parser.add_argument("--check", action="store_true", help="only check that each text stands once")
    parser.add_argument("--log", default="/dev/null", help="build and test output")
    parser.add_argument("--known", action="store_true", help="the faults of KNOWN instead")
    args = parser.parse_args()
    mutants = KNOWN if args.known else MUTANTS
    tree = os.path.abspath(args.tree)
    build_dir = os.path.abspath(args.build or os.path.join(tree, "build"))
    chosen = range(1, len(mutants) + 1)
    if args.only:
        chosen = [int(n) for n in args.only.split(",")]
    if args.list:
        for n in chosen:
            print(f"{n:3} {mutants[n - 1][0]}: {mutants[n - 1][3]}")
        return 0

    results = {}  # file -> [killed, survived, stillborn]
    survivors = []
    with open(args.log, "a") as log:
        for n in chosen:
            path, before, after, what = mutants[n - 1]
            source = os.path.join(tree, path)
            with open(source) as f:
                original = f.read()
            mutated = apply(original, before, after)
            tally = results.setdefault(path, [0, 0, 0, 0])
            if mutated is None:
                print(f"[{n}] {path}: {what}: the text is not in the file once, not tried", flush=True)
                tally[3] += 1
                continue
            if args.check:
                continue
            start = time.time()
            targets = TARGETS[path.split("/")[0]]
            log.write(f"\n===== mutant {n}: {path}: {what}\n")
            try:
                with open(source, "w") as f:
                    f.write(mutated)
                if not build(build_dir, targets, log):
                    verdict, tally[2] = "stillborn (does not compile)", tally[2] + 1
                else:
                    failed = run_tests(build_dir, targets, log)
                    if failed:
                        verdict, tally[0] = f"killed by {failed}", tally[0] + 1
                    else:
                        verdict, tally[1] = "SURVIVED", tally[1] + 1
                        survivors.append((n, path, what))
            finally:
                with open(source, "w") as f:
                    f.write(original)
                # The mtime moved: the next build compiles the file back (ccache gives it at once).
            print(f"[{n}] {path}: {what}: {verdict} ({time.time() - start:.0f} s)", flush=True)
            log.flush()
        if not args.check and chosen:
            build(build_dir, sorted({t for p in results for t in TARGETS[p.split('/')[0]]}), log)

    if args.check:
        return 0
    print("\nfile                         killed  survived  stillborn  not tried")
    killed = total = 0
    for path in sorted(results):
        k, s, b, m = results[path]
        killed += k
        total += k + s
        print(f"{path:28} {k:6} {s:9} {b:10} {m:10}")
    print(f"\nkilled {killed} of {total} that compiled" +
          (f" ({100.0 * killed / total:.0f}%)" if total else ""))
    for n, path, what in survivors:
        print(f"survived [{n}] {path}: {what}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
