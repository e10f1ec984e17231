#pragma once
// Pictures of whole pages for a person to look at, kept as pictures/pages/<name>-<lang>.png, and the
// language switch that goes with each picture.
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QLayout>
#include <QString>
#include <QWidget>

#include "core/l10n/l10n.h"
#include "support/async.h"
#include "support/pictures.h"

namespace page_shots {

// Sets the language and the direction it reads in, as the application root does.
inline void useLanguage(const QString& lang) {
    testing_support::run(L::setLang(lang));
    QGuiApplication::setLayoutDirection(L::isRtl() ? Qt::RightToLeft : Qt::LeftToRight);
}

// The language and the direction found when it is made, given back when it goes: a suite that
// switches languages leaves the next one what it found (the process starts in Arabic read left to
// right, which no language switch reproduces).
class LanguageKept {
  public:
    LanguageKept() : lang_(L::lang()), direction_(QGuiApplication::layoutDirection()) {}
    ~LanguageKept() {
        testing_support::run(L::setLang(lang_));
        QGuiApplication::setLayoutDirection(direction_);
    }
    LanguageKept(const LanguageKept&) = delete;
    LanguageKept& operator=(const LanguageKept&) = delete;

  private:
    QString lang_;
    Qt::LayoutDirection direction_;
};

// Saves what the widget shows now as "<name>-<lang>.png".
inline void save(QWidget* w, const QString& name) {
    if (w->layout()) w->layout()->activate();
    QCoreApplication::processEvents();
    EXPECT_FALSE(pictures::save(w->grab().toImage(), QStringLiteral("pages"), name, L::lang()).isEmpty())
        << name.toStdString();
}

}  // namespace page_shots
