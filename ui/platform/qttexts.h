// Qt's own words that a user can meet in Italian, like every other text of the program: its
// dialogs and buttons from Debian's translations of Qt (qt6-translations-l10n), and the menus of
// text boxes and scroll bars and the key names from our own words, which the translations lack
// or word otherwise.
#pragma once

namespace zet::ui {

void InstallItalianQtTexts();  // once per application; later calls do nothing

}  // namespace zet::ui
