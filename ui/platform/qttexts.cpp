/*
 * Gives Italian wording to Qt's own texts by installing two translators. The first is Qt's qtbase
 * catalogue for Italian, when one loads from Qt's translations path. The second is ItalianQtTexts,
 * which answers from fixed tables chosen by Qt's source context. Qt asks the newest translator
 * first, so the fixed tables take precedence. Any text they do not hold gets an empty answer, and
 * Qt then falls through to the catalogue or to its English text.
 */
#include "ui/platform/qttexts.h"

#include <QCoreApplication>
#include <QHash>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

namespace zet::ui {

namespace {

class ItalianQtTexts : public QTranslator {
 public:
  using QTranslator::QTranslator;

  // Always non-empty: the tables are built into the code rather than loaded from a file, and the
  // base class would report an unloaded translator as empty.
  bool isEmpty() const override { return false; }

  QString translate(const char* context, const char* sourceText, const char* /*disambiguation*/,
                    int /*n*/) const override {
    // Keys are Qt's exact English source texts, including their & mnemonics, so "&Copy" matches
    // and gives "&Copia" while "Copy" would not. "Delete" gains a mnemonic in Italian.
    static const QHash<QString, QString> edit = {
        {QStringLiteral("&Undo"), QStringLiteral("&Annulla")},
        {QStringLiteral("&Redo"), QStringLiteral("&Ripeti")},
        {QStringLiteral("Cu&t"), QStringLiteral("&Taglia")},
        {QStringLiteral("&Copy"), QStringLiteral("&Copia")},
        {QStringLiteral("Copy &Link Location"),
         QStringLiteral("Copia &indirizzo del collegamento")},
        {QStringLiteral("&Paste"), QStringLiteral("&Incolla")},
        {QStringLiteral("Delete"), QStringLiteral("&Elimina")},
        {QStringLiteral("Select All"), QStringLiteral("Seleziona &tutto")},
    };
    static const QHash<QString, QString> scroll = {
        {QStringLiteral("Scroll here"), QStringLiteral("Scorri qui")},
        {QStringLiteral("Left edge"), QStringLiteral("Margine sinistro")},
        {QStringLiteral("Top"), QStringLiteral("Inizio")},
        {QStringLiteral("Right edge"), QStringLiteral("Margine destro")},
        {QStringLiteral("Bottom"), QStringLiteral("Fine")},
        {QStringLiteral("Page left"), QStringLiteral("Pagina a sinistra")},
        {QStringLiteral("Page up"), QStringLiteral("Pagina su")},
        {QStringLiteral("Page right"), QStringLiteral("Pagina a destra")},
        {QStringLiteral("Page down"), QStringLiteral("Pagina gi\u00f9")},
        {QStringLiteral("Scroll left"), QStringLiteral("Scorri a sinistra")},
        {QStringLiteral("Scroll up"), QStringLiteral("Scorri su")},
        {QStringLiteral("Scroll right"), QStringLiteral("Scorri a destra")},
        {QStringLiteral("Scroll down"), QStringLiteral("Scorri gi\u00f9")},
    };
    // Key names in shortcuts, as Italian keyboards label them.
    static const QHash<QString, QString> keys = {
        {QStringLiteral("Shift"), QStringLiteral("Maiusc")},
        {QStringLiteral("Del"), QStringLiteral("Canc")},
    };
    // The file dialogs' kind of a folder: Debian's translations still have it under the name
    // the class had in Qt 5.
    static const QHash<QString, QString> files = {
        {QStringLiteral("Folder"), QStringLiteral("Cartella")},
        {QStringLiteral("Drive"), QStringLiteral("Unit\u00e0")},
        {QStringLiteral("Unknown"), QStringLiteral("Sconosciuto")},
    };
    // A null context or source text is read as empty. That matches no table key, so the answer is
    // empty and Qt's own text stays.
    const QLatin1StringView where(context ? context : "");
    const QString source = QString::fromUtf8(sourceText ? sourceText : "");
    // An empty answer leaves Qt's own English text.
    if (where == QLatin1StringView("QLineEdit") || where == QLatin1StringView("QWidgetTextControl"))
      return edit.value(source);
    if (where == QLatin1StringView("QScrollBar")) return scroll.value(source);
    if (where == QLatin1StringView("QShortcut")) return keys.value(source);
    if (where == QLatin1StringView("QAbstractFileIconProvider")) return files.value(source);
    // Every other context is left to the catalogue installed before this translator, or to Qt's
    // English.
    return {};
  }
};

}  // namespace

void InstallItalianQtTexts() {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return;
  // QPointer reads null once the translator is destroyed. The parent check makes a new application
  // object get its own translators, while repeated calls for the same application return here.
  static QPointer<QTranslator> installed;
  if (installed && installed->parent() == app) return;
  // Qt's own dialogs (file dialogs, standard buttons) from Debian's translations of Qt; the words
  // below come first, since they are asked last-installed first.
  auto* debian = new QTranslator(app);
  // Looks for a file named qtbase plus "_" plus the Italian locale's name in Qt's translations
  // directory. When none loads, the translator is deleted and only the fixed tables apply.
  if (debian->load(QLocale(QLocale::Italian, QLocale::Italy), QStringLiteral("qtbase"),
                   QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QCoreApplication::installTranslator(debian);
  else
    delete debian;
  auto* texts = new ItalianQtTexts(app);
  QCoreApplication::installTranslator(texts);
  installed = texts;
}

}  // namespace zet::ui
