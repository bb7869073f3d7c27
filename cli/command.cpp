/*
 * Holds the helpers the commands share: the length-limit message, the lazily read archive kept by
 * Program, error lines on standard error, and buffered, checked standard output. Output gathers
 * bytes and writes them in large pieces; only End reports a failed write.
 */
#include "cli/command.h"

#include <cstdio>

#include "cli/text.h"
#include "lists/output_file.h"

namespace zet::cli {

std::optional<std::string> TooLong(std::string_view what, std::string_view text) {
  if (text.size() <= kMaxText) return std::nullopt;
  return std::string(what) + ": pi\xC3\xB9 di " + std::to_string(kMaxText) + " caratteri";
}

const PlaceIndex* Program::Archive() {
  // loaded_ is set even when reading failed, so later calls return nullptr without reading again
  // or repeating the message.
  if (!loaded_) {
    loaded_ = LoadFor(archivePath);
    if (!loaded_->notice.empty()) Fail(loaded_->notice);
    if (!loaded_->archive) {
      Fail(loaded_->failure);
      status = Exit::kArchive;
    }
  }
  return loaded_->archive.get();
}

const LoadedArchive* Program::Loaded() {
  Archive();
  // Archive() does the loading and messaging; loaded_ is always set once it returns.
  return &*loaded_;
}

void Fail(std::string_view message) {
  const std::string line = "zet-cf: " + Shown(message) + "\n";
  // Nowhere left to tell a failure to write this.
  [[maybe_unused]] const int ignored = lists::WriteAll(2, line);
}

Output::~Output() { Flush(); }

void Output::Write(std::string_view bytes) {
  // After one failure every later write is dropped, so output never resumes partway through.
  if (error_ != 0) return;
  pending_.append(bytes);
  // 1 << 16 is 65536: writes are gathered until 64 KiB and then sent together.
  if (pending_.size() >= 1 << 16) Flush();
}

void Output::Line(std::string_view text) {
  Write(text);
  Write("\n");
}

void Output::Flush() {
  // The pending text is cleared even after a failure, so it is never sent twice.
  if (error_ == 0 && !pending_.empty()) error_ = lists::WriteAll(fd_, pending_);
  pending_.clear();
}

int Output::End(int status) {
  Flush();
  if (error_ == 0) return status;
  Fail("scrittura sull'uscita standard non riuscita: " + lists::Reason(error_));
  // A write failure replaces the command's own status with kInput.
  return Exit::kInput;
}

}  // namespace zet::cli
