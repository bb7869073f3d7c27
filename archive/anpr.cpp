/*
 * Reads the comuni file that ANPR publishes and merges it into the archive of places. ReadAnpr
 * splits the text with Rows, checks the header against kColumns and turns each line into an
 * AnprRow with RowOf. It keeps the date of the latest row and counts the rows that have no place
 * code. MergeAnpr calls ComuniOf to collapse the rows of each code into one place per name,
 * carries postal codes over from the archive in use, and replaces that archive's records for every
 * code the file gives. It then compares a Standing per code before and after the merge to fill the
 * UpdateReport, which ReportText writes out as lines.
 */
#include "archive/anpr.h"

#include <algorithm>
#include <array>
#include <optional>
#include <cstdio>
#include <set>
#include <tuple>

#include "archive/periods.h"
#include "archive/record.h"
#include "engine/fiscal_code.h"

namespace zet {
namespace {

// The closing date of a comune still in force: ReadAnpr leaves it out of the latest date, and
// ComuniOf turns it into an empty end.
constexpr std::string_view kInForce = "9999-12-31";
// The postal code of every place built from the file; MergeAnpr fills it from the archive where it
// can, and skips archive records that still hold it.
constexpr std::string_view kBlankCap = "     ";

// The columns in the order ANPR writes them. The legend calls the tenth IDPROVINCIA, the file
// ID_PROVINCIA: either is taken.
constexpr std::array<std::string_view, 18> kColumns = {
    "ID",           "DATAISTITUZIONE",    "DATACESSAZIONE",          "CODISTAT",
    "CODCATASTALE", "DENOMINAZIONE_IT",   "DENOMTRASLITTERATA",      "ALTRADENOMINAZIONE",
    "ALTRADENOMTRASLITTERATA", "ID_PROVINCIA", "IDPROVINCIAISTAT", "IDREGIONE",
    "IDPREFETTURA", "STATO",              "SIGLAPROVINCIA",          "FONTE",
    "DATAULTIMOAGG", "COD_DENOM"};
// Indices into kColumns and into each record's fields, in the same order; RowOf relies on
// CheckHeader having proved the file uses this order.
enum Column {
  kId, kFrom, kTo, kIstat, kCode, kName, kNameT, kOther, kOtherT, kProvinceId, kProvinceIstat,
  kRegion, kPrefecture, kState, kProvince, kSource, kUpdated, kNameCode
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool AllDigits(std::string_view s) {
  // An empty text is not a number.
  return !s.empty() && std::all_of(s.begin(), s.end(), IsDigit);
}

std::string Quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

// On top of what IsoDate accepts, the day must not exceed DaysInMonth for that month, counting the
// leap year.
bool RealDate(std::string_view iso) {
  const std::optional<CivilDate> d = IsoDate(iso);
  if (!d) return false;
  return d->day <= DaysInMonth(d->month, LeapYear(d->year));
}

// "gg/mm/aaaa", as the legend gives the date of the last update, turned into ISO.
std::string IsoFromItalian(std::string_view s) {
  // Only the slashes are checked here, and any other shape gives an empty string; RealDate on the
  // result then refuses bad digits.
  if (s.size() != 10 || s[2] != '/' || s[5] != '/') return {};
  return std::string(s.substr(6, 4)) + "-" + std::string(s.substr(3, 2)) + "-" +
         std::string(s.substr(0, 2));
}

// line is the line on which the record begins; fields hold the text with its quotes removed.
struct Record {
  int line = 0;
  std::vector<std::string> fields;
};

// Comma-separated fields, each bare or in double quotes (a quote inside doubled); LF or CRLF.
// Strict: anything else is a fault on its line.
class Rows {
 public:
  explicit Rows(std::string_view text) : text_(text) {
    // Drops a UTF-8 byte order mark, so the first header name compares equal to ID.
    if (text_.substr(0, 3) == "\xEF\xBB\xBF") text_.remove_prefix(3);
  }

  // The next record; false at the end of the text.
  bool Next(Record& record) {
    // Blank lines are skipped but still counted, so the line numbers in errors match the file.
    while (at_ < text_.size() && (text_[at_] == '\n' || text_.substr(at_, 2) == "\r\n")) {
      at_ += text_[at_] == '\n' ? 1 : 2;  // blank lines are nothing
      ++line_;
    }
    if (at_ >= text_.size()) return false;
    record.line = line_;
    record.fields.clear();
    // Each round reads one field and then looks at the byte after it. A comma goes on to the next
    // field, a line end closes the record, and the end of the text closes it too, so a last line
    // with no newline is accepted.
    for (;;) {
      std::string field;
      // Inside quotes a doubled quote gives one quote, and newlines stay in the field; they are
      // counted in line_ while the record keeps the line it began on.
      if (at_ < text_.size() && text_[at_] == '"') {
        ++at_;
        for (;;) {
          if (at_ >= text_.size()) {
            throw AnprError(record.line, "un campo tra virgolette non \xC3\xA8 mai chiuso: il file "
                                         "\xC3\xA8 interrotto");
          }
          const char c = text_[at_++];
          if (c == '"') {
            if (at_ < text_.size() && text_[at_] == '"') {
              field += '"';
              ++at_;
              continue;
            }
            break;
          }
          if (c == '\n') ++line_;
          field += c;
        }
      } else {
        // A bare field runs to a comma, LF or CR. A lone CR therefore reaches the throw at the end
        // of the loop.
        while (at_ < text_.size() && text_[at_] != ',' && text_[at_] != '\n' &&
               text_[at_] != '\r') {
          if (text_[at_] == '"') {
            throw AnprError(record.line, "virgolette dentro un campo senza virgolette");
          }
          field += text_[at_++];
        }
      }
      record.fields.push_back(std::move(field));
      // A comma at the very end of the text yields one more, empty, field before this return.
      if (at_ >= text_.size()) return true;
      const char c = text_[at_];
      if (c == ',') {
        ++at_;
        continue;
      }
      if (c == '\n' || text_.substr(at_, 2) == "\r\n") {
        at_ += c == '\n' ? 1 : 2;
        ++line_;
        return true;
      }
      // Reached after a closing quote followed by anything but a comma or a line end, or after a
      // bare field that stopped at a CR without its LF.
      throw AnprError(record.line, "testo dopo le virgolette di chiusura di un campo");
    }
  }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
  int line_ = 1;
};

// Three passes, in order: names missing, then names unknown, then the order. Once the first two
// pass, all 18 columns are present, so header.fields has at least 18 entries and the order pass
// can index it by k.
void CheckHeader(const Record& header) {
  std::vector<std::string> missing, unknown;
  for (std::size_t k = 0; k < kColumns.size(); ++k) {
    const auto same = [&](const std::string& name) {
      return name == kColumns[k] || (k == kProvinceId && name == "IDPROVINCIA");
    };
    if (std::none_of(header.fields.begin(), header.fields.end(), same)) {
      missing.emplace_back(kColumns[k]);
    }
  }
  for (const std::string& name : header.fields) {
    if (std::find(kColumns.begin(), kColumns.end(), name) == kColumns.end() &&
        name != "IDPROVINCIA") {
      unknown.push_back(name);
    }
  }
  const auto list = [](const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
    return text;
  };
  if (!missing.empty()) {
    throw AnprError(1, "non \xC3\xA8 l'archivio dei comuni di ANPR: mancano le colonne " +
                           list(missing));
  }
  if (!unknown.empty()) {
    throw AnprError(1, "non \xC3\xA8 l'archivio dei comuni di ANPR: colonne sconosciute " +
                           list(unknown));
  }
  for (std::size_t k = 0; k < kColumns.size(); ++k) {
    if (header.fields[k] != kColumns[k] && !(k == kProvinceId && header.fields[k] == "IDPROVINCIA")) {
      throw AnprError(1, "le colonne non sono nell'ordine di ANPR: " + header.fields[k] +
                             " dove va " + std::string(kColumns[k]));
    }
  }
}

// Checks the name in the form the archive stores it. A character StoredName refuses becomes an
// AnprError, and the start letter and the kNameLen limit apply to the stored bytes.
void CheckName(int line, std::string_view column, std::string_view name) {
  std::string stored;
  try {
    stored = StoredName(name);
  } catch (const std::invalid_argument&) {
    throw AnprError(line, std::string(column) + " " + Quoted(name) +
                              ": carattere che l'archivio non pu\xC3\xB2 scrivere");
  }
  if (stored.empty() || !IsUpper(stored[0])) {
    throw AnprError(line, std::string(column) + " " + Quoted(name) +
                              " non comincia con una lettera");
  }
  if (stored.size() > static_cast<std::size_t>(kNameLen)) {
    throw AnprError(line, std::string(column) + " " + Quoted(name) +
                              ": pi\xC3\xB9 di 50 caratteri");
  }
}

AnprRow RowOf(const Record& record) {
  const int line = record.line;
  const auto& f = record.fields;
  // Checked first, so every later f[c] is in range.
  if (f.size() != kColumns.size()) {
    throw AnprError(line, std::to_string(f.size()) + " campi invece di " +
                              std::to_string(kColumns.size()) +
                              (f.size() < kColumns.size() ? ": la riga \xC3\xA8 interrotta" : ""));
  }
  // Throws, so each failing check ends the row.
  const auto fail = [&](Column c, std::string_view what) {
    throw AnprError(line, std::string(kColumns[c]) + " " + Quoted(f[c]) + " " + std::string(what));
  };
  if (!AllDigits(f[kId])) fail(kId, "non \xC3\xA8 un numero");
  for (const Column c : {kFrom, kTo}) {
    if (!RealDate(f[c])) fail(c, "non \xC3\xA8 una data AAAA-MM-GG");
  }
  // A plain string comparison is enough: both dates passed RealDate in the fixed-width ISO form,
  // where text order is date order.
  if (f[kTo] < f[kFrom]) fail(kTo, "precede DATAISTITUZIONE " + f[kFrom]);
  if (f[kIstat].size() != 6 || !AllDigits(f[kIstat])) fail(kIstat, "non \xC3\xA8 di sei cifre");
  const std::string& code = f[kCode];
  // A capital letter and then three digits; "ND" is also accepted, but it is stored as an empty
  // code, which ReadAnpr counts and drops.
  const bool coded = code.size() == 4 && IsUpper(code[0]) && IsDigit(code[1]) &&
                     IsDigit(code[2]) && IsDigit(code[3]);
  if (!coded && code != "ND") fail(kCode, "non \xC3\xA8 una lettera seguita da tre cifre");
  if (f[kName].empty()) fail(kName, "\xC3\xA8 vuoto");
  CheckName(line, kColumns[kName], f[kName]);
  if (!f[kOther].empty()) CheckName(line, kColumns[kOther], f[kOther]);
  if (f[kState].size() != 1 || std::string_view("ACD").find(f[kState][0]) == std::string_view::npos) {
    fail(kState, "non \xC3\xA8 A, C o D");
  }
  const std::string& province = f[kProvince];
  if (province.size() != 2 || !IsUpper(province[0]) || !IsUpper(province[1])) {
    fail(kProvince, "non \xC3\xA8 una sigla di due lettere");
  }
  const std::string& updated = f[kUpdated];
  // An empty date passes, and so does an ISO or a gg/mm/aaaa date. The date is checked but not
  // kept in the row.
  if (!updated.empty() && !RealDate(updated) && !RealDate(IsoFromItalian(updated))) {
    fail(kUpdated, "non \xC3\xA8 una data");
  }
  AnprRow row;
  row.line = line;
  row.from = f[kFrom];
  row.to = f[kTo];
  row.code = coded ? code : std::string();
  row.name = f[kName];
  row.otherName = f[kOther];
  row.province = province;
  row.state = f[kState][0];
  return row;
}

bool InForce(const Place& place) {
  // StatusOf counts both '#' and 'c' as in force.
  return StatusOf(place.record.Status) == PlaceStatus::InForce;
}

std::string Province(const Place& place) {
  // Two blanks in the archive mean no province, which the report shows as nothing.
  return place.record.Prov == "  " ? std::string() : place.record.Prov;
}

// The names in force of one code, in order, joined: BOLZANO/BOZEN.
struct Standing {
  std::vector<const Place*> inForce;
  std::vector<const Place*> all;
  std::string Names() const {
    std::vector<std::string> names;
    for (const Place* p : inForce) names.push_back(p->name);
    std::sort(names.begin(), names.end());
    std::string text;
    for (const std::string& n : names) text += (text.empty() ? "" : "/") + n;
    return text;
  }
  // As stored: a name written with its accent or with the mark the archive folds it into is
  // the same name.
  std::string Key() const {
    std::vector<std::string> names;
    for (const Place* p : inForce) names.push_back(p->record.Name);
    std::sort(names.begin(), names.end());
    std::string text;
    for (const std::string& n : names) text += n + "/";
    return text;
  }
};

// Foreign states are left out. The map holds pointers into places, so places must outlive it and
// must not grow while it is used.
std::map<std::string, Standing> ByCode(const std::vector<Place>& places) {
  std::map<std::string, Standing> out;
  for (const Place& p : places) {
    if (StatusOf(p.record.Status) == PlaceStatus::Foreign) continue;
    Standing& s = out[p.record.Code];
    s.all.push_back(&p);
    if (InForce(p)) s.inForce.push_back(&p);
  }
  return out;
}

// The records of a code as a set, order aside: what "changed" means for its history.
std::multiset<std::tuple<std::string, std::string, std::string, char, std::string, std::string>>
History(const Standing& s) {
  std::multiset<std::tuple<std::string, std::string, std::string, char, std::string, std::string>>
      out;
  for (const Place* p : s.all) {
    out.emplace(p->record.Name, p->record.Prov, p->record.Cap, p->record.Status, p->validFrom,
                p->validTo);
  }
  return out;
}

}  // namespace

std::string ItalianDate(std::string_view iso) {
  // Anything that is not ten characters long, such as an empty date, comes back unchanged; the
  // digits are not checked.
  if (iso.size() != 10) return std::string(iso);
  return std::string(iso.substr(8, 2)) + "/" + std::string(iso.substr(5, 2)) + "/" +
         std::string(iso.substr(0, 4));
}

AnprFile ReadAnpr(std::string_view bytes) {
  Rows rows(bytes);
  Record record;
  // The first record is the header; an empty file has none.
  if (!rows.Next(record)) throw AnprError(0, "il file \xC3\xA8 vuoto");
  CheckHeader(record);
  AnprFile file;
  while (rows.Next(record)) {
    AnprRow row = RowOf(record);
    if (row.code.empty()) {
      ++file.withoutCode;
      continue;
    }
    // Dates are compared as ISO text, so std::max keeps the latest one. Rows without a code have
    // already been dropped, so their dates never count.
    for (const std::string* date : {&row.from, &row.to}) {
      if (*date != kInForce) file.latest = std::max(file.latest, *date);
    }
    file.rows.push_back(std::move(row));
  }
  if (file.rows.empty()) throw AnprError(0, "il file non ha comuni");
  return file;
}

AnprComuni ComuniOf(const AnprFile& file) {
  std::map<std::string, std::vector<const AnprRow*>> byCode;
  // A std::map, so codes come out in sorted order.
  for (const AnprRow& row : file.rows) byCode[row.code].push_back(&row);
  AnprComuni out;
  for (auto& [code, rows] : byCode) {
    // Stable, so rows with the same period keep their order in the file.
    std::stable_sort(rows.begin(), rows.end(), [](const AnprRow* a, const AnprRow* b) {
      return std::tie(a->from, a->to) < std::tie(b->from, b->to);
    });
    // One group per name: a name borne twice (AYAS, then AIAS, then AYAS again) is one record
    // from its first day to its last.
    struct Group {
      std::string name, from, to, province, other, lastFrom;
      char state = 'C';
      int line = 0;
    };
    std::vector<Group> groups;
    // Rows come in date order, so a group's from is set by its first row, while to, province,
    // state, lastFrom and line are overwritten by each later row. The group ends with its latest
    // row's values.
    for (const AnprRow* row : rows) {
      auto it = std::find_if(groups.begin(), groups.end(),
                             [&](const Group& g) { return g.name == row->name; });
      if (it == groups.end()) {
        groups.push_back({row->name, row->from, {}, {}, {}, {}, 'C', row->line});
        it = groups.end() - 1;
      }
      it->to = row->to == kInForce ? std::string() : row->to;
      it->province = row->province;
      it->state = row->state;
      it->lastFrom = row->from;
      it->line = row->line;
      // Only a row in force or to be instituted sets the other name; a ceased row leaves the
      // earlier value as it is.
      if (row->state != 'C') it->other = row->otherName;
    }
    // True when the last row of any group is A or D.
    const bool inForce =
        std::any_of(groups.begin(), groups.end(), [](const Group& g) { return g.state != 'C'; });
    // groups is never empty, because each code has at least one row. On equal lastFrom,
    // max_element returns the first such group.
    const Group* last = &*std::max_element(
        groups.begin(), groups.end(),
        [](const Group& a, const Group& b) { return a.lastFrom < b.lastFrom; });
    for (const Group& g : groups) {
      // A group whose last row is A or D gets '#'. When none is in force, the group that began
      // last gets 'a' and the others 'd'; otherwise every ceased group gets 'd'. For example, with
      // groups X ending C and Y ending A, Y is '#' and X is 'd'.
      const char status = g.state != 'C' ? '#' : (!inForce && &g == last ? 'a' : 'd');
      const std::string statusText(1, status);
      // A PlaceListError from CheckedPlace becomes an AnprError with the same line, the line of
      // the group's last row, so callers handle one kind of error.
      const auto add = [&, &placeCode = code](const std::string& name) {
        try {
          out.places.push_back(CheckedPlace(
              g.line, {placeCode, name, g.province, kBlankCap, statusText, g.from, g.to}));
        } catch (const PlaceListError& e) {
          throw AnprError(e.line(), e.what());
        }
      };
      add(g.name);
      // A second-language name becomes its own place in force, but only when it differs from the
      // name.
      if (status == '#' && !g.other.empty() && g.other != g.name) add(g.other);
    }
    if (inForce) {
      // The day the province in force began: the first of the last rows that bear it.
      std::string since;
      // Walks back from the latest row while the province matches the last row's. For provinces
      // XX, YY, YY, since is the from of the first YY row; an earlier YY cut off by XX is not
      // counted.
      for (auto it = rows.rbegin(); it != rows.rend() && (*it)->province == rows.back()->province;
           ++it) {
        since = (*it)->from;
      }
      out.provinceSince[code] = since;
    }
  }
  return out;
}

MergedArchive MergeAnpr(const ArchiveImage& current, const AnprFile& file) {
  const std::optional<std::vector<Place>> read = PlacesOf(current);
  if (!read) throw AnprError(0, "l'archivio in uso \xC3\xA8 danneggiato");
  const std::vector<Place>& before = *read;
  AnprComuni comuni = ComuniOf(file);

  std::set<std::string> covered;
  // The codes the file gives. The archive's records for these are dropped and replaced by the
  // file's places.
  for (const Place& p : comuni.places) covered.insert(p.record.Code);
  // A comune keeps its postal code across a new name or province; a ceased one keeps its last,
  // for a comune formed from it.
  std::map<std::string, std::string> capOf;
  // A record in force overwrites the code's postal code; any other record only fills a code that
  // has none yet, so a record in force wins. Foreign states and blank codes are skipped.
  for (const Place& p : before) {
    if (StatusOf(p.record.Status) == PlaceStatus::Foreign || p.record.Cap == kBlankCap) continue;
    if (InForce(p)) {
      capOf[p.record.Code] = p.record.Cap;
    } else {
      capOf.emplace(p.record.Code, p.record.Cap);
    }
  }
  // Which comuni formed which is known only where the archive records the merger: the day and
  // the province cannot tell it, so nothing else is taken for it.
  const std::vector<Origin> origins = ReadOrigins(current);
  for (Place& p : comuni.places) {
    // Only places in force get a postal code; earlier names and ceased comuni stay blank.
    if (!InForce(p)) continue;
    if (const auto it = capOf.find(p.record.Code); it != capOf.end()) {
      p.record.Cap = it->second;
      continue;
    }
    // A new comune: the postal code its recorded sources share, and none when they differ, one
    // is unknown, or the merger is not recorded.
    std::set<std::string> caps;
    bool unknown = true;
    // Every origin naming this code is scanned. One of its sources without a postal code marks the
    // code unknown, and distinct codes land in caps; two sources that share one code give a set of
    // size one.
    for (const Origin& origin : origins) {
      if (origin.code != p.record.Code) continue;
      unknown = origin.formedFrom.empty();
      for (const std::string& source : origin.formedFrom) {
        const auto cap = capOf.find(source);
        if (cap == capOf.end()) {
          unknown = true;
        } else {
          caps.insert(cap->second);
        }
      }
    }
    if (!unknown && caps.size() == 1) p.record.Cap = *caps.begin();
  }

  MergedArchive merged;
  // Kept from the archive: foreign states, and comuni whose code the file does not give. The
  // file's places follow after them.
  for (const Place& p : before) {
    if (StatusOf(p.record.Status) == PlaceStatus::Foreign || !covered.count(p.record.Code)) {
      merged.places.push_back(p);
    }
  }
  merged.places.insert(merged.places.end(), comuni.places.begin(), comuni.places.end());

  UpdateReport& report = merged.report;
  report.fileDate = file.latest;
  report.archiveDate = StampOf(current.header).date;
  // ISO text comparison. With no archive date the file is never called older.
  report.older = !report.archiveDate.empty() && file.latest < report.archiveDate;
  report.withoutCode = file.withoutCode;

  const std::map<std::string, Standing> was = ByCode(before);
  const std::map<std::string, Standing> now = ByCode(merged.places);
  for (const auto& [code, standing] : was) {
    // Comuni in force in the archive but absent from the file are kept as they are and listed for
    // confirmation.
    if (!standing.inForce.empty() && !covered.count(code)) {
      const Place& p = *standing.inForce.front();
      report.notInFile.push_back({code, standing.Names(), {}, Province(p), {}, {}});
    }
  }
  for (const auto& [code, after] : now) {
    if (!covered.count(code)) continue;
    const auto old = was.find(code);
    const bool wasInForce = old != was.end() && !old->second.inForce.empty();
    const bool isInForce = !after.inForce.empty();
    bool reported = true;
    // A code new to the archive counts as added when it is in force. A code in force before and
    // now can be both renamed and moved. A code in force in neither falls to the history check
    // alone.
    if (isInForce && !wasInForce) {
      const Place& p = *after.inForce.front();
      report.added.push_back({code, after.Names(), {}, Province(p), {}, p.validFrom});
    } else if (!isInForce && wasInForce) {
      std::string last;
      // The latest end among the code's records; an empty end loses to any date.
      for (const Place* p : after.all) last = std::max(last, p->validTo);
      const Place& p = *old->second.inForce.front();
      report.ceased.push_back({code, old->second.Names(), {}, Province(p), {}, last});
    } else if (isInForce) {
      const Place& p = *after.inForce.front();
      const Place& q = *old->second.inForce.front();
      reported = false;
      if (after.Key() != old->second.Key()) {
        std::string from;
        // The latest start among the names in force now.
        for (const Place* r : after.inForce) from = std::max(from, r->validFrom);
        report.renamed.push_back({code, after.Names(), old->second.Names(), Province(p), {}, from});
        reported = true;
      }
      // Compares the raw province fields, so a change from two blanks to a province counts as a
      // move.
      if (p.record.Prov != q.record.Prov) {
        report.moved.push_back({code, after.Names(), {}, Province(p), Province(q),
                                comuni.provinceSince[code]});
        reported = true;
      }
    } else {
      reported = false;
    }
    // Reaches otherHistory only when nothing else was reported: either the code is new to the
    // archive, or its set of records differs.
    if (!reported && (old == was.end() || History(old->second) != History(after))) {
      const Place& p = *after.all.front();
      report.otherHistory.push_back(
          {code, isInForce ? after.Names() : p.name, {}, Province(p), {}, {}});
    }
  }
  merged.bytes = ArchiveOf(merged.places);
  // The recorded mergers of the archive in use are written again after the places, so they survive
  // the update.
  if (!origins.empty()) merged.bytes += OriginSection(origins);
  return merged;
}

std::string ReportText(const UpdateReport& r) {
  std::string out;
  // Each call appends one line ending in a newline.
  const auto line = [&out](const std::string& text) { out += text + "\n"; };
  const auto where = [](const PlaceChange& c) {
    return c.name + (c.province.empty() ? "" : " (" + c.province + ")") + " " + c.code;
  };
  line("File di ANPR aggiornato al " + ItalianDate(r.fileDate) +
       (r.archiveDate.empty() ? "" : "; l'archivio in uso al " + ItalianDate(r.archiveDate)) + ".");
  line("Nuovi comuni: " + std::to_string(r.added.size()) +
       "; rinominati: " + std::to_string(r.renamed.size()) +
       "; cessati: " + std::to_string(r.ceased.size()) +
       "; cambi di provincia: " + std::to_string(r.moved.size()) +
       "; altre modifiche storiche: " + std::to_string(r.otherHistory.size()) + ".");
  if (r.older) {
    line("Attenzione: il file \xC3\xA8 pi\xC3\xB9 vecchio dell'archivio in uso.");
  }
  if (!r.notInFile.empty()) {
    line("Attenzione: " + std::to_string(r.notInFile.size()) +
         " comuni in vigore nell'archivio mancano nel file; restano come sono.");
  }
  // Empty does not look at notInFile or withoutCode, so a report with only those still says there
  // is no change, next to their warnings.
  if (r.Empty()) line("Nessun cambiamento: l'archivio in uso \xC3\xA8 gi\xC3\xA0 aggiornato.");
  if (!r.added.empty()) {
    line("");
    line("Nuovi comuni:");
    for (const PlaceChange& c : r.added) line("  " + where(c) + ", dal " + ItalianDate(c.date));
  }
  if (!r.renamed.empty()) {
    line("");
    line("Comuni rinominati:");
    for (const PlaceChange& c : r.renamed) {
      line("  " + c.oldName + " \xE2\x86\x92 " + where(c) + ", dal " + ItalianDate(c.date));
    }
  }
  if (!r.ceased.empty()) {
    line("");
    line("Comuni cessati:");
    for (const PlaceChange& c : r.ceased) {
      line("  " + where(c) + (c.date.empty() ? "" : ", fino al " + ItalianDate(c.date)));
    }
  }
  if (!r.moved.empty()) {
    line("");
    line("Cambi di provincia:");
    for (const PlaceChange& c : r.moved) {
      line("  " + c.name + " " + c.code + ": " + c.oldProvince + " \xE2\x86\x92 " + c.province +
           (c.date.empty() ? "" : ", dal " + ItalianDate(c.date)));
    }
  }
  if (!r.otherHistory.empty()) {
    line("");
    line("Altre modifiche storiche (nomi e date precedenti):");
    for (const PlaceChange& c : r.otherHistory) line("  " + where(c));
  }
  if (!r.notInFile.empty()) {
    line("");
    line("Comuni in vigore che mancano nel file:");
    for (const PlaceChange& c : r.notInFile) line("  " + where(c));
  }
  if (r.withoutCode > 0) {
    line("");
    line(std::to_string(r.withoutCode) +
         " righe del file senza codice catastale (ND) non entrano nell'archivio.");
  }
  return out;
}

}  // namespace zet
