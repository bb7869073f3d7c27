// Every message box of the program goes through here, so tests can answer it without a modal loop.
#pragma once
#include <functional>

#include "engine/message.h"

class QWidget;

namespace zet::ui {

class MessageBox {
 public:
  // Modal, one OK button; returns when the user has closed it. False when the program is
  // ending meanwhile: then the caller must touch nothing more.
  [[nodiscard]] static bool show(QWidget* parent, const MessageBoxData& box);
  // The same, for a box after which the caller does nothing more either way.
  static void showLast(QWidget* parent, const MessageBoxData& box);

  // Tests: while a handler is set, show() calls it instead of opening a box.
  using Handler = std::function<void(const MessageBoxData&)>;
  static void setHandler(Handler handler);
  static void clearHandler();

 private:
  static Handler& handler();
};

}  // namespace zet::ui
