#include "ui/platform/instance.h"

#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QLockFile>

namespace zet::ui {

QString SingleInstance::defaultLockPath() {
  // The user's runtime folder where there is one; else the shared temporary folder, with the
  // user id in the name.
  QString dir = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (dir.isEmpty() || !QFileInfo(dir).isDir()) dir = QDir::tempPath();
  return dir + QStringLiteral("/zet-") + QString::number(getuid()) + QStringLiteral(".lock");
}

SingleInstance::SingleInstance() : SingleInstance(defaultLockPath()) {}

SingleInstance::SingleInstance(const QString& lockPath)
    : lock_(std::make_unique<QLockFile>(lockPath)) {
  // No age limit: a lock counts as stale only when the process that took it has gone, which
  // QLockFile checks by its process id and name. A long-running instance keeps its lock.
  lock_->setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::acquire() {
  if (lock_->isLocked()) return true;
  if (lock_->tryLock(0)) return true;
  // A folder we cannot write to says nothing about other instances: let this one run.
  return lock_->error() != QLockFile::LockFailedError;
}

}  // namespace zet::ui
