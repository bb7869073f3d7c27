#include "ui/accessibility.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QTextBlock>
#include <QSignalBlocker>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QVariant>
#include <algorithm>
#include <vector>

#include "calc/place_name.h"
#include "engine/text1252.h"
#include "ui/textedge.h"

namespace zet::ui {

namespace {

// The focus event of a view's current item, as a screen reader needs it to read that item: a
// list's line by its row, a table's cell by its place among the table's children (the headers
// come first).
void SayCurrentItemNow(QAbstractItemView* view) {
  const QModelIndex current = view->currentIndex();
  if (!QAccessible::isActive() || !view->hasFocus() || !current.isValid()) return;
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(view);
  if (!iface) return;
  int child = current.row();
  if (QAccessibleTableInterface* table = iface->tableInterface()) {
    QAccessibleInterface* cell = table->cellAt(current.row(), current.column());
    child = cell ? iface->indexOfChild(cell) : -1;
  }
  if (child < 0) return;
  QAccessibleEvent focus(view, QAccessible::Focus);
  focus.setChild(child);
  QAccessible::updateAccessibility(&focus);
}

// A view that takes the focus is announced by Qt as a whole, without its current item; naming the
// current item as the focused one lets a screen reader read it, and the next arrow key the next.
class CurrentItemOnFocus : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::FocusIn) {
      auto* view = static_cast<QAbstractItemView*>(watched);
      // After Qt has announced the view itself.
      QTimer::singleShot(0, view, [view] { SayCurrentItemNow(view); });
    }
    return false;
  }
};

constexpr const char* kAnnouncer = "ZetAnnouncer";
constexpr const char* kDocument = "zetDocument";  // a text browser read as a document

// A line edit read whole. Qt's own reports an empty attribute range at each offset, which makes
// Orca end the line one character early, and its boundary search never returns when asked for a
// word or sentence at the end of the text. The text, caret and selection are the field's own;
// nothing here edits the text, so a screen reader cannot write past the field's filters.
class LineEditAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  explicit LineEditAccessible(QLineEdit* edit)
      : QAccessibleWidget(edit, QAccessible::EditableText) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    if (Edit()->isReadOnly())
      state.readOnly = true;
    else
      state.editable = true;
    state.selectableText = true;
    if (Edit()->echoMode() != QLineEdit::Normal) state.passwordEdit = true;
    return state;
  }

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return Shown();
    return QAccessibleWidget::text(t);
  }

  void selection(int index, int* start, int* end) const override {
    *start = *end = 0;
    if (index != 0 || !Edit()->hasSelectedText()) return;
    *start = Edit()->selectionStart();
    *end = Edit()->selectionEnd();
  }
  int selectionCount() const override { return Edit()->hasSelectedText() ? 1 : 0; }
  void addSelection(int start, int end) override { setSelection(0, start, end); }
  void removeSelection(int index) override {
    if (index == 0) Edit()->deselect();
  }
  void setSelection(int index, int start, int end) override {
    if (index == 0) Edit()->setSelection(start, end - start);
  }

  int cursorPosition() const override { return Edit()->cursorPosition(); }
  void setCursorPosition(int position) override { Edit()->setCursorPosition(position); }

  QString text(int start, int end) const override { return Shown().mid(start, end - start); }
  int characterCount() const override { return static_cast<int>(Shown().size()); }

  // One range, no attributes, over the whole text: what Orca needs to read the line to its end.
  QString attributes(int, int* start, int* end) const override {
    *start = 0;
    *end = characterCount();
    return QString();
  }

  QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                       int* end) const override {
    return Piece(offset, type, 0, start, end);
  }
  QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                           int* end) const override {
    return Piece(offset, type, -1, start, end);
  }
  QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                          int* end) const override {
    return Piece(offset, type, 1, start, end);
  }

  QRect characterRect(int offset) const override {
    const QString shown = Shown();
    if (offset < 0 || offset >= shown.size()) return QRect();
    // The caret's rectangle places the text, however it is aligned or scrolled.
    const QRect caret = Edit()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    const QFontMetrics metrics(Edit()->font());
    const int x = caret.x() + metrics.horizontalAdvance(shown.left(offset)) -
                  metrics.horizontalAdvance(shown.left(Edit()->cursorPosition()));
    const QRect local(x, caret.y(), metrics.horizontalAdvance(shown.at(offset)), caret.height());
    return QRect(Edit()->mapToGlobal(local.topLeft()), local.size());
  }
  int offsetAtPoint(const QPoint& point) const override {
    const QPoint local = Edit()->mapFromGlobal(point);
    if (!Edit()->rect().contains(local)) return -1;
    return Edit()->cursorPositionAt(local);
  }
  void scrollToSubstring(int start, int end) override {
    Edit()->setCursorPosition(end);
    Edit()->setCursorPosition(start);
  }

 private:
  QLineEdit* Edit() const { return static_cast<QLineEdit*>(object()); }
  QString Shown() const {
    return Edit()->echoMode() == QLineEdit::Normal ? Edit()->text() : Edit()->displayText();
  }

  // The piece of the text at `offset` (step 0), the one before it (-1) or after it (+1). A line,
  // a paragraph or no boundary is the whole text; nothing lies at or past its end.
  QString Piece(int offset, QAccessible::TextBoundaryType type, int step, int* start,
                int* end) const {
    const QString shown = Shown();
    const int count = static_cast<int>(shown.size());
    *start = *end = -1;
    if (offset == -1) offset = count;  // -1 names the end
    if (offset < 0 || offset > count) return QString();
    std::vector<int> bounds;  // the pieces lie between consecutive bounds
    if (type == QAccessible::LineBoundary || type == QAccessible::ParagraphBoundary ||
        type == QAccessible::NoBoundary) {
      bounds = {0, count};
    } else {
      const auto kind = type == QAccessible::CharBoundary   ? QTextBoundaryFinder::Grapheme
                        : type == QAccessible::WordBoundary ? QTextBoundaryFinder::Word
                                                            : QTextBoundaryFinder::Sentence;
      QTextBoundaryFinder finder(kind, shown);
      bounds.push_back(0);
      for (qsizetype at = finder.toNextBoundary(); at > 0; at = finder.toNextBoundary()) {
        // A word ends or starts here: blanks between words make pieces of their own.
        if (kind != QTextBoundaryFinder::Word ||
            finder.boundaryReasons() &
                (QTextBoundaryFinder::StartOfItem | QTextBoundaryFinder::EndOfItem) ||
            at == count)
          bounds.push_back(static_cast<int>(at));
      }
      if (bounds.back() != count) bounds.push_back(count);
    }
    // The piece that holds offset; at the end of the text, the place after the last one.
    int piece = 0;
    const int pieces = static_cast<int>(bounds.size()) - 1;
    if (count == 0 || offset == count) {
      if (type == QAccessible::LineBoundary || type == QAccessible::ParagraphBoundary ||
          type == QAccessible::NoBoundary) {
        piece = 0;
        if (count == 0) {
          *start = *end = 0;
          return QString();
        }
      } else {
        piece = pieces;
      }
    } else {
      while (piece + 1 < pieces && bounds[piece + 1] <= offset) ++piece;
    }
    piece += step;
    if (piece < 0 || piece >= pieces) return QString();
    *start = bounds[piece];
    *end = bounds[piece + 1];
    return shown.mid(*start, *end - *start);
  }
};

// A read-only document with a caret: Qt tells a text browser as a label, which Orca reads only
// as a whole and never follows with the arrow keys. Here it is a read-only text whose lines,
// words and characters Orca reads as the caret reaches them.
class DocumentAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  explicit DocumentAccessible(QTextEdit* edit)
      : QAccessibleWidget(edit, QAccessible::EditableText) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.readOnly = Edit()->isReadOnly();
    state.editable = !Edit()->isReadOnly();
    state.multiLine = true;
    state.selectableText = true;
    return state;
  }

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return Edit()->toPlainText();
    return QAccessibleWidget::text(t);
  }

  void selection(int index, int* start, int* end) const override {
    *start = *end = 0;
    const QTextCursor cursor = Edit()->textCursor();
    if (index != 0 || !cursor.hasSelection()) return;
    *start = cursor.selectionStart();
    *end = cursor.selectionEnd();
  }
  int selectionCount() const override { return Edit()->textCursor().hasSelection() ? 1 : 0; }
  void addSelection(int start, int end) override { setSelection(0, start, end); }
  void removeSelection(int index) override {
    if (index != 0) return;
    QTextCursor cursor = Edit()->textCursor();
    cursor.clearSelection();
    Edit()->setTextCursor(cursor);
  }
  void setSelection(int index, int start, int end) override {
    if (index != 0) return;
    QTextCursor cursor = At(start);
    cursor.setPosition(Clamped(end), QTextCursor::KeepAnchor);
    Edit()->setTextCursor(cursor);
  }

  int cursorPosition() const override { return Edit()->textCursor().position(); }
  void setCursorPosition(int position) override { Edit()->setTextCursor(At(position)); }

  // A picture stands in the text as one object character, which a screen reader cannot read:
  // its alternative text is said in its place.
  QString text(int start, int end) const override {
    QTextCursor cursor = At(start);
    cursor.setPosition(Clamped(end), QTextCursor::KeepAnchor);
    QString text = cursor.selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    const int from = cursor.selectionStart();
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
      if (text[i] != QChar::ObjectReplacementCharacter) continue;
      const QTextCharFormat format = At(from + static_cast<int>(i) + 1).charFormat();
      if (!format.isImageFormat()) continue;
      const QString alt = format.stringProperty(QTextFormat::ImageAltText).simplified();
      text.replace(i, 1, alt.isEmpty() ? QStringLiteral(" ") : alt);
    }
    return text;
  }
  int characterCount() const override { return Edit()->document()->characterCount() - 1; }

  QString attributes(int, int* start, int* end) const override {
    *start = 0;
    *end = characterCount();
    return QString();
  }

  QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                       int* end) const override {
    return Piece(offset, type, 0, start, end);
  }
  QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                           int* end) const override {
    return Piece(offset, type, -1, start, end);
  }
  QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                          int* end) const override {
    return Piece(offset, type, 1, start, end);
  }

  QRect characterRect(int offset) const override {
    if (offset < 0 || offset >= characterCount()) return QRect();
    const QRect caret = Edit()->cursorRect(At(offset));
    const QRect next = Edit()->cursorRect(At(offset + 1));
    const int width = next.top() == caret.top() ? std::max(1, next.x() - caret.x()) : 1;
    const QPoint topLeft = Edit()->viewport()->mapToGlobal(caret.topLeft());
    return QRect(topLeft, QSize(width, caret.height()));
  }
  int offsetAtPoint(const QPoint& point) const override {
    const QPoint local = Edit()->viewport()->mapFromGlobal(point);
    if (!Edit()->viewport()->rect().contains(local)) return -1;
    return Edit()->cursorForPosition(local).position();
  }
  void scrollToSubstring(int start, int end) override {
    QTextCursor cursor = At(end);
    Edit()->setTextCursor(cursor);
    Edit()->ensureCursorVisible();
    cursor.setPosition(Clamped(start));
    Edit()->setTextCursor(cursor);
    Edit()->ensureCursorVisible();
  }

 private:
  QTextEdit* Edit() const { return static_cast<QTextEdit*>(object()); }
  int Clamped(int offset) const { return std::clamp(offset, 0, characterCount()); }
  QTextCursor At(int offset) const {
    QTextCursor cursor(Edit()->document());
    cursor.setPosition(Clamped(offset));
    return cursor;
  }

  // The piece at `offset` (step 0), the one before (-1) or after (+1), by Qt's own boundaries;
  // nothing at or past the end.
  QString Piece(int offset, QAccessible::TextBoundaryType type, int step, int* start,
                int* end) const {
    const int count = characterCount();
    *start = *end = -1;
    if (offset == -1) offset = count;
    if (offset < 0 || offset > count) return QString();
    if (type == QAccessible::NoBoundary) {
      if (step != 0) return QString();
      *start = 0;
      *end = count;
      return text(0, count);
    }
    QPair<int, int> piece(count, count);
    if (offset < count) piece = QAccessible::qAccessibleTextBoundaryHelper(At(offset), type);
    if (step < 0) {
      if (piece.first <= 0) return QString();
      piece = QAccessible::qAccessibleTextBoundaryHelper(At(piece.first - 1), type);
    } else if (step > 0) {
      // A line's end may still count as the line (the paragraph's break): step past it.
      const int from = piece.second;
      for (int at = from; at < count && piece.first < from; ++at)
        piece = QAccessible::qAccessibleTextBoundaryHelper(At(at), type);
      if (piece.first < from) return QString();
    } else if (offset >= count) {
      return QString();
    }
    *start = piece.first;
    *end = piece.second;
    return text(piece.first, piece.second);
  }
};

// The main window is a window, as its title bar shows (a plain widget is told as a pane); the
// announcer is a notification, which Orca reads as soon as it is shown.
QAccessibleInterface* Factory(const QString& className, QObject* object) {
  if (!object || !object->isWidgetType()) return nullptr;
  auto* widget = static_cast<QWidget*>(object);
  if (className == QLatin1String("zet::ui::FrmZet"))
    return new QAccessibleWidget(widget, QAccessible::Window);
  if (className == QLatin1String("QTextBrowser") && object->property(kDocument).toBool())
    return new DocumentAccessible(static_cast<QTextEdit*>(widget));
  if (className == QLatin1String("QLineEdit"))
    return new LineEditAccessible(static_cast<QLineEdit*>(widget));
  if (className == QLatin1String("QWidget") && object->objectName() == QLatin1String(kAnnouncer))
    return new QAccessibleWidget(widget, QAccessible::Notification);
  return nullptr;
}

}  // namespace

void InstallAccessibleInterfaces() {
  static const bool installed = (QAccessible::installFactory(Factory), true);
  (void)installed;
}

void Announce(QWidget* window, const QString& text) {
  if (!window || text.isEmpty()) return;
  InstallAccessibleInterfaces();
  QWidget* top = window->window();
  auto* notice = top->findChild<QWidget*>(QLatin1String(kAnnouncer), Qt::FindDirectChildrenOnly);
  if (!notice) {
    notice = new QWidget;
    notice->setObjectName(QLatin1String(kAnnouncer));
    // Qt may have asked for its interface while it was being made, before it had its name.
    if (QAccessibleInterface* early = QAccessible::queryAccessibleInterface(notice);
        early && early->role() != QAccessible::Notification)
      QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(early));
    notice->setParent(top);
    // Shown but drawing nothing: no background, no size to speak of, no focus, no clicks.
    notice->setAttribute(Qt::WA_TransparentForMouseEvents);
    notice->setFocusPolicy(Qt::NoFocus);
    notice->setGeometry(0, 0, 1, 1);
  }
  // Orca reads a notification each time it turns from hidden to shown.
  notice->hide();
  notice->setAccessibleName(text);
  notice->show();
}

void SayCurrentItemOnFocus(QAbstractItemView* view) {
  view->installEventFilter(new CurrentItemOnFocus(view));
}

void SayCurrentItem(QAbstractItemView* view) { SayCurrentItemNow(view); }

void SetCurrentQuietly(QAbstractItemView* view, const QModelIndex& index) {
  if (view->hasFocus()) {
    view->setCurrentIndex(index);
    return;
  }
  // Qt's table names its new current cell as focused even when the focus is elsewhere; a screen
  // reader then follows it away from the control the keys are in. Without the model's signals the
  // view hears nothing, so it is scrolled and drawn here.
  QItemSelectionModel* selection = view->selectionModel();
  {
    const QSignalBlocker quiet(selection);
    selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                          (view->selectionBehavior() == QAbstractItemView::SelectRows
                                               ? QItemSelectionModel::Rows
                                               : QItemSelectionModel::NoUpdate));
  }
  if (index.isValid()) view->scrollTo(index);
  view->viewport()->update();
}

void DescribePopupMenu(QMenu* menu, QWidget* owner) {
  // The window below is told active again as the menu comes up and as it goes; a screen reader
  // then names that window alone. So the entry is made current a moment after, and the focus
  // named again a moment after the menu has gone.
  constexpr int kAfterWindowMs = 150;
  QTimer::singleShot(kAfterWindowMs, menu, [menu] {
    if (!menu->isVisible() || menu->activeAction()) return;
    for (QAction* action : menu->actions()) {
      if (action->isSeparator() || !action->isEnabled() || !action->isVisible()) continue;
      menu->setActiveAction(action);
      break;
    }
  });
  QObject::connect(menu, &QMenu::aboutToHide, owner, [owner = QPointer<QWidget>(owner)] {
    QTimer::singleShot(kAfterWindowMs, owner, [owner] {
      if (!owner || !owner->hasFocus() || !owner->isActiveWindow() || !QAccessible::isActive())
        return;
      QAccessibleEvent focus(owner.data(), QAccessible::Focus);
      QAccessible::updateAccessibility(&focus);
    });
  });
}

void DescribeDocument(QTextEdit* document) {
  InstallAccessibleInterfaces();
  document->setProperty(kDocument, true);
  // Qt keeps the first interface it made; one made before the property would stay a label.
  if (QAccessibleInterface* early = QAccessible::queryAccessibleInterface(document);
      early && !dynamic_cast<DocumentAccessible*>(early))
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(early));
  // A caret: the arrow keys move it line by line, and a screen reader reads each line it reaches.
  document->setTextInteractionFlags(document->textInteractionFlags() |
                                    Qt::TextSelectableByKeyboard);
}

QString SpokenResult(const QString& codeCaption, const QString& code, const QString& capCaption,
                     const QString& cap) {
  // A caption may be empty (a foreign state shows "Estero" under no caption): the text alone.
  const auto part = [](const QString& caption, const QString& text) {
    return caption.trimmed().isEmpty() ? text.trimmed()
                                       : caption.trimmed() + QStringLiteral(": ") + text.trimmed();
  };
  QStringList parts;
  if (!code.trimmed().isEmpty()) parts << part(codeCaption, code);
  if (!cap.trimmed().isEmpty()) parts << part(capCaption, cap);
  return parts.join(QStringLiteral(". "));
}

void DescribeMainWindow(QWidget* window) {
  InstallAccessibleInterfaces();
  const struct {
    const char* label;
    const char* field;
    const char* description;
  } fields[] = {
      {"Label1", "TxtCgn", nullptr},
      {"Label2", "TxtNom", nullptr},
      {"Label3", "TxtNas", "gg/mm/aa"},
      {"Label4", "TxtSex", "M oppure F"},
      {"Label5", "TxtComu", "il segno | alla fine cerca il nome esatto"},
      {"Label6", "TxtProv", nullptr},
  };
  for (const auto& f : fields) {
    auto* label = window->findChild<QLabel*>(QLatin1String(f.label));
    auto* field = window->findChild<QLineEdit*>(QLatin1String(f.field));
    if (!label || !field) continue;
    // A buddy names its field without an '&' in the caption, so no shortcut appears.
    label->setBuddy(field);
    if (f.description) field->setAccessibleDescription(QString::fromUtf8(f.description));
  }
  // The result box is named by its frame ("Codice Fiscale") and the CAP label by its text under
  // its frame's caption: both through Qt's own rules, so their change events keep coming.
}

void DescribeSelectionDialog(QListWidget* list, QLabel* heading, QLabel* instruction,
                             QLabel* picture) {
  heading->setBuddy(list);  // a relation only: a list takes its name from accessibleName alone
  list->setAccessibleName(heading->text());
  list->setAccessibleDescription(instruction->text().simplified());
  picture->setAccessibleName(QStringLiteral("ZET"));
  SayCurrentItemOnFocus(list);
  // Each line's spoken form comes with it (FrmRpl::SetLines), built from its place.
}

QString SpokenPlace(const ComuneRecord& record) {
  // As written, so that a speech synthesiser says FORLÌ rather than a backquote.
  std::string spoken = calc::PlaceLabel(record);
  if (!TrimBlanks(record.Cap).empty()) spoken += " " + std::string(TrimBlanks(record.Cap));
  return FromCp1252(spoken);
}

}  // namespace zet::ui
