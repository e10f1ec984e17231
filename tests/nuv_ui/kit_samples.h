#pragma once
// One sample of every kit part, for the rendering checks and the gallery.
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>

struct KitSample {
    QString name;
    std::function<QWidget*()> make;
    int width;  // the width to lay it out at
};

const QList<KitSample>& kitSamples();

// Lays the widget out at the width in the direction and returns its picture.
QImage renderSample(QWidget* w, int width, Qt::LayoutDirection dir);
// How many distinct colours the picture holds (a blank picture has one).
int colourCount(const QImage& image);
