// Placeholder until the archive lands.
#include "archive/writer.h"
namespace zet {
std::string WriteArchive(const std::vector<ComuneRecord>&, const std::string&) { return {}; }
}  // namespace zet
