#pragma once
// One entry of the main page's menu: its label key and what it runs.
#include <QCoro/QCoroTask>
#include <QString>
#include <functional>

struct MenuEntry {
    QString key;  // the label's localisation key
    std::function<QCoro::Task<>()> action;
};
