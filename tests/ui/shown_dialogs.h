#pragma once
// The application's top-level dialogs as a test finds them (by object name, while visible), and the
// system file dialog answered as a user would.
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QString>
#include <QWidget>

#include "support/async.h"

namespace ui_test {

// The visible top-level dialog named `key` once it shows within `limitMs`; null when none does.
inline QDialog* shownDialog(const QString& key, int limitMs = 5000) {
    QDialog* found = nullptr;
    testing_support::waitUntil(
        [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == key && w->isVisible()) found = qobject_cast<QDialog*>(w);
            return found != nullptr;
        },
        limitMs);
    return found;
}

// Whether a top-level widget named `key` is visible now, without waiting for one.
inline bool shownNow(const QString& key) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == key && w->isVisible()) return true;
    return false;
}

// Waits for the system file dialog, types `path` into its name line as a user may do (its list may
// still be loading) and accepts it; false when no file dialog showed within `limitMs`.
inline bool chooseFile(const QString& path, int limitMs = 5000) {
    QFileDialog* chooser = nullptr;
    testing_support::waitUntil(
        [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) chooser = d;
            return chooser != nullptr;
        },
        limitMs);
    if (!chooser) return false;
    auto* name = chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!name) return false;
    name->setText(path);
    static_cast<QDialog*>(chooser)->accept();
    return true;
}

}  // namespace ui_test
