#pragma once
// The main of the benchmarks that draw widgets: a Qt widget application with a data folder and
// configuration home of its own, in the program's own look, the machine's load noted, the store
// closed at the end.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QTemporaryDir>
#include <functional>
#include <string>

#include "bench_env.h"
#include "clinic_look.h"
#include "data/local/local_store.h"

namespace bench_env {

// `prepare` runs once the application is made, before the look is put on (it may choose the
// language, which the direction follows) and before the first benchmark.
inline int runWidgets(int argc, char** argv, const std::function<void()>& prepare = {}) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("LOCALAPPDATA", (home.path() + "/local").toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    QApplication app(argc, argv);
    if (prepare) prepare();
    useClinicLook();
    benchmark::Initialize(&argc, argv);
    benchmark::AddCustomContext("load_average_at_start", std::to_string(loadAverage()));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    QCoro::waitFor(LocalStore::close());
    return 0;
}

}  // namespace bench_env
