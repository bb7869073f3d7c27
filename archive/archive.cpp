// Placeholder until the archive lands.
#include "archive/archive.h"
namespace zet {
OpenResult OpenArchive(std::string_view) { return {}; }
SearchResult SearchComune(const std::string&, const ArchiveHeader&, std::string_view,
                          std::string_view, bool, int16_t) { return {}; }
FetchResult FetchComune(const std::string&, int) { return {}; }
std::string CandidateLine(int, const ComuneRecord&) { return {}; }
int16_t RecordNumberOf(std::string_view) { return 0; }
StatusView StatusDisplay(const ComuneRecord&) { return {}; }
}  // namespace zet
