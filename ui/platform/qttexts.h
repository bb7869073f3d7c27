// Qt's own words that a user can meet (the menus of text boxes, of the help text and of scroll
// bars) in Italian, like every other text of the program. No translation files are needed.
#pragma once

namespace zet::ui {

void InstallItalianQtTexts();  // once per application; later calls do nothing

}  // namespace zet::ui
