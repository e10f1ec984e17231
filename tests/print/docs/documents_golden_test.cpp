// Every built-in document compared as text with its reviewed golden file, in each letterhead variant
// and layout that prints differently.
#include "print/docs/doc_samples.h"

namespace print_docs_test {
namespace {

class DocumentGoldens : public DocTest, public ::testing::WithParamInterface<GoldenCase> {};

TEST_P(DocumentGoldens, PrintsAsItsReviewedGolden) {
    const GoldenCase& c = GetParam();
    useLang(c.lang);
    useClinic(c.head);
    expectGolden(QString::fromLatin1(c.name), c.make());
}

INSTANTIATE_TEST_SUITE_P(All, DocumentGoldens, ::testing::ValuesIn(documentCases()), [](const auto& info) {
    std::string name = info.param.name;
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
});

}  // namespace
}  // namespace print_docs_test
