#pragma once
// Time-ordered charts put the newest value at the left when the widget reads right to left.
#include <QWidget>

inline bool newestLeft(const QWidget* w) {
    return w->layoutDirection() == Qt::RightToLeft;
}
