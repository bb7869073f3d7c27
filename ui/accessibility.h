// What a screen reader says for each control: names and descriptions taken from what a sighted
// user reads in the window. Layout, captions and focus order are left as they are.
#pragma once

#include <QString>

#include "archive/archive.h"

class QAbstractItemView;
class QLabel;
class QMenu;
class QModelIndex;
class QListWidget;
class QTextEdit;
class QWidget;

namespace zet::ui {

// The main window, its controls found by object name: each field named by its label (the label
// becomes its buddy), the format hints as descriptions.
void DescribeMainWindow(QWidget* window);

// The selection dialog: the list named by its column heading and described by the instruction;
// the picture, which takes the focus, named too. Each line brings its spoken form.
void DescribeSelectionDialog(QListWidget* list, QLabel* heading, QLabel* instruction,
                             QLabel* picture);

// Whenever the view takes the focus, a screen reader reads its current item (a table's row, a
// list's line) after the view itself, so the first arrow key reads the next one.
void SayCurrentItemOnFocus(QAbstractItemView* view);
// The view's current item read now, when the view has the focus (after a change made by the
// program rather than by the arrow keys).
void SayCurrentItem(QAbstractItemView* view);

// Makes `index` the view's current item. A view without the focus keeps the screen reader where
// it is: a control that changes the view (a filter) goes on being the one heard.
void SetCurrentQuietly(QAbstractItemView* view, const QModelIndex& index);

// A menu just popped up over `owner`: its first entry at hand, which a screen reader reads, and
// once it has closed without taking the focus elsewhere, `owner` read again.
void DescribePopupMenu(QMenu* menu, QWidget* owner);

// Has a screen reader say `text` now, while the focus stays where it is in `window`'s window
// (shown): nothing is drawn, the focus, caret and selection are left alone, and the user's next
// key cuts the speech short. Orca says "notification" first, cuts short what it was saying (so
// move the focus before announcing), and drops it when more than 50 events wait in its queue:
// announce once a burst of changes is over, not in the middle of it. A later call replaces an
// unfinished one. Empty text says nothing.
void Announce(QWidget* window, const QString& text);

// The interfaces a screen reader needs from our controls: every line edit read whole (Qt's own
// makes Orca drop the last character, and hangs on a word asked at the end of the text). Qt
// keeps the first interface it makes for a widget: call it before the widgets exist.
void InstallAccessibleInterfaces();

// A read-only text (the help) told as a read-only text, not as a label: a caret the arrow keys
// move, each line read as the caret reaches it.
void DescribeDocument(QTextEdit* document);

// What is said when a calculation has shown its result: "Codice Fiscale: RSS MRA 80A01 H501 U.
// CAP: 00100", each part with its box's caption; a part with no text is left out.
QString SpokenResult(const QString& codeCaption, const QString& code, const QString& capCaption,
                     const QString& cap);

// A place as its list line is spoken: without the record number in front and without the blanks
// that pad the columns, "VIGNOLA (MO) 41058".
QString SpokenPlace(const ComuneRecord& record);

}  // namespace zet::ui
