#pragma once
// The days a screen's date box lets the user pick: its picker opened by a tap, the calendar's first
// and last day read, and the picker closed unanswered.
#include <gtest/gtest.h>
#include <QCalendarWidget>
#include <QDate>
#include <QDialog>
#include <QPushButton>
#include <utility>

#include "support/async.h"
#include "ui/fields/date_box.h"
#include "ui/shown_dialogs.h"
#include "ui/tap.h"

inline std::pair<QDate, QDate> pickerRange(DateBox* box) {
    tap(box);
    QDialog* picker = ui_test::shownDialog(QStringLiteral("datePicker"), 3000);
    auto* calendar = picker ? picker->findChild<QCalendarWidget*>(QStringLiteral("calendar")) : nullptr;
    if (!calendar) {
        ADD_FAILURE() << "no date picker opened";
        return {};
    }
    const std::pair<QDate, QDate> range{calendar->minimumDate(), calendar->maximumDate()};
    picker->findChild<QPushButton*>(QStringLiteral("picker-cancel"))->click();
    testing_support::waitUntil([] { return !ui_test::shownNow(QStringLiteral("datePicker")); });
    return range;
}
