// Every message box about the archive, worded from the archive's typed failures.
#pragma once
#include <string>

#include "archive/archive.h"
#include "engine/message.h"

namespace zet::ui {

// The box that ends the start-up.
MessageBoxData OpenFailureBox(const OpenFailure& failure);

// The box that ends a calculation whose search or fetch failed.
MessageBoxData ArchiveErrorBox(const std::string& archivePath, const ArchiveError& error);

}  // namespace zet::ui
