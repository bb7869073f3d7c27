// What a screen reader says for each control: names and descriptions taken from what a sighted
// user reads in the window. Layout, captions and focus order are left as they are.
#pragma once

#include <QString>

#include "archive/archive.h"

class QLabel;
class QListWidget;
class QWidget;

namespace zet::ui {

// The main window, its controls found by object name: each field named by its label (the label
// becomes its buddy), the format hints as descriptions.
void DescribeMainWindow(QWidget* window);

// The selection dialog: the list named by its column heading and described by the instruction;
// the picture, which takes the focus, named too. Each line brings its spoken form.
void DescribeSelectionDialog(QListWidget* list, QLabel* heading, QLabel* instruction,
                             QLabel* picture);

// A place as its list line is spoken: without the record number in front and without the blanks
// that pad the columns, "VIGNOLA (MO) 41058".
QString SpokenPlace(const ComuneRecord& record);

}  // namespace zet::ui
