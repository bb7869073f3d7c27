// Placeholder until the window lands.
#include "ui/field.h"
namespace zet::ui {
ZetField::ZetField(QWidget* parent) : QLineEdit(parent) {}
void ZetField::setLimit(int n) { limit_ = n; }
void ZetField::setFieldText(const QString& t) {
  setText(t);
  if (onChange) onChange();
}
void ZetField::keyPressEvent(QKeyEvent* e) { QLineEdit::keyPressEvent(e); }
void ZetField::focusOutEvent(QFocusEvent* e) { QLineEdit::focusOutEvent(e); }
}  // namespace zet::ui
