/*
 * Asks the list window's two questions and remembers the answer to the second. ChooseSheet runs a
 * modal list of sheet names and returns the one selected. FrmColonne builds one combo per role
 * from a ListHeader, each item carrying a column index or -1 for none. Columns() turns the choice
 * back into header names, and accept() refuses one column chosen for two roles. RememberedColumns
 * and RememberColumns store those role and name pairs in the user's settings under a key hashed
 * from the header cells, so a later list with the same header row gets the same choice back.
 */
#include "ui/listdialogs.h"

#include <QComboBox>
#include <QCryptographicHash>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>
#include <memory>

#include "lists/header.h"
#include "ui/platform/messagebox.h"
#include "ui/textedge.h"

namespace zet::ui {

namespace {

// The roles as the dialog names them, each with its own access key.
QString RoleLabel(lists::Column role) {
  switch (role) {
    case lists::kSurname: return QStringLiteral("&Cognome:");
    case lists::kFirstName: return QStringLiteral("&Nome:");
    case lists::kBirthDate: return QStringLiteral("&Data di nascita:");
    case lists::kSex: return QStringLiteral("&Sesso:");
    case lists::kComune: return QStringLiteral("Co&mune di nascita:");
    case lists::kProvince: return QStringLiteral("&Provincia:");
    case lists::kState: return QStringLiteral("Stato &estero:");
    case lists::kCode: return QStringLiteral("Codice &fiscale:");
    case lists::kPlaceCode: return QStringLiteral("Codice del &luogo:");
    // Roles outside this set get an empty label, and Plain of an empty label stays empty.
    default: return {};
  }
}

// Strips the access-key marks and the final colon, e.g. "Co&mune di nascita:" becomes "Comune di
// nascita", used as the accessible name and, lower-cased, in the duplicate warning.
QString Plain(QString label) {
  label.remove(QLatin1Char('&'));
  label.chop(1);  // the colon
  return label;
}

QDialogButtonBox* OkCancel(QDialog* dialog) {
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
  // The object names let tests press the buttons without depending on their translated text.
  buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("ok"));
  buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancel"));
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  return buttons;
}

// The settings key of a header row: its cells, in order.
QString HeaderKey(const QStringList& header) {
  // Joining with U+001F keeps cell boundaries, so ["a b", "c"] and ["a", "b c"] hash differently;
  // the key changes if any cell or their order changes.
  const QByteArray hash = QCryptographicHash::hash(header.join(QChar(0x1F)).toUtf8(),
                                                   QCryptographicHash::Sha256);
  // Only the first 32 hex digits (16 bytes) of the SHA-256 digest are kept, giving keys such as
  // "colonne/" followed by 32 hex characters.
  return QStringLiteral("colonne/") + QString::fromLatin1(hash.toHex().left(32));
}

// ~/.config/zet/zet.ini
std::unique_ptr<QSettings> Settings() {
  // A new QSettings object is made on each call; QSettings writes pending changes when it is
  // destroyed, so each save is flushed once the caller's temporary goes away.
  return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                     QStringLiteral("zet"), QStringLiteral("zet"));
}

}  // namespace

std::optional<QString> ChooseSheet(QWidget* parent, const QString& file,
                                   const QStringList& sheets) {
  QDialog dialog(parent);
  dialog.setObjectName(QStringLiteral("FrmFoglio"));
  dialog.setWindowTitle(QStringLiteral("Zet - Foglio"));
  auto* label = new QLabel(
      QStringLiteral("Pi\u00F9 fogli di %1 hanno una lista. Il &foglio da calcolare:").arg(file),
      &dialog);
  label->setWordWrap(true);
  label->setTextFormat(Qt::PlainText);
  auto* list = new QListWidget(&dialog);
  list->setObjectName(QStringLiteral("LstFogli"));
  list->addItems(sheets);
  // The first sheet starts selected, so OK with no click returns it.
  list->setCurrentRow(0);
  label->setBuddy(list);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(label);
  layout->addWidget(list);
  layout->addWidget(OkCancel(&dialog));
  // Double-clicking or pressing Enter on a sheet accepts at once, as OK does.
  QObject::connect(list, &QListWidget::itemActivated, &dialog, &QDialog::accept);
  list->setFocus();
  // An empty sheet list leaves no current item, so even OK then yields nullopt.
  if (dialog.exec() != QDialog::Accepted || !list->currentItem()) return std::nullopt;
  return list->currentItem()->text();
}

FrmColonne::FrmColonne(const ListHeader& header, QWidget* parent)
    : QDialog(parent), names_(header.names) {
  setObjectName(QStringLiteral("FrmColonne"));
  setWindowTitle(QStringLiteral("Zet - Colonne"));
  const QString where = header.sheet.isEmpty()
                            ? QStringLiteral("Intestazione alla riga %1.").arg(header.line)
                            : QStringLiteral("Intestazione alla riga %1 del foglio %2.")
                                  .arg(header.line)
                                  .arg(header.sheet);
  auto* intro = new QLabel(where + QStringLiteral(" Per ogni dato, la colonna da cui leggerlo; "
                                                  "poi la lista si calcola di nuovo."),
                           this);
  intro->setWordWrap(true);
  intro->setTextFormat(Qt::PlainText);
  auto* form = new QFormLayout;
  for (const lists::Column role : lists::kRoles) {
    auto* combo = new QComboBox(this);
    const std::string_view word = lists::RoleWord(role);
    combo->setObjectName(QStringLiteral("Cmb_") +
                         QString::fromUtf8(word.data(), static_cast<qsizetype>(word.size())));
    // Item data -1 marks "no column"; every other item stores the zero-based index into names_.
    combo->addItem(QStringLiteral("(nessuna)"), -1);
    for (int c = 0; c < names_.size(); ++c) {
      const QString name = names_[c].simplified();
      // Blank headings cannot be picked, since they would show as empty items.
      if (name.isEmpty()) continue;
      // Two columns of the same name are told apart by their place.
      const QString shown = names_.count(names_[c]) > 1
                                ? QStringLiteral("%1 (colonna %2)").arg(name).arg(c + 1)
                                : name;
      combo->addItem(shown, c);
    }
    // findData gives -1 when the header's current column for this role is not among the items, and
    // max turns that into index 0, "(nessuna)".
    combo->setCurrentIndex(std::max(0, combo->findData(header.at[role])));
    auto* label = new QLabel(RoleLabel(role), this);
    label->setBuddy(combo);
    combo->setAccessibleName(Plain(RoleLabel(role)));
    form->addRow(label, combo);
    combos_.emplace_back(role, combo);
  }
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(intro);
  layout->addLayout(form);
  if (!header.unused.isEmpty()) {
    auto* unused = new QLabel(
        QStringLiteral("Colonne non usate: %1.").arg(header.unused.join(QStringLiteral(", "))),
        this);
    unused->setObjectName(QStringLiteral("LblNonUsate"));
    unused->setWordWrap(true);
    unused->setTextFormat(Qt::PlainText);
    layout->addWidget(unused);
  }
  layout->addWidget(OkCancel(this));
  // Focus starts on the first role's combo.
  combos_.front().second->setFocus();
}

QList<QPair<lists::Column, QString>> FrmColonne::Columns() const {
  QList<QPair<lists::Column, QString>> columns;
  for (const auto& [role, combo] : combos_) {
    const int c = combo->currentData().toInt();
    // The raw header text is returned, not the simplified one shown, so it matches the cells later
    // compared by RememberedColumns; -1 or an index out of range gives an empty name.
    columns.append({role, c >= 0 && c < names_.size() ? names_[c] : QString()});
  }
  return columns;
}

// Compares each pair of roles once (i before k) and stops at the first column chosen twice; the
// dialog then stays open.
void FrmColonne::accept() {
  for (std::size_t i = 0; i < combos_.size(); ++i) {
    const int c = combos_[i].second->currentData().toInt();
    if (c < 0) continue;
    for (std::size_t k = i + 1; k < combos_.size(); ++k) {
      if (combos_[k].second->currentData().toInt() != c) continue;
      const QString text =
          QStringLiteral("La colonna %1 \u00E8 scelta per due dati: %2 e %3.")
              .arg(names_[c].simplified(), Plain(RoleLabel(combos_[i].first)).toLower(),
                   Plain(RoleLabel(combos_[k].first)).toLower());
      // When show returns false the dialog is left as it is; otherwise focus moves to the later of
      // the two combos so the user can change it.
      if (!MessageBox::show(this, {ToCp1252(text), "Zet - Colonne", MsgIcon::Exclamation})) return;
      combos_[k].second->setFocus();
      return;
    }
  }
  // Reached only when no two roles share a column; "(nessuna)" may repeat freely since -1 is
  // skipped.
  QDialog::accept();
}

QList<QPair<lists::Column, QString>> RememberedColumns(const QStringList& header) {
  QList<QPair<lists::Column, QString>> columns;
  // Entries are stored as "word=name"; a header never saved yields an empty list.
  const QStringList saved = Settings()->value(HeaderKey(header)).toStringList();
  for (const QString& entry : saved) {
    // Splitting at the first '=' keeps any '=' inside a header name in the name part.
    const qsizetype eq = entry.indexOf(QLatin1Char('='));
    if (eq < 0) continue;
    // Unknown role words are dropped, so entries written for roles no longer known are ignored.
    const std::optional<lists::Column> role = lists::RoleNamed(entry.left(eq).toStdString());
    const QString name = entry.mid(eq + 1);
    // A remembered header this row no longer has is forgotten.
    if (role && (name.isEmpty() || header.contains(name))) columns.append({*role, name});
  }
  return columns;
}

void RememberColumns(const QStringList& header,
                     const QList<QPair<lists::Column, QString>>& columns) {
  QStringList saved;
  for (const auto& [role, name] : columns) {
    const std::string_view word = lists::RoleWord(role);
    // An empty name is written as "word=" and read back as a role with no column.
    saved << QString::fromUtf8(word.data(), static_cast<qsizetype>(word.size())) +
                 QLatin1Char('=') + name;
  }
  Settings()->setValue(HeaderKey(header), saved);
}

}  // namespace zet::ui
