#include "ui/platform/help.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>

#include "ui/accessibility.h"
#include "ui/icon.h"
#include "ui/textedge.h"

namespace zet::ui {

namespace {

QString& RegisteredPath() {
  static QString path;
  return path;
}

class HelpViewer : public QTextBrowser {
 public:
  explicit HelpViewer(QWidget* owner) : QTextBrowser(owner) {
    setWindowFlags(Qt::Window);
    setObjectName(QStringLiteral("ZetHelp"));
    setWindowTitle(QStringLiteral("Zet - Guida in linea"));
    setAccessibleDescription(QStringLiteral("Esc chiude la guida"));
    setWindowIcon(ZetIcon());
    setOpenExternalLinks(false);
    setOpenLinks(true);  // links inside the help only
    DescribeDocument(this);
    // Our own links lead to a heading in the same page: the caret goes there, so the arrow keys
    // read on from the heading, and the heading is said.
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
      if (!url.hasFragment()) return;
      // After the browser has followed the link itself.
      QTimer::singleShot(0, this, [this, name = url.fragment()] { CaretToAnchor(name); });
    });
    // First opening: in the middle of the screen, within it.
    const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 800, 600);
    resize(QSize(Twips(9600), Twips(8400)).boundedTo(area.size() * 9 / 10));
    move(area.center() - rect().center());
  }

  // Said once the window holds the focus: a screen reader reads the window first, and the way
  // out would be lost in it.
  void SayWayOutOnActivation() { sayWayOut_ = true; }

  void Load(const QString& path) {
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
      setHtml(Unavailable(path, !path.isEmpty() && QFileInfo::exists(path)));
      return;
    }
    const QByteArray bytes = file.readAll();
    // Written in UTF-8; a copy saved by an old editor in Windows-1252 still reads.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    if (utf8.hasError()) text = FromCp1252(std::string_view(bytes.constData(), bytes.size()));
    setSearchPaths({QFileInfo(path).absolutePath()});
    if (Qt::mightBeRichText(text))
      setHtml(text);
    else
      setPlainText(text);
  }

 protected:
  bool event(QEvent* event) override {
    const bool tab = event->type() == QEvent::KeyPress &&
                     (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Tab ||
                      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Backtab);
    const QTextCursor before = textCursor();
    const bool handled = QTextBrowser::event(event);
    // Tab and Maiusc+Tab go from link to link by selecting it, which a screen reader does not
    // say for these keys: the link reached is said here.
    if (tab && textCursor().hasSelection() && textCursor() != before)
      Announce(this, QStringLiteral("Collegamento: ") + textCursor().selectedText().simplified());
    if (event->type() == QEvent::WindowActivate && sayWayOut_) {
      sayWayOut_ = false;
      Announce(this, windowTitle() + QStringLiteral(". ") + accessibleDescription());
    }
    return handled;
  }

  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
      close();
      return;
    }
    QTextBrowser::keyPressEvent(event);
  }

 private:
  bool sayWayOut_ = false;

  void CaretToAnchor(const QString& name) {
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
      for (auto it = block.begin(); !it.atEnd(); ++it) {
        if (!it.fragment().charFormat().anchorNames().contains(name)) continue;
        QTextCursor cursor(block);
        setTextCursor(cursor);
        ensureCursorVisible();
        Announce(this, block.text().simplified());
        return;
      }
    }
  }

  static QString Unavailable(const QString& path, bool exists) {
    QString html = QStringLiteral("<h3>La guida in linea non &egrave; disponibile</h3><p>");
    if (path.isEmpty())
      html += QStringLiteral("Nessun file della guida &egrave; stato indicato.");
    else if (exists)
      html += QStringLiteral("Il file della guida<br><b>%1</b><br>non si pu&ograve; leggere.")
                  .arg(path.toHtmlEscaped());
    else
      html += QStringLiteral("Il file della guida<br><b>%1</b><br>non &egrave; stato trovato.")
                  .arg(path.toHtmlEscaped());
    html += QStringLiteral(
        "</p><p>Il file ZET.HLP deve trovarsi nella cartella del programma, accanto a "
        "COMUNI.ZET. Il calcolo del codice fiscale funziona anche senza la guida.</p>");
    return html;
  }
};

QPointer<HelpViewer>& Viewer() {
  static QPointer<HelpViewer> viewer;
  return viewer;
}

// The window the viewer belongs to. A modal dialog or box blocks every other window, so the
// viewer must be its child to stay usable; when that window goes, the viewer moves to the
// window beneath.
class Owner : public QObject {
 public:
  static Owner& Instance() {
    static Owner owner;
    return owner;
  }

  static QWidget* Current() {
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    QWidget* active = QApplication::activeWindow();
    if (active && Viewer() && active == Viewer().data()) return Viewer()->parentWidget();
    return active;
  }

  void Adopt(QWidget* owner) {
    HelpViewer* viewer = Viewer();
    if (!viewer || viewer->parentWidget() == owner) return;
    if (QWidget* old = viewer->parentWidget()) old->removeEventFilter(this);
    const bool shown = viewer->isVisible();
    const QRect where = viewer->geometry();
    viewer->setParent(owner, Qt::Window);  // hides it
    viewer->setGeometry(where);
    if (owner) owner->installEventFilter(this);
    if (shown) viewer->show();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Hide && Viewer() && watched == Viewer()->parentWidget()) {
      auto* gone = static_cast<QWidget*>(watched);
      QWidget* beneath = gone->parentWidget() ? gone->parentWidget()->window() : nullptr;
      if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != gone)
        beneath = modal;
      if (beneath)
        Adopt(beneath);
      else
        Viewer()->close();  // the program's last window is going: the help goes with it
    }
    return false;
  }
};

class HelpKey : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Seen once per widget the key travels through; the first one takes it.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
      const auto* key = static_cast<QKeyEvent*>(event);
      if (key->key() == Qt::Key_F1 && key->modifiers() == Qt::NoModifier) {
        if (!key->isAutoRepeat()) ShowHelp();
        return true;
      }
    }
    return false;
  }
};

}  // namespace

void RegisterHelpFile(const QString& path) { RegisteredPath() = path; }

void InstallHelpKey(QApplication& app) { app.installEventFilter(new HelpKey(&app)); }

void ShowHelp() {
  QWidget* owner = Owner::Current();
  HelpViewer* viewer = Viewer();
  if (!viewer) {
    viewer = new HelpViewer(owner);
    Viewer() = viewer;
    if (owner) owner->installEventFilter(&Owner::Instance());
  } else {
    Owner::Instance().Adopt(owner);
  }
  // Read again at each opening: the file may have been put in place meanwhile.
  if (!viewer->isVisible()) {
    viewer->Load(RegisteredPath());
    viewer->SayWayOutOnActivation();
  }
  viewer->show();
  viewer->raise();
  viewer->activateWindow();
}

QWidget* HelpWindow() { return Viewer(); }

}  // namespace zet::ui
