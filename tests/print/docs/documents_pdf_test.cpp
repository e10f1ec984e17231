// Every built-in document through the print engine into a PDF and a picture of its first page, left in
// the build folder ("print-out/doc-*.png") to be looked at: page size, direction, the chosen font.
#include <QFile>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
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
    // The test recognises this face by "IBMPlexSansArabic" in the list of embedded fonts, so
    // another default face needs a change there too.
    const QString base = QStringLiteral("plex-sans-arabic/IBMPlexSansArabic-");
    return {{base + QStringLiteral("Regular.ttf"), base + QStringLiteral("SemiBold.ttf"),
             base + QStringLiteral("Bold.ttf")},
            {},
            false,
            false};
}

// Searches the PATH and returns an empty string when the tool is not installed, which the tests
// use to skip.
QString documentsTool(const char* name) {
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

// Gives back standard output alone. A tool that fails or does not start shows up as empty output
// or a missing file, so callers have to check what they got.
QString documentsRun(const QString& tool, const QStringList& args) {
    QProcess p;
    p.start(tool, args);
    // Waits at most 60 seconds. A tool still running then is killed when p goes out of scope.
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The sample documents carry a stand-in for their QR pictures; the pictures here carry real codes.
QString withRealQr(QString html) {
    // Replaces every occurrence, and HTML without a QR picture comes back unchanged. The result of
    // qrPng is dereferenced, so the text must be one that it can encode.
    return html.replace(QStringLiteral("UVJQTkc="),
                        QString::fromLatin1(MedPrint::qrPng(QStringLiteral("TM-4821907733"), 8)->toBase64()));
}

// Adds the chosen font and a print engine to the document fixture. The font is a global setting,
// so it is put back to the default after each test, or later tests in the same program would print
// with it.
class DocumentPictures : public DocTest, public ::testing::WithParamInterface<GoldenCase> {
  protected:
    void SetUp() override {
        DocTest::SetUp();
        PrintFont::setCurrent(documentsFont());
        // The engine gets a pointer to the fixture's channel, so the channel has to outlive it.
        engine = std::make_unique<PrintEngine>(&print_fixture::channel());
    }
    void TearDown() override {
        PrintFont::setCurrent({});
        DocTest::TearDown();
    }
    std::unique_ptr<PrintEngine> engine;
};

// The PDF is checked and saved before the tools are looked for, so a machine without them still
// leaves the file to look at and only skips the picture and font checks.
TEST_P(DocumentPictures, PrintToAPdfInTheChosenFont) {
    const GoldenCase& c = GetParam();
    useLang(c.lang);
    useClinic(c.head);
    // The row is rendered under the language and clinic just set, then the QR picture goes in, and
    // the font is applied to the complete page.
    const QString html = PrintFont::apply(withRealQr(c.make()));
    const QByteArray pdf = testing_support::run(engine->pdf(html));
    ASSERT_TRUE(pdf.startsWith("%PDF")) << c.name;
    const QString name = QStringLiteral("doc-") + QString::fromLatin1(c.name);
    const QString file = print_fixture::outPath(name + QStringLiteral(".pdf"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(pdf);
    // Closing flushes the file; the tools below open it by path and could otherwise read a cut-off
    // PDF.
    out.close();
    const QString toPng = documentsTool("pdftoppm"), fonts = documentsTool("pdffonts");
    if (toPng.isEmpty() || fonts.isEmpty()) GTEST_SKIP() << "poppler-utils is not installed";
    // At 72 dots per inch a pixel is one point, so an A4 page becomes about 595 by 842 pixels.
    // With -singlefile only the first page is written and no page number is added; the tool
    // appends ".png" itself, which is why the name goes in without it.
    documentsRun(toPng, {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"),
                         QStringLiteral("-singlefile"), file, print_fixture::outPath(name)});
    const QImage page(print_fixture::outPath(name + QStringLiteral(".png")));
    ASSERT_FALSE(page.isNull()) << c.name;
    // Looks at every second pixel both ways, a quarter of the page: some 125,000 samples on A4.
    // More than 100 darker than mid-grey rule out a blank page.
    int dark = 0;
    for (int y = 0; y < page.height(); y += 2)
        for (int x = 0; x < page.width(); x += 2) dark += qGray(page.pixel(x, y)) < 128;
    EXPECT_GT(dark, 100) << c.name << ": the page carries text";
    // An embedded subset is listed with a tag before the font's name, so the name is searched for
    // and not compared whole.
    const QString embedded = documentsRun(fonts, {file});
    EXPECT_TRUE(embedded.contains(QStringLiteral("IBMPlexSansArabic"))) << c.name << "\n"
                                                                        << embedded.toStdString();
}

// To run one document, filter by the underscore form: rx_plain_ar is the test that writes
// doc-rx-plain-ar.pdf.
INSTANTIATE_TEST_SUITE_P(All, DocumentPictures, ::testing::ValuesIn(documentCases()), [](const auto& info) {
    std::string name = info.param.name;
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
});

// The words of a PDF's first page as the print view placed them: each line (by its top) from left to
// right, read from the text layer.
QList<QStringList> documentsLines(const QString& pdfFile) {
    const QString boxes =
        documentsRun(documentsTool("pdftotext"),
                     {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"),
                      QStringLiteral("-l"), QStringLiteral("1"), pdfFile, QStringLiteral("-")});
    // Captures the left edge, the top and the text of a word. The lone "-" argument above sends
    // the boxes to standard output, where documentsRun picks them up.
    static const QRegularExpression word(
        QStringLiteral(R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)"[^>]*>([^<]*)</word>)re"));
    QMap<int, QList<std::pair<double, QString>>> byTop;
    for (auto m = word.globalMatch(boxes); m.hasNext();) {
        const auto w = m.next();
        // Tops are grouped in quarter points: 100.05 and 100.10 both give 400 and share a line,
        // while 100.20 gives 401 and starts another. The map keeps its keys sorted, so the lines
        // come out from top to bottom.
        byTop[qRound(w.captured(2).toDouble() * 4)].append({w.captured(1).toDouble(), w.captured(3)});
    }
    QList<QStringList> lines;
    for (auto& words : byTop) {
        // The tool's own word order need not follow the page in Arabic text, so the left edges
        // decide.
        std::sort(words.begin(), words.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        QStringList line;
        for (const auto& w : words)
            line << QString(w.second).replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        lines << line;
    }
    return lines;
}

// Whether the words stand side by side in this order, from left to right, on one of the lines.
bool documentsReadInOrder(const QList<QStringList>& lines, const QStringList& figure) {
    // The words must be neighbours on a single line: a line of three words is tried at positions 0
    // and 1 for a figure of two. A line shorter than the figure is passed over.
    for (const QStringList& line : lines)
        for (qsizetype i = 0; i + figure.size() <= line.size(); ++i)
            if (line.mid(i, figure.size()) == figure) return true;
    return false;
}

// Reuses the font and engine set-up for plain TEST_F tests. These have no parameter, so GetParam
// must not be called in them.
class DocumentFigures : public DocumentPictures {};

TEST_F(DocumentFigures, ArabicPrescriptionsAndInvoicesPrintEachFigureLeftToRightAsEntered) {
    if (documentsTool("pdftotext").isEmpty()) GTEST_SKIP() << "poppler-utils is not installed";
    struct Case {
        const char* doc;
        QList<QStringList> figures;  // each read left to right, word by word
    };
    const Case cases[] = {
        {"rx-plain-ar",
         {{"24.5", "kg"},
          {"Amoxicillin", "250", "mg/5", "ml", "susp."},
          // the duration's word prints in the document's language
          {"5", "ml", "—", "3×", "daily", "—", "7"}}},
        {"invoice-plain-ar",
         {{"2024-05-06", "09:40"}, {"45,000.00", "SYP"}, {"20,000.00", "SYP"}, {"25,000.00", "SYP"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.doc);
        // Looks the row up by name, so renaming it in the table makes the assertion below fail
        // instead of leaving the document out.
        const auto found = std::find_if(documentCases().begin(), documentCases().end(),
                                        [&](const GoldenCase& g) { return QLatin1String(g.name) == c.doc; });
        ASSERT_NE(found, documentCases().end());
        useLang(found->lang);
        useClinic(found->head);
        const QByteArray pdf = testing_support::run(engine->pdf(PrintFont::apply(found->make())));
        // The prefix keeps these files apart from the "doc-" ones that the picture tests write for
        // the same documents.
        const QString file =
            print_fixture::outPath(QStringLiteral("figures-") + c.doc + QStringLiteral(".pdf"));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(pdf);
        out.close();
        const QList<QStringList> lines = documentsLines(file);
        ASSERT_FALSE(lines.isEmpty());
        for (const QStringList& figure : c.figures) {
            QStringList all;
            for (const QStringList& l : lines) all << l.join(u' ');
            EXPECT_TRUE(documentsReadInOrder(lines, figure)) << figure.join(u' ').toStdString() << " in\n"
                                                             << all.join(u'\n').toStdString();
        }
    }
}

}  // namespace
}  // namespace print_docs_test
