// Every message box of the program goes through here, so tests can answer it without a modal loop.
#pragma once
#include <functional>

#include "engine/message.h"

class QWidget;

namespace zet::ui {

class MessageBox {
 public:
  // Modal, one OK button; returns when the user has closed it.
  static void show(QWidget* parent, const MessageBoxData& box);

  // Tests: while a handler is set, show() calls it instead of opening a box.
  using Handler = std::function<void(const MessageBoxData&)>;
  static void setHandler(Handler handler);
  static void clearHandler();

 private:
  static Handler& handler();
};

}  // namespace zet::ui
