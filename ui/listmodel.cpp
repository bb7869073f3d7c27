/*
 * Presents a ListSession as a table whose first column is each row's outcome and whose other
 * columns are the session's texts. SetSession copies every row's outcome into outcome_, clears
 * settled_, and builds order_, the ascending session rows currently shown. View rows must be
 * mapped through SessionRow before touching the session; Edit and Choose do that, and AfterChange
 * then refreshes that row's copied outcome, the counts and its line in the table, and announces
 * the new result through RowSettled.
 */
#include "ui/listmodel.h"

#include <algorithm>

#include <QBrush>
#include <QColor>

namespace zet::ui {

namespace {

using lists::Outcome;

// The column headings; the person's fields as the main window names them.
const char* const kHeadings[] = {"Cognome", "Nome",           "Nascita",  "Sesso", "Comune",
                                 "Prov.",   "Codice Fiscale", "Messaggio"};
constexpr int kOutcomeColumn = 0;  // the outcome stands first, before the person's fields

// View column 1 is the first Column value, since column 0 holds the outcome.
Column ColumnAt(int viewColumn) { return static_cast<Column>(viewColumn - 1); }

bool HasCode(Outcome o) { return o == Outcome::Ok || o == Outcome::Avviso; }

}  // namespace

ListModel::ListModel(QObject* parent) : QAbstractTableModel(parent) {}

QString ListModel::OutcomeText(Outcome outcome) {
  switch (outcome) {
    case Outcome::Pending: return QStringLiteral("non calcolata");
    case Outcome::Vuota: return QStringLiteral("vuota");
    case Outcome::NonPersona: return QStringLiteral("totale");
    case Outcome::Ok: return QStringLiteral("ok");
    case Outcome::Avviso: return QStringLiteral("avviso");
    case Outcome::Ambiguo: return QStringLiteral("ambiguo");
    case Outcome::NonTrovato: return QStringLiteral("non trovato");
    case Outcome::Errore: return QStringLiteral("errore");
  }
  // Reached only for a value outside the listed enumerators.
  return {};
}

void ListModel::SetSession(ListSession* session) {
  beginResetModel();
  session_ = session;
  const int rows = session ? session->Rows() : 0;
  // settled_ restarts all false: a row counts as settled only after an edit or choice in this
  // model.
  outcome_.assign(static_cast<std::size_t>(rows), Outcome::Pending);
  settled_.assign(static_cast<std::size_t>(rows), false);
  for (int r = 0; r < rows; ++r) outcome_[static_cast<std::size_t>(r)] = session->RowOutcome(r);
  unsaved_ = false;
  Rebuild();
  Recount();
  endResetModel();
  emit CountsChanged();
}

void ListModel::Rebuild() {
  order_.clear();
  for (std::size_t r = 0; r < outcome_.size(); ++r) {
    // Settled rows stay in the filtered view so the user still sees the line just fixed; r rises,
    // so order_ is sorted as ViewRow's binary search needs.
    if (!attentionOnly_ || NeedsAttention(outcome_[r]) || settled_[r])
      order_.push_back(static_cast<int>(r));
  }
}

void ListModel::Recount() {
  counts_ = Counts{};
  counts_.rows = static_cast<int>(outcome_.size());
  for (std::size_t r = 0; r < outcome_.size(); ++r) {
    // A settled row is counted only as settled, not under its outcome: a settled "avviso" row adds
    // to settled, not to warning, so ToSettle excludes it.
    if (settled_[r]) {
      ++counts_.settled;
      continue;
    }
    switch (outcome_[r]) {
      case Outcome::Pending: ++counts_.notComputed; break;
      case Outcome::Vuota: ++counts_.blank; break;
      case Outcome::NonPersona: ++counts_.totals; break;
      case Outcome::Ok: ++counts_.ok; break;
      case Outcome::Avviso: ++counts_.warning; break;
      case Outcome::Ambiguo: ++counts_.ambiguous; break;
      case Outcome::NonTrovato: ++counts_.notFound; break;
      case Outcome::Errore: ++counts_.error; break;
    }
  }
}

void ListModel::SetAttentionOnly(bool only) {
  if (only == attentionOnly_) return;
  beginResetModel();
  attentionOnly_ = only;
  Rebuild();
  endResetModel();
}

int ListModel::ViewRow(int sessionRow) const {
  // lower_bound over the sorted order_: with order_ = {2, 5, 9}, session row 5 gives view row 1
  // and row 6 gives -1.
  const auto at = std::lower_bound(order_.begin(), order_.end(), sessionRow);
  return at != order_.end() && *at == sessionRow ? static_cast<int>(at - order_.begin()) : -1;
}

int ListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(order_.size());
}

int ListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(Column::Count) + 1;
}

QVariant ListModel::data(const QModelIndex& index, int role) const {
  // An index past order_ can arrive between a filter change and the view's refresh.
  if (!session_ || !index.isValid() || index.row() >= rowCount()) return {};
  const int row = SessionRow(index.row());
  const Outcome outcome = outcome_[static_cast<std::size_t>(row)];
  const bool settled = settled_[static_cast<std::size_t>(row)];
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
    case Qt::AccessibleTextRole:
      if (index.column() == kOutcomeColumn) {
        const QString text = OutcomeText(outcome);
        // A settled row reads, for example, "ok, sistemata".
        return settled ? text + QStringLiteral(", sistemata") : text;
      }
      return session_->Text(row, ColumnAt(index.column()));
    // Every cell of a line shows the row's message as its tooltip.
    case Qt::ToolTipRole: return session_->Text(row, Column::Message);
    case Qt::BackgroundRole:
      // Settled green wins over the warning yellow and the attention red.
      if (settled) return QBrush(QColor(214, 240, 214));
      if (outcome == Outcome::Avviso) return QBrush(QColor(255, 244, 200));
      if (NeedsAttention(outcome)) return QBrush(QColor(255, 220, 215));
      return {};
    case Qt::ForegroundRole:
      // The colours above are light whatever the theme: the text on them stays dark.
      if (settled || NeedsAttention(outcome)) return QBrush(Qt::black);
      return {};
    default: return {};
  }
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
  if (orientation == Qt::Vertical) {
    if (!session_ || section >= rowCount()) return {};
    // The vertical header shows the row's line number in the sheet, not its position in the view.
    return session_->SheetRow(SessionRow(section));
  }
  if (section == kOutcomeColumn) return QStringLiteral("Esito");
  if (section >= 1 && section <= static_cast<int>(Column::Count))
    return QString::fromUtf8(kHeadings[section - 1]);
  return {};
}

Qt::ItemFlags ListModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags f = QAbstractTableModel::flags(index);
  if (!session_ || !index.isValid() || readOnly_) return f;
  const Outcome outcome = outcome_[static_cast<std::size_t>(SessionRow(index.row()))];
  // The person's fields of any computed row of a person; the code and the message are the
  // program's.
  if (index.column() >= 1 && index.column() <= kPersonColumns && outcome != Outcome::Pending &&
      outcome != Outcome::Vuota && outcome != Outcome::NonPersona)
    f |= Qt::ItemIsEditable;
  return f;
}

bool ListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  // Going through flags() applies the same read-only and outcome rules to programmatic edits.
  if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable)) return false;
  // Returns true once the edit is passed to the session, whatever outcome the recomputation gives.
  Edit(index.row(), {{ColumnAt(index.column()), value.toString()}});
  return true;
}

// order_ is not rebuilt after a change, so the edited line keeps its place in the view even if its
// outcome would now filter it out.
void ListModel::Edit(int viewRow, const std::vector<ListSession::Change>& changes) {
  const int row = SessionRow(viewRow);
  session_->Edit(row, changes);
  AfterChange(row);
}

void ListModel::Choose(int viewRow, int candidate) {
  const int row = SessionRow(viewRow);
  session_->Choose(row, candidate);
  AfterChange(row);
}

void ListModel::AfterChange(int row) {
  const auto r = static_cast<std::size_t>(row);
  // The copied outcome must be refreshed from the session here, since data(), flags() and Recount
  // read only outcome_.
  outcome_[r] = session_->RowOutcome(row);
  // Settled: acted on here and now with a code. A row edited back into a fault is not.
  settled_[r] = HasCode(outcome_[r]);
  unsaved_ = true;
  Recount();
  const int viewRow = ViewRow(row);
  if (viewRow >= 0) {
    // Only the changed line is repainted; the whole row, from the outcome to the last column, is
    // reported.
    emit dataChanged(index(viewRow, 0), index(viewRow, columnCount() - 1));
    emit headerDataChanged(Qt::Vertical, viewRow, viewRow);
    // For example "Riga 12: ok, sistemata, " followed by the code and then the message, each only
    // when not empty.
    QString spoken = QStringLiteral("Riga %1: %2").arg(session_->SheetRow(row)).arg(
        data(index(viewRow, kOutcomeColumn), Qt::DisplayRole).toString());
    const QString code = session_->Text(row, Column::Code);
    const QString message = session_->Text(row, Column::Message);
    if (!code.isEmpty()) spoken += QStringLiteral(", ") + code;
    if (!message.isEmpty()) spoken += QStringLiteral(", ") + message;
    emit RowSettled(viewRow, spoken);
  }
  emit CountsChanged();
}

}  // namespace zet::ui
