/*
 * Takes the first line of the first file that has one left after trailing spaces are cut; an
 * unopened or blank file falls through to the next.
 */
#include "machine_id.h"

#include <fstream>

namespace platform {

std::optional<std::string> machineId() {
    for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        std::ifstream in(path);
        std::string id;
        if (in && std::getline(in, id)) {
            while (!id.empty() && (id.back() == '\n' || id.back() == '\r' || id.back() == ' ')) id.pop_back();
            if (!id.empty()) return id;
        }
    }
    return std::nullopt;
}

}  // namespace platform
