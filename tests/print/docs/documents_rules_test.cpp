// The rules of the built-in documents that goldens alone would not name: encoding, direction,
// the letterhead's choices and the documents' edge cases.
#include "data/records/med_debtor.h"
#include "print/docs/doc_fixture.h"
#include "print/docs/doc_frame.h"
#include "print/docs/documents.h"
#include "print/docs/letterhead_head.h"
#include "print/docs/visit_doctor.h"

namespace print_docs_test {
namespace {

using Documents = DocTest;

// The name holds all five characters that need escaping. Finding the encoded form proves only one
// place, so the second check makes sure that no raw copy stands elsewhere on the sheet.
TEST_F(Documents, ValuesHoldingMarkupOrQuotesPrintAsText) {
    MedPatient p = samplePatient();
    p.Name = QStringLiteral("<b>O'Neil</b> & \"Co\"");
    const QString html = documents::rxHtml(p, sampleVisit(), {});
    EXPECT_TRUE(html.contains(QStringLiteral("&lt;b&gt;O&#39;Neil&lt;/b&gt; &amp; &quot;Co&quot;")));
    EXPECT_FALSE(html.contains(QStringLiteral("<b>O'Neil")));
}

// An empty bill is enough, since only the opening tag counts, and it shows that an invoice without
// any data still gets its page frame. startsWith also means that nothing may come before the
// doctype.
TEST_F(Documents, DirectionFollowsTheInterfaceLanguage) {
    struct Case {
        const char* lang;
        const char* dir;
    };
    for (const Case c : {Case{"ar", "rtl"}, Case{"en", "ltr"}, Case{"fr", "ltr"}}) {
        useLang(c.lang);
        EXPECT_EQ(documents::dirAttr(), QString::fromLatin1(c.dir));
        EXPECT_TRUE(documents::invoiceHtml(Js(), {}).startsWith(
            QStringLiteral("<!doctype html><html lang=\"") + QString::fromLatin1(c.lang) +
            QStringLiteral("\" dir=\"") + QString::fromLatin1(c.dir) + QStringLiteral("\">")))
            << c.lang;
    }
}

// Translation has to work from both sources: "7 days" becomes "7 jours" from English, and the
// seeded Arabic "30 يومًا" becomes "30 days" in the English sheet. The bare dose "1" has no word
// to translate and stays as it is.
TEST_F(Documents, DosesAndDirectionsOfTheCataloguePrintInTheDocumentsLanguageAndTypedTextAsTyped) {
    MedVisit visit = sampleVisit();
    // A line as the catalogue fills it, and one of the sample clinic's as seeded in Arabic.
    visit.Rx->Lines = {
        MedRxLine{QStringLiteral("Amoxicillin"), QStringLiteral("Capsule"), QStringLiteral("500 mg"),
                  QStringLiteral("1 capsule"), QStringLiteral("3 times daily"), QStringLiteral("7 days"),
                  QStringLiteral("after food, not with milk")},
        MedRxLine{QStringLiteral("Metformin"), QStringLiteral("أقراص"), QStringLiteral("850 mg"),
                  QStringLiteral("1"), QStringLiteral("مرتين يوميًا بعد الطعام"), QStringLiteral("30 يومًا"),
                  QString()}};
    // The texts under notShown catch a line that was translated only in part or printed in both
    // languages. The search minds upper and lower case, so "Capsule" the form and "1 capsule" the
    // dose are listed separately.
    struct Case {
        const char* lang;
        QStringList shown;
        QStringList notShown;
    };
    // Dose, frequency and duration are expected as one string with em dashes between them, which
    // checks their order as well as the words.
    const Case cases[] = {
        {"fr",
         {"Gélule", "1 gélule \u2014 3 fois par jour \u2014 7 jours", "Comprimés",
          "1 \u2014 Deux fois par jour après les repas \u2014 30 jours"},
         {"Capsule", "times daily", "7 days", "مرتين"}},
        {"ar",
         {"كبسولة", "كبسولة واحدة \u2014 3 مرات يوميًا \u2014 7 أيام", "أقراص", "مرتين يوميًا بعد الطعام"},
         {"Capsule", "1 capsule", "times daily", "7 days"}},
        {"en",
         {"Capsule", "1 capsule \u2014 3 times daily \u2014 7 days", "Tablets",
          "1 \u2014 Twice daily after meals \u2014 30 days"},
         {"كبسولة", "مرتين"}},
    };
    for (const Case& c : cases) {
        useLang(c.lang);
        const QString html = documents::rxHtml(samplePatient(), visit, {});
        // The sheet holds encoded text, so the expected text goes through the same encoding before
        // the search.
        for (const QString& text : c.shown)
            EXPECT_TRUE(html.contains(documents::enc(text))) << c.lang << ": " << text.toStdString();
        for (const QString& text : c.notShown)
            EXPECT_FALSE(html.contains(documents::enc(text))) << c.lang << ": " << text.toStdString();
        // What the doctor typed is printed as typed.
        EXPECT_TRUE(html.contains(documents::enc(QStringLiteral("after food, not with milk")))) << c.lang;
    }
}

// The row's direction is fixed as right to left whatever the page's is, so the side that comes
// first in the HTML lands on the right. Order and style work together: changing just one of them
// would swap the two sides.
TEST_F(Documents, TheLetterheadRowKeepsTheArabicSideOnTheRightInEveryLanguage) {
    useClinic(Head::Plain);
    for (const char* lang : {"ar", "en"}) {
        useLang(lang);
        const QString head = documents::lhHead({}, {}, {}, QStringLiteral("2024-05-06"));
        EXPECT_LT(head.indexOf(QStringLiteral("dir=\"rtl\" style=\"text-align:right\"")),
                  head.indexOf(QStringLiteral("dir=\"ltr\" style=\"text-align:left\"")));
        EXPECT_TRUE(documents::letterheadStyle().contains(
            QStringLiteral(".lh{display:flex;align-items:center;direction:rtl")));
    }
}

// A web address leaves out the whole img element, not just its source, so no broken picture is
// printed. A picture data URL goes into src unchanged.
TEST_F(Documents, ALogoThatIsNoPictureDataUrlIsLeftOut) {
    MedEssentials med = clinicEssentials(Head::Plain);
    med.letterhead.logo = QStringLiteral("https://example.com/logo.png");
    AppSession::setMed(med);
    EXPECT_FALSE(documents::lhHead({}, {}, {}, {}).contains(QStringLiteral("lh-logo")));
    med.letterhead.logo = QStringLiteral("data:image/png;base64,AAAA");
    // The changed settings have to be handed over again, as lhHead takes the letterhead from the
    // session and not from an argument.
    AppSession::setMed(med);
    EXPECT_TRUE(
        documents::lhHead({}, {}, {}, {})
            .contains(QStringLiteral("<img class=\"lh-logo\" src=\"data:image/png;base64,AAAA\" alt=\"\">")));
}

TEST_F(Documents, AClinicHeadOnlyOfLatinTextPrintsThatSideAlone) {
    MedEssentials med = clinicEssentials(Head::None);
    // By position: Arabic title, Arabic lines, Latin title, Latin lines. Both Arabic fields are
    // empty, and the count of one below shows that no empty block is printed for them.
    med.letterhead.clinic = MedHead{{}, {}, QStringLiteral("Al Noor"), {}};
    AppSession::setMed(med);
    const QString head = documents::lhHead({}, {}, {}, {});
    EXPECT_EQ(head.count(QStringLiteral("lh-side")), 1);
    EXPECT_TRUE(head.contains(QStringLiteral("dir=\"ltr\"")));
}

// In right-to-left text the groups of a phone number would be laid out in reverse, so each number
// is wrapped in a left-to-right span. Digits joined by spaces, dashes or a leading plus are one
// number: "011 555 0101" gets one span, not three. A line break ends the number, and encoding
// still applies around it.
TEST_F(Documents, NumbersInTheArabicLinesOfTheHeadKeepTheirOrder) {
    struct Case {
        QString lines;
        QString printed;
    };
    const QList<Case> cases{
        {QStringLiteral("هاتف 011 555 0101"), QStringLiteral("هاتف <span dir=\"ltr\">011 555 0101</span>")},
        {QStringLiteral("+963 11-555-0101\nدمشق 7"),
         QStringLiteral("<span dir=\"ltr\">+963 11-555-0101</span>\nدمشق <span dir=\"ltr\">7</span>")},
        {QStringLiteral("شارع <النصر>"), QStringLiteral("شارع &lt;النصر&gt;")},
    };
    for (const Case& c : cases) {
        MedEssentials med = clinicEssentials(Head::None);
        // Both sides get the same lines, so a single head shows both treatments: wrapped on the
        // Arabic side, only encoded on the Latin side. For the case without digits the two come to
        // the same text.
        med.letterhead.clinic = MedHead{QStringLiteral("عيادة"), c.lines, QStringLiteral("Clinic"), c.lines};
        AppSession::setMed(med);
        const QString head = documents::lhHead({}, {}, {}, {});
        EXPECT_TRUE(
            head.contains(QStringLiteral("<div class=\"lh-l\">") + c.printed + QStringLiteral("</div>")))
            << head.toStdString();
        // The Latin side is left to right as a whole already.
        EXPECT_TRUE(head.contains(QStringLiteral("<div class=\"lh-l\">") + documents::enc(c.lines) +
                                  QStringLiteral("</div>")))
            << head.toStdString();
    }
}

// The doctor's own head is enough for hasLetterhead to be true, but a cash box sheet belongs to
// the clinic and does not borrow it. With the clinic's head cleared, the row is printed with
// nothing inside.
TEST_F(Documents, ADoctorHeadAloneMakesClinicDocumentsPrintAnEmptyLetterheadRow) {
    MedEssentials med = clinicEssentials(Head::OwnHead);
    med.letterhead.clinic = MedHead();
    AppSession::setMed(med);
    // An assertion, because without a letterhead the markup checked below would say nothing about
    // this case.
    ASSERT_TRUE(documents::hasLetterhead());
    const QString html = documents::cashBoxHtml(true, QStringLiteral("2024-05-06"), {}, {}, 0);
    EXPECT_TRUE(html.contains(QStringLiteral("<div class=\"lh\"></div>\n<div class=\"lh-doc\">")));
}

// The cases follow the fallbacks in order: no user or the signed-in user gives the profile, a
// known colleague gives the entry from the doctors list, and anyone else gives only the name
// stored in the visit. For a stranger, specialty and licence stay empty, so the signed-in doctor's
// licence is not printed under another name.
TEST_F(Documents, TheSigningDoctorOfAVisit) {
    struct Case {
        const char* name;
        QString user;
        QString expectName, expectSpecialty, expectLicense;
    };
    const Case cases[] = {
        {"no doctor user: the signed-in profile", QString(), QStringLiteral("د. سامي الخطيب"),
         QStringLiteral("طب الأطفال"), QStringLiteral("L-2231")},
        {"the signed-in user in another case", QStringLiteral("Dr.Sami"), QStringLiteral("د. سامي الخطيب"),
         QStringLiteral("طب الأطفال"), QStringLiteral("L-2231")},
        {"a colleague from the doctors list", QStringLiteral("dr.rana"), QStringLiteral("د. رنا حداد"),
         QStringLiteral("جلدية"), QStringLiteral("L-77")},
        {"a stranger: the visit's name alone", QStringLiteral("dr.x"), QStringLiteral("سامي"), QString(),
         QString()},
    };
    for (const Case& c : cases) {
        MedVisit v = sampleVisit();
        v.DoctorUser = c.user;
        const documents::VisitDoctor d = documents::visitDoctor(v);
        EXPECT_EQ(d.name, c.expectName) << c.name;
        EXPECT_EQ(d.specialty, c.expectSpecialty) << c.name;
        EXPECT_EQ(d.license, c.expectLicense) << c.name;
        // The user comes back in lower case, which is how "Dr.Sami" can match "dr.sami"; an empty
        // user stays empty.
        EXPECT_EQ(d.user, c.user.toLower()) << c.name;
    }
    // A profile without a full name falls back to the name in the visit, even when the visit is
    // the signed-in doctor's.
    MedEssentials med = clinicEssentials(Head::None);
    med.doctor.fullName.clear();
    AppSession::setMed(med);
    EXPECT_EQ(documents::visitDoctor(sampleVisit()).name, QStringLiteral("سامي"));
}

// The second diagnosis is the sample's primary one. Once its mark is removed none is primary, and
// the first, J02.9, is printed instead.
TEST_F(Documents, ThePrescriptionTakesTheFirstDiagnosisWithoutAPrimaryAndNoneWithout) {
    MedVisit v = sampleVisit();
    v.Dx[1].IsPrimary = false;
    EXPECT_TRUE(documents::rxHtml(samplePatient(), v, {}).contains(QStringLiteral("J02.9")));
    v.Dx.clear();
    // The searched text has no closing quote, so it also catches class names that only begin with
    // "dx".
    EXPECT_FALSE(documents::rxHtml(samplePatient(), v, {}).contains(QStringLiteral("class=\"dx")));
}

// The language is set because the checks look for English headings.
TEST_F(Documents, AnInvoiceTurnsToTheTaxLayoutForAnySingleRate) {
    useLang("en");
    // A rate of 0 and a missing rate both count as untaxed.
    const Js plain(OJson{{"lines", OJson::array({{{"text", "a"}, {"rate", 0}}, {{"text", "b"}}})}});
    // One rated line is enough for the whole invoice, even if it is not the first and its rate is
    // the string "5".
    const Js rated(
        OJson{{"lines", OJson::array({{{"text", "a"}, {"rate", 0}}, {{"text", "b"}, {"rate", "5"}}})}});
    EXPECT_FALSE(documents::invoiceHtml(plain, {}).contains(QStringLiteral("Simplified tax invoice")));
    EXPECT_FALSE(documents::invoiceHtml(plain, {}).contains(QStringLiteral("class=\"cr\"")));
    EXPECT_TRUE(documents::invoiceHtml(rated, {}).contains(QStringLiteral("Simplified tax invoice")));
    EXPECT_TRUE(documents::invoiceHtml(rated, {}).contains(QStringLiteral("Total before VAT")));
}

// The company makes the bill an insured one. With no patientPart the share falls back to the total
// of 100; 100 less the 150 paid would be -50 and prints as 0.00.
TEST_F(Documents, AnInsuredInvoiceWithoutPatientPartOwesTheTotalLessPaidNeverBelowZero) {
    useLang("en");
    const Js bill(OJson{{"company", "Shifa"}, {"total", 100}, {"paid", 150}});
    const QString html = documents::invoiceHtml(bill, {});
    EXPECT_TRUE(
        html.contains(QStringLiteral("Patient&#39;s share</span><span><span dir=\"ltr\">100.00</span>")));
    EXPECT_TRUE(
        html.contains(QStringLiteral("Still owed by the patient</span><span><span dir=\"ltr\">0.00</span>")));
}

TEST_F(Documents, TheCashBoxPrintsASummaryOnlyForTwoOrMoreCollectors) {
    // Only the collectors vary between the calls; the entries stay empty and the total stays 12.
    const auto html = [](QList<documents::CashCollector> c) {
        return documents::cashBoxHtml(true, QStringLiteral("2024-05-06"), {}, c, 12);
    };
    EXPECT_FALSE(html({{QStringLiteral("a"), 1, 5}}).contains(QStringLiteral("class=\"sum\"")));
    // Two collectors with 5 and 7 are the smallest day that gets a summary, and they add up to the
    // 12 passed in.
    EXPECT_TRUE(html({{QStringLiteral("a"), 1, 5}, {QStringLiteral("b"), 2, 7}})
                    .contains(QStringLiteral("class=\"sum\"")));
    // The foot carries the day's total that was passed in, not a sum of the rows.
    EXPECT_TRUE(html({}).contains(
        QStringLiteral("<td class=\"amt n\"><span dir=\"ltr\">12</span></td></tr></tfoot>")));
}

// "2024-03" is not a full date, so it is treated like an empty text and the sheet gets today's
// date. Today is 2024-05-06 here, so the test needs the fixture's clock to stand on that day.
TEST_F(Documents, AClaimBatchIsDatedByItsSendingElseToday) {
    struct Case {
        const char* sentAt;
        const char* date;
    };
    for (const Case c :
         {Case{"2024-03-05T10:20:00", "2024-03-05"}, Case{"2024-03", "2024-05-06"}, Case{"", "2024-05-06"}}) {
        const Js batch(OJson{{"claim", {{"no", 1}, {"sentAt", c.sentAt}}}});
        EXPECT_TRUE(documents::claimBatchHtml(batch, {}).contains(QStringLiteral("<span dir=\"ltr\">") +
                                                                  QString::fromLatin1(c.date) +
                                                                  QStringLiteral("</span></div></div>")))
            << c.sentAt;
    }
}

// The largest 64-bit integer is about 9.22e18, so even 1e19 does not fit. The values come as
// numbers of both signs and once as a string, because a file number can arrive in either form.
TEST_F(Documents, AClaimLineFileNumberPastAnyCountPrintsNoNumber) {
    for (const OJson& fileNo : {OJson(1e300), OJson(-1e300), OJson("1e300"), OJson(1e19)}) {
        const Js batch(
            OJson{{"claim", {{"no", 1}}},
                  {"lines", OJson::array({{{"patient", "P"}, {"fileNo", fileNo}, {"memberNo", "M-1"}}})}});
        const QString html = documents::claimBatchHtml(batch, {});
        // The cell itself stays, empty, so the member number after it keeps its column.
        EXPECT_TRUE(html.contains(QStringLiteral("<td>P</td><td class=\"n\"></td>"))) << fileNo.dump();
        // These are the leading digits of the 64-bit limits, without the last ones, so a value
        // clamped to either end is caught.
        EXPECT_FALSE(html.contains(QStringLiteral("9223372036854775"))) << fileNo.dump();
    }
}

// Empty and unreadable text must end the same way. The first check looks for the year of a
// far-future date, the second for the dash in its own cell.
TEST_F(Documents, ADebtorWithoutAReadableDateShowsADashNotAFarFutureDate) {
    MedDebtor d(QStringLiteral("p"));
    d.name = QStringLiteral("x");
    for (const QString& text : {QString(), QStringLiteral("not a date")}) {
        d.oldestText = text;
        const QString html = documents::debtorsHtml({d}, false, true);
        EXPECT_FALSE(html.contains(QStringLiteral("9999"))) << text.toStdString();
        EXPECT_TRUE(html.contains(QStringLiteral("<td class=\"n\">\u2014</td>"))) << text.toStdString();
    }
}

// The HTML is made before the text is split into pages, so the number of pages is not known at
// that point. With 400 lines of text a fixed "1 of 1" would be wrong, and both languages are
// checked because each has its own footer.
TEST_F(Documents, TheConsentFooterClaimsNoPageCount) {
    documents::ConsentInput in;
    in.text = QString(QStringLiteral("long text\n")).repeated(400);
    for (int language : {0, 1}) {
        in.language = language;
        const QString html = documents::consentHtml(in, samplePatient());
        EXPECT_FALSE(html.contains(QStringLiteral("Page 1 of 1")));
        EXPECT_FALSE(html.contains(QStringLiteral("الصفحة 1 من 1")));
    }
}

// In each row the interface language differs from the form's, so an age worded by the interface
// would fail: under "ar" a form of language 1 must still say "8 yrs".
TEST_F(Documents, TheConsentAgeFollowsTheConsentsLanguageNotTheInterfaces) {
    struct Case {
        const char* ui;
        int language;
        const char* age;
    };
    for (const Case c : {Case{"ar", 1, "8 yrs"}, Case{"en", 0, "8 سنوات"}, Case{"fr", 1, "8 yrs"}}) {
        useLang(c.ui);
        documents::ConsentInput in;
        in.language = c.language;
        // The expected ages are UTF-8 bytes with Arabic among them, so reading them as Latin-1
        // would garble the text.
        EXPECT_TRUE(documents::consentHtml(in, samplePatient()).contains(QString::fromUtf8(c.age))) << c.ui;
    }
}

// The patient's box is always there. The doctor's appears for a name or a signature, the witness's
// for a name. One or two boxes use the two-column grid and three the other one, so the class does
// not simply follow the count.
TEST_F(Documents, TheConsentsSignatureGridAndBoxes) {
    struct Case {
        const char* name;
        QString doctorName, doctorSig, witnessName;
        const char* grid;
        int boxes;
    };
    const Case cases[] = {
        {"patient alone", {}, {}, {}, "c2", 1},
        {"doctor by signature only", {}, QStringLiteral("data:image/png;base64,AA"), {}, "c2", 2},
        {"doctor and witness", QStringLiteral("d"), {}, QStringLiteral("w"), "c3", 3},
    };
    for (const Case& c : cases) {
        documents::ConsentInput in;
        in.language = 1;
        in.doctorName = c.doctorName;
        in.doctorSignature = c.doctorSig;
        in.witnessName = c.witnessName;
        const QString html = documents::consentHtml(in, MedPatient());
        EXPECT_TRUE(html.contains(QStringLiteral("class=\"sigs ") + QString::fromLatin1(c.grid))) << c.name;
        EXPECT_EQ(html.count(QStringLiteral("class=\"sig\"")), c.boxes) << c.name;
    }
    // With a signature but no name, the doctor's box keeps its label and leaves the name empty.
    documents::ConsentInput in;
    in.language = 1;
    in.doctorSignature = QStringLiteral("data:image/png;base64,AA");
    EXPECT_TRUE(documents::consentHtml(in, MedPatient())
                    .contains(QStringLiteral("<div class=\"nm\">Doctor: </div>")));
    // The patient has no identity document, so a dash stands for the number. The count of one
    // shows that only one of the two boxes has that line.
    EXPECT_EQ(documents::consentHtml(in, MedPatient()).count(QStringLiteral("<b>ID number</b>\u2014")), 1);
}

// Everything the signers typed or the form holds reaches the sheet as text, never as markup, and a
// signature is drawn only from PNG data the document carries.
TEST_F(Documents, TheConsentEncodesEveryValueAndDrawsOnlyCarriedPngs) {
    // Goes into each text field of the form and into the patient's name and identity number. One
    // field printed without encoding is enough to leave a raw "<img src=x" on the sheet, so a
    // single check covers them all.
    const QString evil = QStringLiteral("<img src=x onerror=alert(1)>&\"'");
    documents::ConsentInput in;
    in.language = 1;
    in.title = evil;
    in.text = evil;
    in.patientName = evil;
    in.guardianName = evil;
    in.guardianRelation = evil;
    in.procedure = evil;
    in.doctorName = evil;
    in.doctorLicense = evil;
    in.witnessName = evil;
    in.deviceName = evil;
    MedPatient patient;
    patient.Name = evil;
    MedPatientIdent ident;
    ident.Number = evil;
    patient.Idents << ident;
    struct Case {
        const char* name;
        QString signature;
        bool drawn;
    };
    // The prefix alone does not decide: what follows it must be there and must be plain base64,
    // since a quote in it would end the src attribute. SVG is refused as well, although it is
    // picture data.
    const Case cases[] = {
        {"carried PNG", QStringLiteral("data:image/png;base64,iVBORw0KGgo="), true},
        {"remote picture", QStringLiteral("https://example.invalid/sig.png"), false},
        {"another type", QStringLiteral("data:image/svg+xml;base64,PHN2Zz4="), false},
        {"markup after the prefix", QStringLiteral("data:image/png;base64,AA\"><script>x()</script>"), false},
        {"prefix alone", QStringLiteral("data:image/png;base64,"), false},
    };
    for (const Case& c : cases) {
        // All three signers get the same signature, so the count below is three or none, and a
        // signer handled differently from the others would show.
        in.patientSignature = c.signature;
        in.doctorSignature = c.signature;
        in.witnessSignature = c.signature;
        const QString html = documents::consentHtml(in, patient);
        EXPECT_FALSE(html.contains(QStringLiteral("<img src=x"))) << c.name;
        EXPECT_FALSE(html.contains(QStringLiteral("<script>"))) << c.name;
        EXPECT_TRUE(html.contains(QStringLiteral("&lt;img src=x onerror=alert(1)&gt;&amp;&quot;&#39;")))
            << c.name;
        // Signatures are written with alt before src, so this search does not count the typed
        // "<img src=x".
        EXPECT_EQ(html.count(QStringLiteral("<img alt=\"\" src=")), c.drawn ? 3 : 0) << c.name;
    }
}

// The width is not scaled from the dots: exactly 576 gives 80 mm and any other tested count 58 mm,
// so 512 is treated like 384. The printed line still names the real number of dots.
TEST_F(Documents, TheTestReceiptIsEightyMillimetresOnlyForFiveHundredSeventySixDots) {
    useLang("en");
    struct Case {
        int dots;
        const char* width;
        const char* size;
        const char* paper;
    };
    for (const Case c :
         {Case{576, "80mm", "13pt", "Paper width: 80 mm (576 dots)"},
          Case{384, "58mm", "10pt", "58 mm (384 dots)"}, Case{512, "58mm", "10pt", "58 mm (512 dots)"}}) {
        const QString html = documents::testReceiptHtml(QStringLiteral("P"), c.dots, 1, {});
        EXPECT_TRUE(html.contains(QStringLiteral(".page{width:") + QString::fromLatin1(c.width))) << c.dots;
        EXPECT_TRUE(html.contains(QStringLiteral("font-size:") + QString::fromLatin1(c.size))) << c.dots;
        EXPECT_TRUE(html.contains(QString::fromLatin1(c.paper))) << c.dots;
        // The receipt sets its width on the page block and leaves the paper size out of the style.
        EXPECT_FALSE(html.contains(QStringLiteral("@page"))) << c.dots;
    }
}

TEST_F(Documents, TheReportsValuesAndVitals) {
    MedVisit v = sampleVisit();
    // Whole numbers show the formats apart: the temperature keeps one decimal and prints "37.0",
    // while the weight drops a zero fraction and prints "70".
    v.TempC = 37;
    v.WeightKg = 70.0;
    v.Pulse = 80;
    // Blood pressure needs both readings. Without the lower one the value is empty, not a
    // half-filled pair.
    v.BpDia.reset();
    const auto values = documents::reportValues(samplePatient(), v);
    const auto get = [&](const char* key) {
        for (const auto& [k, value] : values)
            if (k == QLatin1String(key)) return value;
        // Tells a missing key from an empty value: "visit.Bp" has to be in the list with an empty
        // text.
        return QStringLiteral("<absent>");
    };
    EXPECT_EQ(get("visit.Temp"), QStringLiteral("37.0"));
    EXPECT_EQ(get("visit.Weight"), QStringLiteral("70"));
    EXPECT_EQ(get("visit.Pulse"), QStringLiteral("80"));
    EXPECT_EQ(get("visit.Bp"), QString());
    // Length and both ends are fixed, so adding, dropping or moving a value at the edges has to be
    // done here too.
    EXPECT_EQ(values.size(), 22);
    EXPECT_EQ(values.first().first, QStringLiteral("med.Clinic"));
    EXPECT_EQ(values.last().first, QStringLiteral("doc.Title"));
    // An empty value drops its heading as well, for the complaint and for the blood pressure
    // cleared above. The headings are looked up through L::t, so the check holds in whichever
    // language is set.
    v.Complaint.clear();
    const QString html = documents::reportHtml(documents::reportValues(samplePatient(), v));
    EXPECT_FALSE(html.contains(QStringLiteral("<h3>") + L::t(QStringLiteral("med.complaint"))));
    EXPECT_FALSE(html.contains(L::t(QStringLiteral("med.vBp"))));
}

// Ten digits are split into two groups of five after "TM-". A shorter number comes back unchanged,
// without the prefix, and an empty one stays empty.
TEST_F(Documents, TheCardNumberDisplayForm) {
    EXPECT_EQ(documents::cardPretty(QStringLiteral("4821907733")), QStringLiteral("TM-48219-07733"));
    EXPECT_EQ(documents::cardPretty(QStringLiteral("48219")), QStringLiteral("48219"));
    EXPECT_EQ(documents::cardPretty(QString()), QString());
}

TEST_F(Documents, TheCardBrandIsTheLetterheadTitleOfTheLanguageElseTheOtherElseTheProduct) {
    // These settings have no clinic title in either language, so the English one added below is
    // the only choice for the brand.
    MedEssentials med = clinicEssentials(Head::None);
    med.letterhead.clinic.titleEn = QStringLiteral("Al Noor Clinic");
    AppSession::setMed(med);
    EXPECT_TRUE(documents::cardHtml(samplePatient(), QStringLiteral("1"), {}, {})
                    .contains(QStringLiteral(">Al Noor Clinic \u00B7")));
    // Setting fresh settings removes the title again, and with both languages empty the built-in
    // name is printed.
    AppSession::setMed(clinicEssentials(Head::None));
    EXPECT_TRUE(documents::cardHtml(samplePatient(), QStringLiteral("1"), {}, {})
                    .contains(QStringLiteral(">NUV Clinic \u00B7")));
}

}  // namespace
}  // namespace print_docs_test
