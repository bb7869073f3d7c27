// The list window "Zet - Lista": a spreadsheet or CSV list of people computed on a worker thread,
// shown as a table whose unclear rows are settled by keyboard or mouse, then saved as the same
// kind of file. Tests reach its controls by object name.
#pragma once
#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <atomic>
#include <memory>

#include "archive/archive.h"
#include "archive/watched_archive.h"
#include "ui/listsession.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableView;
class QThread;
class QTimer;

namespace zet::ui {

class ListModel;
class ListSession;
class FrmRpl;

class FrmLista : public QWidget {
  Q_OBJECT
  Q_PROPERTY(bool Computing READ computing)
  Q_PROPERTY(bool Saving READ saving)
  Q_PROPERTY(bool Unsaved READ unsaved)
  Q_PROPERTY(QString ListPath READ listPath)

 public:
  // Opens `path` at once: reading and computing start on the worker thread.
  FrmLista(std::shared_ptr<WatchedArchive> archive, const QString& path,
           QWidget* parent = nullptr);
  ~FrmLista() override;

  // "NAME con codici.EXT" beside the list.
  static QString ProposedName(const QString& listPath);

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  // The window built in steps, in this order.
  void BuildStateLines();
  void BuildTable();
  void BuildButtons();
  void LayOut();
  void NameAndOrder();
  void Connect();
  void FitScreen(QWidget* parent);

  void Start();
  void Restart();    // the list read again, as reading_ now says
  void ShowHeader();  // the sheet and the columns not used, from header_
  void ChooseColumns();  // "Colonne..."
  void Poll();       // the worker's progress, a few times a second
  void Finished();   // the worker is done: the table, or the refusal
  void LetGo();      // the reading or computing worker left to end by itself, unwaited
  void Stop();
  void Save();       // Ctrl+S
  // Starts writing the list with its codes to `path` on the worker; false when it cannot start
  // (a box said why, or a worker is busy).
  Q_INVOKABLE bool SaveTo(const QString& path);
  void SaveFinished(const QString& path, const QString& failure);
  void WaitForSave();  // until a save under way has ended
  void ChooseRow(int viewRow);  // an ambiguous row through the selection dialog
  void EnterOnRow();
  void ShowCounts();
  void Announce(const QString& text);
  // Asked before closing with settlements not yet saved: false keeps the window open.
  bool MayClose();

  bool computing() const;
  bool saving() const { return saving_; }
  bool unsaved() const;
  QString listPath() const { return path_; }

  QLabel* LblFile = nullptr;
  QLabel* LblStato = nullptr;
  QLineEdit* TxtMotivo = nullptr;
  QProgressBar* PrgLista = nullptr;
  QPushButton* CmdStop = nullptr;
  QLabel* LblConti = nullptr;
  QCheckBox* ChkDaSistemare = nullptr;
  QTableView* TblLista = nullptr;
  QLabel* LblAiuto = nullptr;
  QPushButton* CmdSalva = nullptr;
  QPushButton* CmdChiudi = nullptr;
  QLabel* LblColonne = nullptr;
  QPushButton* CmdColonne = nullptr;

  std::shared_ptr<WatchedArchive> archive_;
  QString path_;
  ListReading reading_;  // the sheet and the columns the user chose
  ListHeader header_;    // as the last reading found it
  ListModel* model_ = nullptr;
  std::unique_ptr<ListSession> session_;

  // Shared with the worker thread while it runs.
  struct Work {
    std::atomic<int> total{-1};  // rows read; -1 while reading
    std::atomic<int> done{0};
    std::atomic<bool> stop{false};
    std::unique_ptr<ListSession> session;
    QString refusal;
    ListReading reading;  // in: what to read; out: as read, with the columns remembered
    ListHeader header;
    QStringList sheets;   // several sheets hold a list and none was chosen
  };
  std::shared_ptr<Work> work_;
  QThread* worker_ = nullptr;
  QTimer* poll_ = nullptr;
  QElapsedTimer sinceSaid_;  // since the progress was last said
  QElapsedTimer sinceShown_;  // since the bar and the state line were last moved
  qint64 sayAfterMs_ = 0;     // when it is said next
  bool stopped_ = false;
  bool saving_ = false;  // worker_ is writing the list
  QString pendingAnnouncement_;  // to be said once the window is active
};

}  // namespace zet::ui
