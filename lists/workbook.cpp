#include "lists/workbook.h"

namespace zet::lists {

WorkbookOpen OpenWorkbook(std::string bytes, bool ods, const std::string& sheet) {
  (void)bytes;
  (void)ods;
  (void)sheet;
  return {nullptr, "cartelle di lavoro non ancora lette"};
}

}  // namespace zet::lists
