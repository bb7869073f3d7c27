// A message box as data: the engine and the archive return it, the window shows it.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace zet {

enum class MsgIcon { None, Stop, Question, Exclamation, Information };

struct MessageBoxData {
  std::string text;   // Windows-1252; lines joined by the single character 13
  std::string title;  // Windows-1252
  MsgIcon icon = MsgIcon::None;
};

inline constexpr char CR = '\r';

// A box's text as one line, for a report or a terminal: each line trimmed of blanks, joined by
// ", ", or by a blank after a full stop or before a bracket. "  Formato Data non ammesso.\r(formato
// ammesso: gg/mm/aa)" becomes "Formato Data non ammesso. (formato ammesso: gg/mm/aa)".
std::string OneLine(std::string_view text);

// Items as a sentence lists them: "A", "A e B", "A, B e C"; or with another conjunction before
// the last ("A, B o C").
std::string Enumerated(const std::vector<std::string>& items, std::string_view conjunction = "e");

}  // namespace zet
