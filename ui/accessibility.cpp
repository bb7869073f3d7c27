#include "ui/accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>

#include "engine/text1252.h"
#include "ui/textedge.h"

namespace zet::ui {

namespace {

// The dialog opens with the focus already in the list, so on activation Qt names the list alone;
// naming the selected line as the focused item then lets a screen reader say it too.
class CurrentLineOnFocus : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::FocusIn) {
      auto* list = static_cast<QListWidget*>(watched);
      // After Qt has announced the list itself.
      QTimer::singleShot(0, list, [list] {
        if (!QAccessible::isActive() || !list->hasFocus() || list->currentRow() < 0) return;
        QAccessibleEvent focus(list, QAccessible::Focus);
        focus.setChild(list->currentRow());
        QAccessible::updateAccessibility(&focus);
      });
    }
    return false;
  }
};

// A plain widget is told as a pane; the main window is a window, as its title bar shows.
QAccessibleInterface* MainWindowFactory(const QString& className, QObject* object) {
  if (className == QLatin1String("zet::ui::FrmZet") && object->isWidgetType())
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
  return nullptr;
}

}  // namespace

void DescribeMainWindow(QWidget* window) {
  static const bool installed = (QAccessible::installFactory(MainWindowFactory), true);
  (void)installed;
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
  list->installEventFilter(new CurrentLineOnFocus(list));
  // Each line's spoken form comes with it (FrmRpl::SetLines), built from its place.
}

QString SpokenPlace(const ComuneRecord& record) {
  std::string spoken(TrimBlanks(record.Name));
  if (!TrimBlanks(record.Prov).empty()) spoken += " (" + record.Prov + ")";
  if (!TrimBlanks(record.Cap).empty()) spoken += " " + std::string(TrimBlanks(record.Cap));
  return FromCp1252(spoken);
}

}  // namespace zet::ui
