#include "lists/workbook.h"

namespace zet::lists {

WorkbookOpen OpenXlsx(std::string bytes, const std::string& sheet, unsigned cores);
WorkbookOpen OpenOds(std::string bytes, const std::string& sheet, unsigned cores);

WorkbookOpen OpenWorkbook(std::string bytes, bool ods, const std::string& sheet, unsigned cores) {
  if (!bytes.starts_with("PK")) {
    WorkbookOpen out;
    out.failure = ods ? "non \xC3\xA8 un foglio di calcolo .ods" : "non \xC3\xA8 una cartella di lavoro .xlsx";
    return out;
  }
  return ods ? OpenOds(std::move(bytes), sheet, cores) : OpenXlsx(std::move(bytes), sheet, cores);
}

}  // namespace zet::lists
