/*
 * Wraps event delivery so that an exception from a handler goes to the sink, or to stderr when
 * none is set, and the loop runs on.
 */
#include "host_application.h"

#include <cstdio>

HostApplication::HostApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool HostApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        if (sink_) {
            try {
                sink_(std::current_exception());
            } catch (...) {
            }
        } else {
            std::fputs("NUVClinic: unhandled exception in the event loop\n", stderr);
        }
        return false;
    }
}
