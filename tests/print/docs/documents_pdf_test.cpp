// Every built-in document through the print engine into a PDF and a picture of its first page, left in
// the build folder ("print-out/doc-*.png") to be looked at: page size, direction, the chosen font.
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>

#include "host/print_view_fixture.h"
#include "print/designs/med_print.h"
#include "print/docs/doc_samples.h"
#include "print/engine/print_engine.h"
#include "print/engine/print_font.h"
#include "print_channel.h"

namespace print_docs_test {
namespace {

// The application's default face, IBM Plex Sans Arabic, which also carries the Latin letters.
PrintFontChoice documentsFont() {
    const QString base = QStringLiteral("plex-sans-arabic/IBMPlexSansArabic-");
    return {{base + QStringLiteral("Regular.ttf"), base + QStringLiteral("SemiBold.ttf"),
             base + QStringLiteral("Bold.ttf")},
            {},
            false,
            false};
}

QString documentsTool(const char* name) {
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

QString documentsRun(const QString& tool, const QStringList& args) {
    QProcess p;
    p.start(tool, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The sample documents carry a stand-in for their QR pictures; the pictures here carry real codes.
QString withRealQr(QString html) {
    return html.replace(QStringLiteral("UVJQTkc="),
                        QString::fromLatin1(MedPrint::qrPng(QStringLiteral("TM-4821907733"), 8)->toBase64()));
}

class DocumentPictures : public DocTest, public ::testing::WithParamInterface<GoldenCase> {
  protected:
    void SetUp() override {
        DocTest::SetUp();
        PrintFont::setCurrent(documentsFont());
        engine = std::make_unique<PrintEngine>(&print_fixture::channel());
    }
    void TearDown() override {
        PrintFont::setCurrent({});
        DocTest::TearDown();
    }
    std::unique_ptr<PrintEngine> engine;
};

TEST_P(DocumentPictures, PrintToAPdfInTheChosenFont) {
    const GoldenCase& c = GetParam();
    useLang(c.lang);
    useClinic(c.head);
    const QString html = PrintFont::apply(withRealQr(c.make()));
    const QByteArray pdf = testing_support::run(engine->pdf(html));
    ASSERT_TRUE(pdf.startsWith("%PDF")) << c.name;
    const QString name = QStringLiteral("doc-") + QString::fromLatin1(c.name);
    const QString file = print_fixture::outPath(name + QStringLiteral(".pdf"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(pdf);
    out.close();
    const QString toPng = documentsTool("pdftoppm"), fonts = documentsTool("pdffonts");
    if (toPng.isEmpty() || fonts.isEmpty()) GTEST_SKIP() << "poppler-utils is not installed";
    documentsRun(toPng, {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"),
                         QStringLiteral("-singlefile"), file, print_fixture::outPath(name)});
    const QImage page(print_fixture::outPath(name + QStringLiteral(".png")));
    ASSERT_FALSE(page.isNull()) << c.name;
    int dark = 0;
    for (int y = 0; y < page.height(); y += 2)
        for (int x = 0; x < page.width(); x += 2) dark += qGray(page.pixel(x, y)) < 128;
    EXPECT_GT(dark, 100) << c.name << ": the page carries text";
    const QString embedded = documentsRun(fonts, {file});
    EXPECT_TRUE(embedded.contains(QStringLiteral("IBMPlexSansArabic"))) << c.name << "\n"
                                                                        << embedded.toStdString();
}

INSTANTIATE_TEST_SUITE_P(All, DocumentPictures, ::testing::ValuesIn(documentCases()), [](const auto& info) {
    std::string name = info.param.name;
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
});

}  // namespace
}  // namespace print_docs_test
