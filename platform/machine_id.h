#pragma once
// The operating system's identifier of this installation, or none when it cannot be read.
#include <optional>
#include <string>

namespace platform {
std::optional<std::string> machineId();
}
