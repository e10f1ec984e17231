#pragma once
// Keeps a DevTools port from being opened on the print view: through one, any local process could read
// the patients' documents it shows.
#include <QByteArray>

namespace debug_port_guard {

// Removes the remote-debugging switches from the program's arguments (the web engine reads them there)
// and from its environment; before the application object is made.
void apply(int& argc, char** argv);
// The flag text without any "--remote-debugging…" switch.
QByteArray withoutDebugging(const QByteArray& flags);

}  // namespace debug_port_guard
