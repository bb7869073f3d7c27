// Refuses a second instance for the same user; a crashed instance leaves no stale lock.
#pragma once
#include <memory>

class QLockFile;

namespace zet::ui {

class SingleInstance {
 public:
  SingleInstance();
  ~SingleInstance();
  bool acquire();  // false when another instance runs

 private:
  std::unique_ptr<QLockFile> lock_;
};

}  // namespace zet::ui
