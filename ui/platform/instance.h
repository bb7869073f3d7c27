// Refuses a second instance for the same user; a crashed instance leaves no stale lock.
#pragma once
#include <QString>
#include <memory>

class QLockFile;

namespace zet::ui {

class SingleInstance {
 public:
  SingleInstance();  // the user's own lock
  explicit SingleInstance(const QString& lockPath);
  ~SingleInstance();
  bool acquire();  // false when another instance runs

  static QString defaultLockPath();

 private:
  std::unique_ptr<QLockFile> lock_;
};

}  // namespace zet::ui
