#pragma once
// Pictures of whole pages for a person to look at, kept in the build folder under "pages-png",
// and the language switch that goes with each picture.
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLayout>
#include <QWidget>

#include "core/l10n/l10n.h"
#include "support/async.h"

namespace page_shots {

// Sets the language and the direction it reads in, as the application root does.
inline void useLanguage(const QString& lang) {
    testing_support::run(L::setLang(lang));
    QGuiApplication::setLayoutDirection(L::isRtl() ? Qt::RightToLeft : Qt::LeftToRight);
}

inline QString folder() {
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/pages-png");
    QDir().mkpath(dir);
    return dir;
}

// Saves what the widget shows now as "<name>-<lang>.png".
inline void save(QWidget* w, const QString& name) {
    if (w->layout()) w->layout()->activate();
    QCoreApplication::processEvents();
    const QString file = folder() + u'/' + name + u'-' + L::lang() + QStringLiteral(".png");
    EXPECT_TRUE(w->grab().toImage().save(file)) << file.toStdString();
}

}  // namespace page_shots
