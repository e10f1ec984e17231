#pragma once
// A user's tap at the middle of a widget, with the events it causes handled at once.
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QTest>
#include <QWidget>

inline void tap(QWidget* w) {
    ASSERT_TRUE(w);
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    QCoreApplication::processEvents();
}
