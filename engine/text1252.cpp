// Placeholder until the engine lands.
#include "engine/text1252.h"
namespace zet {
unsigned char UpperChar(unsigned char c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; }
std::string Utf8ToCp1252(std::string_view utf8) { return std::string(utf8); }
std::string Cp1252ToUtf8(std::string_view bytes) { return std::string(bytes); }
std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}
}  // namespace zet
