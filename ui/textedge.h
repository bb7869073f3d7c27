// The window's edge: Qt text in, Windows-1252 bytes to the engine and the archive, and back.
#pragma once
#include <QString>
#include <string>
#include <string_view>

class QWidget;

namespace zet::ui {

QString FromCp1252(std::string_view bytes);
// A Latin letter without a Windows-1252 form becomes its plain letter (Ł as L); any other
// character without one becomes "?".
std::string ToCp1252(const QString& text);

// Twips to device-independent pixels at the screen's logical DPI (15 twips a pixel at 96 dpi).
int Twips(int twips);
// Position and size given in twips, as the layout tables give them.
void PlaceTwips(QWidget* widget, int left, int top, int width, int height);

// The windows and the sheet name classic fonts; metric-compatible Liberation faces stand in.
void InstallFontSubstitutes();

}  // namespace zet::ui
