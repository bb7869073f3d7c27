// An input field with the events of the classic form designer: Change on every write (same
// text included), LostFocus only when the focus moves to another control of the same window,
// KeyPress with the Windows-1252 code of each typed character, which the handler may keep,
// replace or drop (0). The length limit stops typing and pasting, never a write by the program.
#pragma once
#include <QClipboard>
#include <QLineEdit>
#include <functional>

namespace zet::ui {

class ZetField : public QLineEdit {
  Q_OBJECT
 public:
  explicit ZetField(QWidget* parent = nullptr);

  void setLimit(int maxChars);  // 0: no limit
  int limit() const { return limit_; }

  // A write by the program: never cut, always raises Change.
  void setFieldText(const QString& text);

  // What Ctrl+V, Shift+Insert, the context menu and the middle button do: the first line of
  // the clipboard, cut to the room the limit leaves. No KeyPress for its characters.
  void pasteWithinLimit(QClipboard::Mode mode = QClipboard::Clipboard);

  std::function<void()> onChange;
  std::function<void()> onLostFocus;
  std::function<void(int& keyAscii)> onKeyPress;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void raiseChange();
  // One typed character through KeyPress, then into the box. False: the caller passes the key
  // on to QLineEdit (an unchanged control character such as Backspace).
  bool typeCharacter(const QString& character);
  void insertWithinLimit(const QString& text);

  int limit_ = 0;
  bool writing_ = false;
};

}  // namespace zet::ui
