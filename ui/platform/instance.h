// Refuses a second instance for the same user; a crashed instance leaves no stale lock. The
// instance that runs takes lists from a later start ("Apri con", zet --lista) through a local
// socket beside the lock, which only the user can reach.
#pragma once
#include <QString>
#include <functional>
#include <memory>

class QLocalServer;
class QLocalSocket;
class QLockFile;

namespace zet::ui {

class SingleInstance {
 public:
  SingleInstance();  // the user's own lock
  explicit SingleInstance(const QString& lockPath);
  ~SingleInstance();
  bool acquire();  // false when another instance runs

  // Once acquired: a list handed over by a later start goes to `open`, on this thread. Only a
  // path to a regular file gets there; anything else is refused. False when no socket could be
  // made (the lists then cannot be handed over, nothing else changes).
  bool listen(std::function<void(const QString& path)> open);
  // When another instance runs: hands it the list at `path` (absolute). True once it has taken
  // it; false when it refused it or does not listen.
  bool handOver(const QString& path) const;

  static QString defaultLockPath();
  QString socketPath() const { return socketPath_; }

 private:
  void receive(QLocalSocket* socket);

  std::unique_ptr<QLockFile> lock_;
  QString socketPath_;
  std::unique_ptr<QLocalServer> server_;
  std::function<void(const QString&)> open_;
};

}  // namespace zet::ui
