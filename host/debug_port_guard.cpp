/*
 * Drops remote-debugging switches from the arguments and the environment: apply packs the argument
 * list in place, then clears one variable and filters another through withoutDebugging.
 */
#include "debug_port_guard.h"

#include <QList>
#include <QtGlobal>

namespace {

bool debugPortSwitch(const QByteArray& word) {
    return word.startsWith("--remote-debugging") || word.startsWith("-remote-debugging");
}

}  // namespace

namespace debug_port_guard {

QByteArray withoutDebugging(const QByteArray& flags) {
    QList<QByteArray> kept;
    for (const QByteArray& word : flags.split(' '))
        if (!word.isEmpty() && !debugPortSwitch(word)) kept.append(word);
    return kept.join(' ');
}

void apply(int& argc, char** argv) {
    int out = 1;
    for (int i = 1; i < argc; ++i)
        if (!debugPortSwitch(QByteArray(argv[i]))) argv[out++] = argv[i];
    argc = out;
    // The list keeps its closing null after it shrinks: when argc goes from 3 to 2, argv[2]
    // becomes null.
    argv[argc] = nullptr;
    qunsetenv("QTWEBENGINE_REMOTE_DEBUGGING");
    if (qEnvironmentVariableIsSet("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", withoutDebugging(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS")));
}

}  // namespace debug_port_guard
