/*
 * Converts between Qt text and Windows-1252 bytes through the engine's converters, turns twips
 * into pixels at the primary screen's logical DPI, and installs font substitutions once per
 * process.
 */
#include "ui/textedge.h"

#include <QFont>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <cmath>

#include "engine/text1252.h"

namespace zet::ui {

QString FromCp1252(std::string_view bytes) { return QString::fromStdString(Cp1252ToUtf8(bytes)); }

std::string ToCp1252(const QString& text) { return TypedToCp1252(text.toStdString()); }

int Twips(int twips) {
  double dpi = 96.0;
  if (const QScreen* screen = QGuiApplication::primaryScreen()) dpi = screen->logicalDotsPerInch();
  // With no primary screen 96 dpi is assumed; at 96 dpi, 1440 twips give 96 pixels and 15 twips
  // one pixel, rounded to nearest.
  return static_cast<int>(std::lround(twips * dpi / 1440.0));
}

void PlaceTwips(QWidget* widget, int left, int top, int width, int height) {
  widget->setGeometry(Twips(left), Twips(top), Twips(width), Twips(height));
}

void InstallFontSubstitutes() {
  // The static initialiser runs the substitutions only on the first call; later calls do nothing.
  static const bool installed = [] {
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"));
    QFont::insertSubstitution(QStringLiteral("Times new Roman"),
                              QStringLiteral("Liberation Serif"));
    return true;
  }();
  (void)installed;
}

}  // namespace zet::ui
