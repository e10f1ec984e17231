// The engine's work on text: page sizes from PDFs, the prepared document, the print fonts, the queue.
#include <gtest/gtest.h>

#include <QCoro/QCoroTimer>
#include <QTimer>
#include <stdexcept>

#include "print/engine/print_engine.h"
#include "print/engine/print_errors.h"
#include "print/engine/print_font.h"
#include "print/engine/serial_queue.h"
#include "support/async.h"

namespace {

// When widthMm is negative the row expects an exception, and heightMm is then not read.
struct MediaBoxCase {
    const char* pdf;
    double widthMm;  // < 0: "no MediaBox"
    double heightMm;
};

TEST(SheetFromPdf, TakesTheFirstMediaBoxAtTheOrigin) {
    // Sizes in the PDF are points, 72 to the inch, so 420 pt is 420 / 72 * 25.4 = 148.17 mm and
    // 595.28 pt is 210 mm. The fourth row starts its first box at 10 10, so that one is passed
    // over and the second is measured; the fifth has two boxes at the origin and the earlier wins.
    // A negative side, a missing number or another box name counts as no box at all.
    const MediaBoxCase cases[] = {
        {"%PDF /MediaBox [0 0 420 595.28]", 148.17, 210.0},
        {"/MediaBox[0 0 595.28 841.89]", 210.0, 297.0},
        {"/MediaBox\n[ 0\t0 164.41 113.39 ]", 58.0, 40.0},
        {"/MediaBox [10 10 420 595] /MediaBox [0 0 595.28 841.89]", 210.0, 297.0},
        {"/MediaBox [0 0 420 595] /MediaBox [0 0 100 100]", 148.17, 209.9},
        {"/MediaBox [0 0 -420 595]", -1, 0},
        {"/MediaBox [0 0 420]", -1, 0},
        {"/CropBox [0 0 420 595]", -1, 0},
        {"", -1, 0},
    };
    for (const MediaBoxCase& c : cases) {
        if (c.widthMm < 0) {
            try {
                PrintEngine::sheetFromPdf(c.pdf);
                // Reached only when nothing was thrown; without it a wrongly accepted document
                // would pass unnoticed.
                ADD_FAILURE() << "measured " << c.pdf;
            } catch (const PrintStateError& e) {
                EXPECT_STREQ(e.what(), "Bad state: no MediaBox") << c.pdf;
            }
            continue;
        }
        const Sheet s = PrintEngine::sheetFromPdf(c.pdf);
        // The table holds values rounded to two decimals (420 pt is really 148.1667 mm), so an
        // exact comparison would fail.
        EXPECT_NEAR(s.widthMm, c.widthMm, 0.05) << c.pdf;
        EXPECT_NEAR(s.heightMm, c.heightMm, 0.05) << c.pdf;
    }
}

TEST(SheetText, OneDecimalEachSide) {
    EXPECT_EQ((Sheet{148, 210}).text(), "148.0x210.0mm");
    EXPECT_EQ((Sheet{57.96, 82.36}).text(), "58.0x82.4mm");
    // The roll limit is inclusive: 82.0 mm wide still counts as a roll, 82.01 mm does not.
    EXPECT_TRUE((Sheet{82.0, 10}).isRoll());
    EXPECT_FALSE((Sheet{82.01, 10}).isRoll());
}

TEST(PrintEnginePrepare, TheStyleGoesInFrontOfTheFirstHeadEnd) {
    const QString out =
        PrintEngine::prepare(QStringLiteral("<html><HEAD><title>t</title></Head><body></body></html>"));
    const qsizetype style = out.indexOf(QStringLiteral("<style>@media print{body{zoom:1!important}}"));
    // Stops the test here, since the position is used as an offset below and -1 would make that
    // sum meaningless.
    ASSERT_GE(style, 0);
    // The inner search counts from the start of the style, so that start is added back, and 8 is
    // the length of the closing style tag. The sum must land exactly on the head end, whose
    // mixed-case spelling is kept.
    EXPECT_EQ(out.indexOf(QStringLiteral("</Head>")),
              style + out.mid(style).indexOf(QStringLiteral("</style>")) + 8);
    EXPECT_TRUE(out.contains(QStringLiteral("img.el[src=\"\"]{visibility:hidden}")));
    // Without a head end the document stays as it is.
    EXPECT_EQ(PrintEngine::prepare(QStringLiteral("<p>x</p>")), "<p>x</p>");
}

TEST(PrintFontRules, TheDefaultChoiceHasOnlyLatinFacesAndNoLineHeight) {
    const PrintFontChoice plain{
        {"plex/A-Regular.ttf", "plex/A-SemiBold.ttf", "plex/A-Bold.ttf"}, {}, false, false};
    const QString faces = PrintFont::faces(plain);
    EXPECT_EQ(faces.count(QStringLiteral("@font-face")), 3);
    EXPECT_TRUE(faces.startsWith(
        QStringLiteral("@font-face{font-family:'NUV Latin';src:url('/fonts/plex/A-Regular.ttf') "
                       "format('truetype');font-weight:400;"
                       "font-style:normal}")));
    EXPECT_TRUE(faces.contains(QStringLiteral("A-Bold.ttf') format('truetype');font-weight:700")));
    // With no Arabic files and both flags off, installed system fonts follow the Latin family to
    // cover Arabic text.
    EXPECT_EQ(PrintFont::stack(plain), "'NUV Latin','Segoe UI',Tahoma,'Noto Sans Arabic',sans-serif");
    PrintFont::setCurrent(plain);
    const QString doc = PrintFont::apply(QStringLiteral("<head></HEAD>"));
    EXPECT_TRUE(doc.startsWith(QStringLiteral("<head><style id=\"nuv-font\">@font-face")));
    EXPECT_TRUE(
        doc.endsWith(QStringLiteral("body,.page{font-family:'NUV Latin','Segoe UI',Tahoma,'Noto Sans "
                                    "Arabic',sans-serif}</style></HEAD>")));
    // The current choice outlives the test, so it is set back to an empty one. The checks above
    // are all EXPECT, which lets a failing test still get here.
    PrintFont::setCurrent({});
}

TEST(PrintFontRules, APairedChoiceHasSixFacesAndLooseLines) {
    const PrintFontChoice paired{
        {"s/L-R.ttf", "s/L-S.ttf", "s/L-B.ttf"}, {"a/A-R.ttf", "a/A-S.ttf", "a/A-B.ttf"}, true, true};
    // Three weights for each of two families make six rules, and the Arabic name must occur in
    // exactly three of them.
    EXPECT_EQ(PrintFont::faces(paired).count(QStringLiteral("@font-face")), 6);
    EXPECT_EQ(PrintFont::faces(paired).count(QStringLiteral("'NUV Arabic'")), 3);
    // The second argument replaces the closing sans-serif, and the system fonts of the plain stack
    // are gone once an Arabic family is supplied.
    EXPECT_EQ(PrintFont::stack(paired, QStringLiteral("serif")), "'NUV Latin','NUV Arabic',serif");
    PrintFont::setCurrent(paired);
    // With no head end to insert before, the style goes in front of the whole document, unlike
    // prepare, which leaves such text alone.
    const QString doc = PrintFont::apply(QStringLiteral("<p>no head</p>"));
    EXPECT_TRUE(doc.startsWith(QStringLiteral("<style id=\"nuv-font\">")));
    EXPECT_TRUE(doc.contains(QStringLiteral(";line-height:1.5}</style><p>no head</p>")));
    // Fewer files give fewer rules.
    EXPECT_EQ(PrintFont::faces({{"s/one.ttf"}, {}, false, false}).count(QStringLiteral("@font-face")), 1);
    PrintFont::setCurrent({});
}

// Records id on entry and -id after the wait, so overlapping jobs show up as interleaved numbers.
// The order pointer is copied into the coroutine, so the vector must outlive the task.
QCoro::Task<int> queueStep(std::vector<int>* order, int id, int waitMs, bool fail) {
    order->push_back(id);
    QTimer pause;
    pause.setSingleShot(true);
    pause.start(waitMs);
    // The timer and the awaited object are locals, which keeps them alive in the coroutine frame
    // while it is suspended.
    auto waiting = qCoro(pause).waitForTimeout();
    co_await waiting;
    order->push_back(-id);
    // Thrown only after -id is recorded, so a failing job leaves the same trace as a successful
    // one.
    if (fail) throw std::runtime_error("job failed");
    co_return id;
}

TEST(SerialQueue, JobsRunOneAfterTheOtherAndAFailureDoesNotStopTheNext) {
    SerialQueue queue;
    std::vector<int> order;
    // The first job waits longest, 30 ms against 1 ms, so jobs run side by side would record 2 and
    // 3 before -1.
    auto one = queue.run<int>([&] { return queueStep(&order, 1, 30, false); });
    auto two = queue.run<int>([&] { return queueStep(&order, 2, 1, true); });
    auto three = queue.run<int>([&] { return queueStep(&order, 3, 1, false); });
    // Depth counts every job not yet finished, whether running or waiting.
    EXPECT_EQ(queue.depth(), 3);
    EXPECT_EQ(testing_support::run(std::move(one)), 1);
    // The exception surfaces from the failing job's own task; the third still returns its value.
    EXPECT_THROW(testing_support::run(std::move(two)), std::runtime_error);
    EXPECT_EQ(testing_support::run(std::move(three)), 3);
    // Each job ended before the next began, in the order asked for.
    EXPECT_EQ(order, (std::vector<int>{1, -1, 2, -2, 3, -3}));
    EXPECT_EQ(queue.depth(), 0);
}

}  // namespace
