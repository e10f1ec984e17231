#pragma once
// What the painted row list tests share: the check against the column of row widgets a list stands
// for (as high at every width, each row where the column puts its widget), and laying a list out.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLayout>
#include <QWidget>

namespace row_list_heights {

// Laid out at the width, in the direction; off screen, no window takes focus, so nothing paints
// the keyboard's row.
inline void place(QWidget* w, int width, Qt::LayoutDirection dir, bool onScreen = false) {
    w->setLayoutDirection(dir);
    w->setAttribute(Qt::WA_DontShowOnScreen, !onScreen);
    w->resize(width, w->heightForWidth(width));
    w->show();
    if (w->layout()) w->layout()->activate();
    QApplication::processEvents();
}

struct Heights {
    int widest = 0;     // at 900 wide
    int narrowest = 0;  // at 120 wide
};

// `list` has `rows` rows; `column` lays out one widget per row in the same order.
template <class List>
Heights expectAsTheColumn(List& list, QWidget& column, int rows) {
    Heights out;
    for (int width : {900, 420, 240, 120}) {
        SCOPED_TRACE(width);
        const int h = list.heightForWidth(width);
        EXPECT_EQ(h, column.layout()->heightForWidth(width));
        list.resize(width, h);
        column.layout()->setGeometry(QRect(0, 0, width, h));
        for (int i = 0; i < rows; ++i)
            EXPECT_EQ(list.rowRect(i), column.layout()->itemAt(i)->widget()->geometry()) << i;
        if (width == 900) out.widest = h;
        out.narrowest = h;
    }
    // Every width in between, so that each text is met just wider and just narrower than its line.
    for (int width = 120; width <= 900; ++width)
        EXPECT_EQ(list.heightForWidth(width), column.layout()->heightForWidth(width)) << width;
    return out;
}

}  // namespace row_list_heights
