/*
 * Opens dialogs, pickers and toasts over a shown host, grabs each in left-to-right and
 * right-to-left layout, checks that something was drawn and saves the pictures under kit/dialogs.
 * A dialog call returns its task while the dialog is still open; capture then finds the dialog by
 * object name, grabs it and rejects it. Only after that is the task run, since before it there
 * would be no answer to wait for. Toasts have no task and are grabbed straight from the host.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLayout>
#include <QSet>

#include "core/l10n/l10n.h"
#include "support/async.h"
#include "support/pictures.h"
#include "ui/fields/pickers.h"
#include "ui/nav/dialogs.h"
#include "ui/parts/toast_bar.h"
#include "ui/shown_dialogs.h"

namespace {

QDialog* shown(const QString& key) {
    return ui_test::shownDialog(key);
}

const QString kDialogPictures = QStringLiteral("kit/dialogs");

// Samples every second pixel both ways, about a quarter of the picture. A flat picture gives 1 and
// a null image 0, so the callers' demand for more than 2 rules out both.
int colours(const QImage& img) {
    QSet<QRgb> seen;
    for (int y = 0; y < img.height(); y += 2)
        for (int x = 0; x < img.width(); x += 2) seen.insert(img.pixel(x, y));
    return seen.size();
}

// Grabs the dialog in both directions, saves the pictures, then dismisses it.
void capture(const QString& key) {
    QDialog* dlg = shown(key);
    // A failed ASSERT leaves capture alone; the calling test goes on to run its task.
    ASSERT_NE(dlg, nullptr) << key.toStdString();
    for (Qt::LayoutDirection d : {Qt::LeftToRight, Qt::RightToLeft}) {
        dlg->setLayoutDirection(d);
        // Applies the new direction at once, so that the grab does not show the positions of the
        // pass before.
        dlg->layout()->activate();
        QApplication::processEvents();
        const QImage img = dlg->grab().toImage();
        EXPECT_GT(colours(img), 2) << key.toStdString();
        EXPECT_FALSE(pictures::save(img, kDialogPictures, key, pictures::variantOf(d)).isEmpty());
    }
    // Completes the caller's task as a dismissal, and comes last because it closes the dialog.
    dlg->reject();
}

}  // namespace

TEST(DialogPictures, EveryDialogRendersInBothDirections) {
    QWidget host;
    host.resize(800, 600);
    host.show();
    auto a = dialogs::alert(&host, QStringLiteral("تنبيه Notice"), QStringLiteral("The visit was saved."));
    capture(QStringLiteral("alert"));
    testing_support::run(std::move(a));

    // Confirm shows its points only in quick mode. The mode is global, so it is switched off again
    // before the next dialog.
    L::setQuick(true);
    dialogs::ConfirmOptions co;
    co.points = {{0xE88E, QStringLiteral("Removes the visit")}, {0xE8B5, QStringLiteral("Cannot be undone")}};
    auto c = dialogs::confirm(&host, QStringLiteral("Delete?"),
                              QStringLiteral("حذف الزيارة؟ Delete the visit?"), co);
    capture(QStringLiteral("confirm"));
    testing_support::run(std::move(c));
    L::setQuick(false);

    dialogs::PromptOptions po;
    po.placeholder = QStringLiteral("Name");
    auto p = dialogs::prompt(&host, QStringLiteral("Rename"), QStringLiteral("A new name"), po);
    capture(QStringLiteral("prompt"));
    testing_support::run(std::move(p));

    dialogs::SheetOptions so;
    so.destructive = QStringLiteral("Delete");
    so.selected = 1;
    auto s = dialogs::actionSheet(&host, QStringLiteral("Choose"), {"الأول First", "Second", "Third"}, so);
    capture(QStringLiteral("actionSheet"));
    testing_support::run(std::move(s));

    auto date = pickers::pickDate(&host, QDate(2024, 3, 5));
    capture(QStringLiteral("datePicker"));
    // A dismissed picker answers with nothing, not with the date it was opened on.
    EXPECT_EQ(testing_support::run(std::move(date)), std::nullopt);
    auto time = pickers::pickTime(&host, QTime(9, 5));
    capture(QStringLiteral("timePicker"));
    EXPECT_EQ(testing_support::run(std::move(time)), std::nullopt);

    for (Qt::LayoutDirection d : {Qt::LeftToRight, Qt::RightToLeft}) {
        host.setLayoutDirection(d);
        dialogs::toast(&host, QStringLiteral("تم الحفظ Saved"));
        auto* bar = host.findChild<ToastBar*>(QStringLiteral("toast"));
        ASSERT_NE(bar, nullptr);
        const QImage img = bar->grab().toImage();
        EXPECT_GT(colours(img), 2);
        EXPECT_FALSE(
            pictures::save(img, kDialogPictures, QStringLiteral("toast"), pictures::variantOf(d)).isEmpty());
        // Carries out deletions still pending, as no event loop runs here to do so before the next
        // pass looks for a toast by name.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    std::printf("dialogs rendered to %s\n", qPrintable(pictures::folder(kDialogPictures)));
}
