#pragma once
// A started program's own home: configuration, data folder, runtime folder and temporary folder,
// so that another copy of the program running on the machine (whose single-instance lock and
// socket live in the runtime and temporary folders) neither stops the measured one nor is touched.
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace bench_env {

inline void privateHome(QProcessEnvironment& env, const QTemporaryDir& home) {
    env.insert("XDG_CONFIG_HOME", home.filePath("config"));
    env.insert("LOCALAPPDATA", home.filePath("local"));
    for (const char* folder : {"run", "tmp"}) {
        QDir().mkpath(home.filePath(folder));
        // The runtime folder is the user's alone, or Qt looks for another.
        QFile::setPermissions(home.filePath(folder),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    env.insert("XDG_RUNTIME_DIR", home.filePath("run"));
    env.insert("TMPDIR", home.filePath("tmp"));
}

}  // namespace bench_env
