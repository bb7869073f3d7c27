// "Zet - Aggiorna i comuni" (F4, or the result box's menu): ANPR's archive of comuni read, what it
// changes shown before anything is written, the user's archive written or taken away. The window's
// one archive follows, so the code check and the list windows read the new one at once.
#pragma once
#include <QDialog>
#include <memory>
#include <optional>
#include <string>

#include "archive/anpr.h"
#include "archive/user_archive.h"
#include "archive/watched_archive.h"
#include "engine/message.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace zet::ui {

class FrmComuni : public QDialog {
  Q_OBJECT

 public:
  // installedPath: the archive installed with the program.
  FrmComuni(std::shared_ptr<WatchedArchive> archive, std::string installedPath, QWidget* parent);

  // Reads the file and shows what it would change; false, after a box, when it is refused.
  bool Load(const QString& path);

 private:
  void ChooseFile();
  void Apply();
  void Restore();
  void ShowState();

  std::shared_ptr<WatchedArchive> archive_;
  std::string installedPath_;
  std::optional<MergedArchive> merged_;
  FileIdentity was_;  // the user's archive when the file was read

  QLabel* state_ = nullptr;
  QPlainTextEdit* report_ = nullptr;
  QCheckBox* confirm_ = nullptr;
  QPushButton* choose_ = nullptr;
  QPushButton* apply_ = nullptr;
  QPushButton* restore_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

// Which archive is in use, up to which date and how many places, in lines for the About box
// (Windows-1252, lines joined by CR).
std::string ArchiveInUseText(WatchedArchive& archive, const std::string& installedPath);

}  // namespace zet::ui
