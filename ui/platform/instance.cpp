#include "ui/platform/instance.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QThread>
#include <QTimer>

namespace zet::ui {

namespace {

// One request: the path's bytes percent-encoded (so any file name fits on one line), then a
// newline; the answer is "1\n" (taken) or "0\n" (refused).
constexpr qint64 kMaxRequest = 16 * 1024;
constexpr int kRequestWaitMs = 5000;
// A start-up under way has the lock before its socket: a later start waits for it that long.
constexpr int kConnectWaitMs = 5000;

// Only a regular file of any kind of list: a directory, a device or a pipe would stall or fail
// the reader, and a relative path has no meaning in another process.
bool IsListPath(const QString& path) {
  if (path.isEmpty() || !QDir::isAbsolutePath(path) || path.contains(QChar(0))) return false;
  struct stat info {};
  return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

// The socket of another user (left in a shared folder) is never written to.
bool OwnSocket(const QString& path) {
  struct stat info {};
  return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISSOCK(info.st_mode) &&
         info.st_uid == ::getuid();
}

}  // namespace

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
  socketPath_ = lockPath;
  if (socketPath_.endsWith(QLatin1String(".lock"))) socketPath_.chop(5);
  socketPath_ += QStringLiteral(".sock");
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::acquire() {
  if (lock_->isLocked()) return true;
  if (lock_->tryLock(0)) return true;
  // A folder we cannot write to says nothing about other instances: let this one run.
  return lock_->error() != QLockFile::LockFailedError;
}

bool SingleInstance::listen(std::function<void(const QString&)> open) {
  if (!lock_->isLocked()) return false;
  open_ = std::move(open);
  server_ = std::make_unique<QLocalServer>();
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  // Holding the lock, any socket left there is a crashed instance's.
  if (OwnSocket(socketPath_)) QLocalServer::removeServer(socketPath_);
  if (!server_->listen(socketPath_)) {
    server_.reset();
    return false;
  }
  QObject::connect(server_.get(), &QLocalServer::newConnection, server_.get(), [this] {
    while (QLocalSocket* socket = server_->nextPendingConnection()) receive(socket);
  });
  return true;
}

void SingleInstance::receive(QLocalSocket* socket) {
  QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
  // A client that never finishes its request is dropped.
  QTimer::singleShot(kRequestWaitMs, socket, [socket] { socket->abort(); });
  QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
    if (!socket->canReadLine()) {
      if (socket->bytesAvailable() > kMaxRequest) socket->abort();
      return;
    }
    QObject::disconnect(socket, &QLocalSocket::readyRead, socket, nullptr);  // one request each
    QByteArray line = socket->readLine(kMaxRequest);
    const bool whole = line.endsWith('\n');
    line.chop(1);
    const QString path = QFile::decodeName(QByteArray::fromPercentEncoding(line));
    const bool taken = whole && open_ && IsListPath(path);
    socket->write(taken ? "1\n" : "0\n");
    socket->flush();
    socket->disconnectFromServer();
    if (taken) {
      // After the answer, so the other start ends at once, and outside the socket's own signal.
      QTimer::singleShot(0, server_.get(), [open = open_, path] { open(path); });
    }
  });
}

bool SingleInstance::handOver(const QString& path) const {
  if (!IsListPath(path)) return false;
  QElapsedTimer waited;
  waited.start();
  QLocalSocket socket;
  for (;;) {
    if (OwnSocket(socketPath_)) {
      socket.connectToServer(socketPath_);
      if (socket.waitForConnected(1000)) break;
    }
    if (waited.elapsed() > kConnectWaitMs) return false;
    QThread::msleep(100);
  }
  socket.write(QFile::encodeName(path).toPercentEncoding() + '\n');
  if (!socket.waitForBytesWritten(kRequestWaitMs)) return false;
  while (!socket.canReadLine()) {
    if (!socket.waitForReadyRead(kRequestWaitMs)) return false;
  }
  return socket.readLine(8) == "1\n";
}

}  // namespace zet::ui
