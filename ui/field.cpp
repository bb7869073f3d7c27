#include "ui/field.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QRegularExpression>
#include <algorithm>

#include "ui/platform/process.h"
#include "ui/textedge.h"

namespace zet::ui {

namespace {

bool IsControl(char32_t c) { return c < 32 || c == 127; }

// One character that a key stroke produced: a printable one, or a control character such as
// Backspace (8), Enter (13), Ctrl+V (22). Keys without a character (arrows, Delete, function
// keys) and shortcuts with a printable text give none.
bool TypedCharacter(const QKeyEvent* event) {
  const QString text = event->text();
  const bool one = text.size() == 1 ||
                   (text.size() == 2 && text[0].isHighSurrogate() && text[1].isLowSurrogate());
  if (!one || event->key() == Qt::Key_Delete) return false;
  const char32_t c = text.toUcs4().value(0);
  if (IsControl(c)) return true;
  const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
  if (mods == Qt::ControlModifier || mods == (Qt::ControlModifier | Qt::ShiftModifier))
    return false;
  return QChar::isPrint(c);
}

}  // namespace

ZetField::ZetField(QWidget* parent) : QLineEdit(parent) {
  // A drop would edit the field without the focus ever passing through it.
  setAcceptDrops(false);
  setDragEnabled(false);
  connect(this, &QLineEdit::textChanged, this, [this] {
    if (!writing_) raiseChange();
  });
}

void ZetField::setLimit(int maxChars) { limit_ = std::max(0, maxChars); }

void ZetField::setFieldText(const QString& text) {
  writing_ = true;
  setText(text);
  writing_ = false;
  // Also when the text was already there: textChanged stays silent then.
  raiseChange();
}

void ZetField::raiseChange() {
  if (onChange && !ProgramEnding()) onChange();
}

void ZetField::insertWithinLimit(const QString& text) {
  if (limit_ > 0) {
    const qsizetype kept = this->text().size() - selectedText().size();
    const qsizetype after = kept + text.size();
    // A longer text written by the program may still be shortened or replaced in place.
    if (after > limit_ && after > this->text().size()) return;
  }
  insert(text);
}

void ZetField::pasteWithinLimit(QClipboard::Mode mode) {
  if (isReadOnly()) return;
  QString clip = QGuiApplication::clipboard()->text(mode);
  const qsizetype lineEnd = clip.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
  if (lineEnd >= 0) clip.truncate(lineEnd);
  if (limit_ > 0) {
    const qsizetype room = limit_ - (text().size() - selectedText().size());
    clip.truncate(std::max<qsizetype>(0, room));
  }
  if (!clip.isEmpty()) insert(clip);
}

bool ZetField::typeCharacter(const QString& character) {
  const std::string bytes = ToCp1252(character);
  const int typed = bytes.empty() ? 0 : static_cast<unsigned char>(bytes[0]);
  int code = typed;
  if (onKeyPress && !ProgramEnding()) onKeyPress(code);
  // 0 drops the character; Enter puts nothing into a one-line box and must set off nothing else.
  if (code <= 0 || code > 255 || code == 13) return true;
  // An unchanged control character (Backspace, Ctrl+C, ...) is QLineEdit's to act on.
  if (IsControl(static_cast<char32_t>(code))) return code != typed;
  insertWithinLimit(code == typed ? character
                                  : FromCp1252(std::string(1, static_cast<char>(code))));
  return true;
}

void ZetField::keyPressEvent(QKeyEvent* event) {
  if (TypedCharacter(event) && typeCharacter(event->text())) {
    event->accept();
    return;
  }
  if (event->matches(QKeySequence::Paste)) {
    pasteWithinLimit();
    event->accept();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

void ZetField::inputMethodEvent(QInputMethodEvent* event) {
  const QString commit = event->commitString();
  if (isReadOnly() || commit.isEmpty() || !event->preeditString().isEmpty() ||
      event->replacementLength() != 0) {
    QLineEdit::inputMethodEvent(event);
    return;
  }
  // A character composed by a dead key, the compose key or an input method is typed like any
  // other; the empty event only takes away what was being composed.
  QInputMethodEvent clear;
  QLineEdit::inputMethodEvent(&clear);
  for (qsizetype i = 0; i < commit.size();) {
    const qsizetype n = (commit[i].isHighSurrogate() && i + 1 < commit.size()) ? 2 : 1;
    typeCharacter(commit.mid(i, n));
    i += n;
  }
  event->accept();
}

// A menu of our own, in the program's language, whose "Incolla" keeps the limit.
void ZetField::contextMenuEvent(QContextMenuEvent* event) {
  auto* menu = new QMenu(this);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  const bool editable = !isReadOnly();
  const auto add = [menu](const char* name, const QString& text, QKeySequence::StandardKey key,
                          bool enabled, auto slot) {
    QAction* action = menu->addAction(text + QLatin1Char('\t') +
                                      QKeySequence(key).toString(QKeySequence::NativeText));
    action->setObjectName(QLatin1String(name));
    action->setEnabled(enabled);
    QObject::connect(action, &QAction::triggered, menu->parentWidget(), slot);
  };
  add("edit-undo", QStringLiteral("&Annulla"), QKeySequence::Undo, editable && isUndoAvailable(),
      [this] { undo(); });
  add("edit-redo", QStringLiteral("&Ripeti"), QKeySequence::Redo, editable && isRedoAvailable(),
      [this] { redo(); });
  menu->addSeparator();
  add("edit-cut", QStringLiteral("&Taglia"), QKeySequence::Cut, editable && hasSelectedText(),
      [this] { cut(); });
  add("edit-copy", QStringLiteral("&Copia"), QKeySequence::Copy, hasSelectedText(),
      [this] { copy(); });
  add("edit-paste", QStringLiteral("&Incolla"), QKeySequence::Paste,
      editable && !QGuiApplication::clipboard()->text().isEmpty(), [this] { pasteWithinLimit(); });
  add("edit-delete", QStringLiteral("&Elimina"), QKeySequence::Delete,
      editable && hasSelectedText(), [this] { del(); });
  menu->addSeparator();
  add("select-all", QStringLiteral("Seleziona &tutto"), QKeySequence::SelectAll, !text().isEmpty(),
      [this] { selectAll(); });
  menu->popup(event->globalPos());
}

void ZetField::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::MiddleButton && !isReadOnly() &&
      QGuiApplication::clipboard()->supportsSelection()) {
    deselect();
    pasteWithinLimit(QClipboard::Selection);
    event->accept();
    return;
  }
  QLineEdit::mouseReleaseEvent(event);
}

void ZetField::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  if (!onLostFocus || ProgramEnding()) return;
  // The focus widget has already moved on. A box, a dialog, the help viewer, a menu or another
  // program taking the activation leaves it elsewhere or nowhere; a disabled window leaves it
  // nowhere.
  const QWidget* next = QApplication::focusWidget();
  if (next && next != this && next->window() == window() && next->isEnabled() && isEnabled()) {
    onLostFocus();
  }
}

}  // namespace zet::ui
