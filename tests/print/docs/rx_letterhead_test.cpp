// The prescription with a letterhead handed to it: it prints exactly that head, whatever the session
// holds, and the session's own head stays what every other print reads.
#include "print/docs/doc_fixture.h"
#include "print/docs/documents.h"

namespace print_docs_test {
namespace {

using RxLetterhead = DocTest;

MedLetterhead draftHead(const QString& title, int topMm) {
    MedLetterhead lh;
    lh.clinic = MedHead{title, QStringLiteral("Draft lines"), QStringLiteral("Draft Latin"), QString()};
    lh.topMm = topMm;
    return lh;
}

TEST_F(RxLetterhead, AGivenLetterheadIsPrintedInsteadOfTheSessionsInEveryCase) {
    struct Case {
        const char* name;
        Head session;
        MedLetterhead given;
        QStringList present;
        QStringList absent;
    };
    const std::vector<Case> cases{
        {"draft over the clinic's head",
         Head::Plain,
         draftHead(QStringLiteral("Draft title"), 0),
         {QStringLiteral("Draft title"), QStringLiteral("Draft Latin"), QStringLiteral("class=\"lh\"")},
         {QStringLiteral("Al Noor Clinic")}},
        {"draft where the session has none",
         Head::None,
         draftHead(QStringLiteral("Draft title"), 0),
         {QStringLiteral("Draft title"), QStringLiteral("class=\"lh\"")},
         {}},
        {"pre-printed draft paper",
         Head::Plain,
         draftHead(QStringLiteral("Draft title"), 40),
         {QStringLiteral("height:40mm")},
         {QStringLiteral("Draft title"), QStringLiteral("Al Noor Clinic")}},
        // An empty draft prints the plain head with the clinic's name, as a clinic without letterhead does.
        {"empty draft",
         Head::Plain,
         MedLetterhead{},
         {QStringLiteral("class=\"head\"")},
         {QStringLiteral("Al Noor Clinic"), QStringLiteral("class=\"lh\"")}},
    };
    for (const Case& c : cases) {
        useClinic(c.session);
        const MedLetterhead before = AppSession::med().letterhead;
        const QString html = documents::rxHtml(samplePatient(), sampleVisit(), {}, &c.given);
        for (const QString& text : c.present)
            EXPECT_TRUE(html.contains(text)) << c.name << ": " << text.toStdString();
        for (const QString& text : c.absent)
            EXPECT_FALSE(html.contains(text)) << c.name << ": " << text.toStdString();
        EXPECT_EQ(AppSession::med().letterhead.toJson(), before.toJson()) << c.name;
        // Without a letterhead of its own the document reads the session's, untouched by the draft.
        const QString plain = documents::rxHtml(samplePatient(), sampleVisit(), {});
        EXPECT_FALSE(plain.contains(QStringLiteral("Draft title"))) << c.name;
    }
}

TEST_F(RxLetterhead, ADoctorsOwnHeadInTheGivenLetterheadIsUsedForThatDoctorsVisit) {
    useClinic(Head::Plain);
    MedLetterhead given = draftHead(QStringLiteral("Draft clinic"), 0);
    given.doctors = {{QStringLiteral("dr.sami"),
                      MedHead{QStringLiteral("Dr. Sami's own"), QString(), QString(), QString()}}};
    const QString own = documents::rxHtml(samplePatient(), sampleVisit(), {}, &given);
    EXPECT_TRUE(own.contains(QStringLiteral("Dr. Sami&#39;s own")));
    EXPECT_FALSE(own.contains(QStringLiteral("Draft clinic")));
    // Another doctor of the same draft gets the clinic's head.
    MedVisit other = sampleVisit();
    other.DoctorUser = QStringLiteral("dr.rana");
    const QString clinic = documents::rxHtml(samplePatient(), other, {}, &given);
    EXPECT_TRUE(clinic.contains(QStringLiteral("Draft clinic")));
    EXPECT_FALSE(clinic.contains(QStringLiteral("Dr. Sami&#39;s own")));
}

TEST_F(RxLetterhead, WithoutAGivenLetterheadTheDocumentIsTheSameAsBefore) {
    for (Head head : {Head::None, Head::Plain, Head::Top35, Head::OwnHead}) {
        useClinic(head);
        const MedLetterhead session = AppSession::med().letterhead;
        EXPECT_EQ(documents::rxHtml(samplePatient(), sampleVisit(), QStringLiteral("UVJQTkc=")),
                  documents::rxHtml(samplePatient(), sampleVisit(), QStringLiteral("UVJQTkc="), &session));
    }
}

}  // namespace
}  // namespace print_docs_test
