// The window's edge: Qt text in, Windows-1252 bytes to the engine and the archive, and back.
#pragma once
#include <QString>
#include <string>
#include <string_view>

class QWidget;

namespace zet::ui {

QString FromCp1252(std::string_view bytes);
// Read as a person reads it (TypedToCp1252): a no-break space as a blank, ʼ as an apostrophe, a
// Latin letter without a Windows-1252 form as the nearest one (Ł as L, Ễ as Ê); any other
// character without one becomes "?".
std::string ToCp1252(const QString& text);

// Twips to device-independent pixels at the screen's logical DPI (15 twips a pixel at 96 dpi).
int Twips(int twips);
// Position and size given in twips, as the layout tables give them.
void PlaceTwips(QWidget* widget, int left, int top, int width, int height);

// The windows and the sheet name classic fonts; metric-compatible Liberation faces stand in.
void InstallFontSubstitutes();

}  // namespace zet::ui
