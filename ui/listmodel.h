// The list window's table: one line per row of the list, or only those that need attention.
// A plain table model over the session, so a list of 100,000 rows costs no widget per cell.
#pragma once
#include <QAbstractTableModel>
#include <vector>

#include "ui/listsession.h"

namespace zet::ui {

class ListModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit ListModel(QObject* parent = nullptr);

  // The session whose computation has ended (or was stopped); null empties the table.
  void SetSession(ListSession* session);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;

  // Only the rows that need attention, and those settled here, or every row.
  void SetAttentionOnly(bool only);
  bool AttentionOnly() const { return attentionOnly_; }

  int SessionRow(int viewRow) const { return order_[static_cast<std::size_t>(viewRow)]; }
  int ViewRow(int sessionRow) const;  // -1 when filtered out

  // Settles an ambiguous row on one of its candidates.
  void Choose(int viewRow, int candidate);
  // Changes several fields of a row at once (a suggested place: its name and its province).
  void Edit(int viewRow, const std::vector<ListSession::Change>& changes);

  struct Counts {
    int rows = 0, ok = 0, warning = 0, ambiguous = 0, notFound = 0, error = 0, blank = 0,
        totals = 0, notComputed = 0, settled = 0;
    int ToSettle() const { return warning + ambiguous + notFound + error; }
  };
  const Counts& Totals() const { return counts_; }
  bool Settled(int sessionRow) const { return settled_[static_cast<std::size_t>(sessionRow)]; }
  bool Unsaved() const { return unsaved_; }
  // No cell can be edited while the list is being written.
  void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }
  void MarkSaved() { unsaved_ = false; }

  static QString OutcomeText(lists::Outcome outcome);

 signals:
  // A row computed again after an edit or a choice: its new outcome is in the table.
  void RowSettled(int viewRow, const QString& spoken);
  void CountsChanged();

 private:
  void Rebuild();
  void Recount();
  void AfterChange(int sessionRow);

  ListSession* session_ = nullptr;
  std::vector<lists::Outcome> outcome_;
  std::vector<bool> settled_;
  std::vector<int> order_;
  bool attentionOnly_ = false;
  bool unsaved_ = false;
  bool readOnly_ = false;
  Counts counts_;
};

}  // namespace zet::ui
