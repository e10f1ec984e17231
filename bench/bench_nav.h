#pragma once
// The application's navigator for one widget benchmark: shown over a blank first page, and the one
// screens open on while it lives.
#include <QWidget>

#include "ui/nav/nav.h"

namespace bench_env {

struct BenchNav {
    explicit BenchNav(int width, int height = 900) {
        nav::setAppNav(&nav);
        nav.addWidget(new QWidget);
        nav.resize(width, height);
        nav.show();
    }
    ~BenchNav() { nav::setAppNav(nullptr); }
    BenchNav(const BenchNav&) = delete;
    BenchNav& operator=(const BenchNav&) = delete;

    Nav nav;
};

}  // namespace bench_env
