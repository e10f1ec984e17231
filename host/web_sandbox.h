#pragma once
// The web engine's sandbox for a program run as root: the engine's renderer refuses to start under root
// with its sandbox on, and would end the whole program with it.
#include <QString>

namespace web_sandbox {

// Turns the engine's sandbox off when the effective user is root (`euid` 0) and nobody chose already;
// gives the line to log when it did, else "". Call before the engine starts (before the first view).
QString offForRoot(unsigned euid);

}  // namespace web_sandbox
