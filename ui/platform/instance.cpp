// Placeholder until the start-up lands.
#include "ui/platform/instance.h"
#include <QLockFile>
namespace zet::ui {
SingleInstance::SingleInstance() = default;
SingleInstance::~SingleInstance() = default;
bool SingleInstance::acquire() { return true; }
}  // namespace zet::ui
