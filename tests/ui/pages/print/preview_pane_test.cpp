// The print screen's preview area while its picture is made: a small bar in the middle that runs only
// while no picture shows.
#include "ui/pages/print/preview_pane.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include "nuv_ui/controls/busy_bar.h"
#include "nuv_ui/theme/c.h"
#include "support/pictures.h"

namespace {

// Encodes a white 300 by 420 page as PNG in memory: the buffer writes straight into `png`, which
// is returned with 300, the same number as the picture's width.
PreviewShot ppShot() {
    QImage page(300, 420, QImage::Format_RGB32);
    page.fill(Qt::white);
    QByteArray png;
    QBuffer into(&png);
    into.open(QIODevice::WriteOnly);
    page.save(&into, "PNG");
    return {png, 300};
}

}  // namespace

TEST(PreviewPaneWaiting, ABarRunsInTheMiddleUntilThePictureShows) {
    for (Qt::LayoutDirection dir : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(dir == Qt::LeftToRight ? "ltr" : "rtl");
        PreviewPane pane([](double) {});
        pane.setLayoutDirection(dir);
        pane.resize(600, 400);
        pane.show();
        auto* bar = pane.findChild<BusyBar*>(QStringLiteral("printSpinner"));
        ASSERT_TRUE(bar);
        EXPECT_TRUE(bar->isVisible());
        EXPECT_TRUE(bar->_moving());
        EXPECT_EQ(bar->size(), QSize(120, 6));
        // Both centres are rounded down in whole pixels: the pane's is (299, 199), and a 120 by 6
        // bar meets it with its corner at (240, 197), since its own centre is (59, 2).
        EXPECT_EQ(bar->mapTo(&pane, bar->rect().center()), QRect(0, 0, 600, 400).center());
        const QImage shown = pane.grab().toImage();
        // The segment's middle is mapped from the bar to the pane, because the picture is of the
        // whole pane.
        EXPECT_EQ(shown.pixel(bar->mapTo(&pane, bar->_segment().center())), C::accent().rgba());
        pictures::save(shown, QStringLiteral("pages"), QStringLiteral("print-preview-loading"),
                       pictures::variantOf(dir));

        pane.setShot(ppShot());
        EXPECT_FALSE(bar->isVisible());
        EXPECT_FALSE(bar->_moving()) << "no timer runs behind the picture";
        EXPECT_GT(pane.pictureWidth(), 0);

        // Taking the picture away must start the same bar again, not just show it.
        pane.setShot(std::nullopt);
        EXPECT_TRUE(bar->isVisible());
        EXPECT_TRUE(bar->_moving()) << "a new document waits again";
    }
}
