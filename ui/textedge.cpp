#include "ui/textedge.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

#include "engine/text1252.h"

namespace zet::ui {

QString FromCp1252(std::string_view bytes) {
  return QString::fromStdString(Cp1252ToUtf8(bytes));
}

std::string ToCp1252(const QString& text) { return Utf8ToCp1252(text.toStdString()); }

int Twips(int twips) {
  double dpi = 96.0;
  if (const QScreen* screen = QGuiApplication::primaryScreen()) dpi = screen->logicalDotsPerInch();
  return static_cast<int>(std::lround(twips * dpi / 1440.0));
}

}  // namespace zet::ui
