// The list window's two questions about how a list is read: which sheet of a workbook, and which
// column holds each of the person's data. Tests reach their controls by object name.
#pragma once
#include <QDialog>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

#include "ui/listsession.h"

class QComboBox;

namespace zet::ui {

// "Zet - Foglio": the sheets of `file` that hold a list; the one chosen, nullopt when cancelled.
std::optional<QString> ChooseSheet(QWidget* parent, const QString& file, const QStringList& sheets);

// "Zet - Colonne": each role with the column read for it, to change before computing again.
class FrmColonne : public QDialog {
  Q_OBJECT

 public:
  FrmColonne(const ListHeader& header, QWidget* parent = nullptr);
  // Every role with the header of the column chosen for it (empty: none).
  QList<QPair<lists::Column, QString>> Columns() const;

  void accept() override;  // one column for two roles is refused with a box

 private:
  QStringList names_;
  std::vector<std::pair<lists::Column, QComboBox*>> combos_;
};

// The choice of columns remembered for a header row (the same cells, in the same order).
QList<QPair<lists::Column, QString>> RememberedColumns(const QStringList& header);
void RememberColumns(const QStringList& header, const QList<QPair<lists::Column, QString>>& columns);

}  // namespace zet::ui
