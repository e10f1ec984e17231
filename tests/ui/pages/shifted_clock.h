#pragma once
// Runs the application clock a number of days away from the machine's calendar for one test, still
// ticking, so a screen that reads the machine's date instead shows or stores the wrong day.
#include <QDateTime>

#include "core/env/clock.h"

class ShiftedClock {
  public:
    explicit ShiftedClock(int days) {
        const qint64 shift = qint64(days) * 86400;
        Clock::setSource([shift] { return QDateTime::currentDateTime().addSecs(shift); });
    }
    ~ShiftedClock() { Clock::setSource({}); }
    ShiftedClock(const ShiftedClock&) = delete;
    ShiftedClock& operator=(const ShiftedClock&) = delete;

    static QDate today() { return Clock::now().date(); }
};
