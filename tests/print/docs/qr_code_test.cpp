// The QR codes of prescriptions, invoices and patient cards, read back from their pictures.
#include "print/designs/med_print.h"
#include "print/docs/doc_fixture.h"
#include "print/docs/print_jobs.h"
#include "print/docs/qr_reader.h"

namespace print_docs_test {
namespace {

TEST(QrCodes, ReadBackToTheirTextAtLevelMWithAQuietZone) {
    struct Case {
        const char* text;
        int module;
        int modules;
    };
    // Each case gives the text, the pixels per module and the expected modules per side. A side
    // has 17 + 4 × version modules, so 21 is version 1 and 37 is version 5.
    const Case cases[] = {
        {"TM-4821907733", 8, 21},
        {"TMRX-K7Q2M9", 6, 21},
        {"https://nuv.example/x1", 6, 25},  // 22 bytes need version 2
        {"AQpBbCBOb29yIENvLgIPMzAwMDEyMzQ1NjAwMDAzAxQyMDI0LTA1LTA2VDEwOjA1OjAwWgQGMjMwLjAw", 5,
         37},  // version 5: two blocks
    };
    for (const Case& c : cases) {
        const std::optional<QByteArray> png = MedPrint::qrPng(QString::fromLatin1(c.text), c.module);
        ASSERT_TRUE(png.has_value()) << c.text;
        const auto reading = qr_reader::read(*png, c.module);
        ASSERT_TRUE(reading.has_value()) << c.text << ": the picture is no readable level-M code";
        EXPECT_EQ(reading->text, QString::fromLatin1(c.text));
        EXPECT_EQ(reading->modules, c.modules) << c.text << ": the smallest version that holds it";
        QImage image;
        ASSERT_TRUE(image.loadFromData(*png, "PNG"));
        // The 8 added modules are the quiet zone, four on each side.
        EXPECT_EQ(image.width(), c.module * (c.modules + 8)) << c.text;
        EXPECT_TRUE(image.isGrayscale()) << c.text;
    }
}

TEST(QrCodes, ANeedOfTwentyFiveModulesAtSixPixelsIsA198PixelSquare) {
    QImage image;
    // No module size is passed, so this pins the default of 6: (25 + 8) × 6 = 198.
    ASSERT_TRUE(image.loadFromData(*MedPrint::qrPng(QStringLiteral("https://nuv.example/x1")), "PNG"));
    EXPECT_EQ(image.size(), QSize(198, 198));
}

TEST(QrCodes, AnEmptyTextHasNoCode) {
    EXPECT_FALSE(MedPrint::qrPng(QString()).has_value());
    EXPECT_EQ(MedPrint::qrDataUrl(QString()), QString());
    const QString url = MedPrint::qrDataUrl(QStringLiteral("TMRX-1"));
    ASSERT_TRUE(url.startsWith(QStringLiteral("data:image/png;base64,")));
    // The prefix checked above is 22 characters long, so the base64 data starts at index 22. The
    // reader gets 6, the default module size.
    const auto reading = qr_reader::read(QByteArray::fromBase64(url.mid(22).toLatin1()), 6);
    ASSERT_TRUE(reading.has_value());
    EXPECT_EQ(reading->text, QStringLiteral("TMRX-1"));
}

using CardJob = DocTest;

TEST_F(CardJob, TheCardsQrCodeCarriesTmAndTheUnbrokenNumberWhileTheCardShowsItsDisplayForm) {
    // The number without dashes goes into the code, while the printed card groups it in fives.
    const PrintSource source =
        print_jobs::card(samplePatient(), QStringLiteral("4821907733"), QStringLiteral("1234-5678"));
    EXPECT_TRUE(source.error.isEmpty());
    EXPECT_TRUE(source.builtIn.contains(QStringLiteral(">TM-48219-07733<")));
    EXPECT_TRUE(source.builtIn.contains(QStringLiteral(">1234-5678<")));
    // The marker ends right where the base64 data begins, and the data runs to the next quote.
    const QString marker = QStringLiteral("class=\"qr\" alt=\"QR\" src=\"data:image/png;base64,");
    const qsizetype at = source.builtIn.indexOf(marker);
    // Stops here when the picture is missing, because -1 would make the offsets below cut out
    // unrelated text.
    ASSERT_GE(at, 0);
    const qsizetype from = at + marker.size();
    const QByteArray png =
        QByteArray::fromBase64(source.builtIn.mid(from, source.builtIn.indexOf('"', from) - from).toLatin1());
    const auto reading = qr_reader::read(png, 8);
    ASSERT_TRUE(reading.has_value()) << "drawn at 8 pixels per module";
    EXPECT_EQ(reading->text, QStringLiteral("TM-4821907733"));
}

}  // namespace
}  // namespace print_docs_test
