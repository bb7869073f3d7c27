// A message box as data: the engine and the archive return it, the window shows it.
#pragma once
#include <string>

namespace zet {

enum class MsgIcon { None, Stop, Question, Exclamation, Information };

struct MessageBoxData {
  std::string text;   // Windows-1252; lines joined by the single character 13
  std::string title;  // Windows-1252
  MsgIcon icon = MsgIcon::None;
};

inline constexpr char CR = '\r';

}  // namespace zet
