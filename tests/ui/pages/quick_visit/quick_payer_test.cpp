// The quick visit's payer choice against the stand-in's company c1 (20 % on the patient): a chip for
// each of the first two usable policies and one for cash, the company's and the patient's parts
// under a chosen policy, and the payment Close queues for the payer chosen last.
#include "nuv_ui/controls/kit_text.h"
#include "ui/pages/quick_visit/quick_chip.h"
#include "ui/pages/quick_visit/quick_visit_fixture.h"

namespace {

InsCover qptCover(const char* id, std::optional<double> sharePct) {
    InsCover c;
    c.id = QString::fromLatin1(id);
    c.compId = QStringLiteral("c1");
    c.memberNo = QStringLiteral("M-") + c.id;
    c.sharePct = sharePct;
    return c;
}

}  // namespace

class QuickPayerTest : public QuickVisitUiTest {
  protected:
    QuickChip* chip(const QString& key) {
        QuickChip* c = nullptr;
        waitFor([&] { return (c = visible<QuickChip>(key)) != nullptr; });
        return c;
    }
    // The two share boxes' amounts, or empty texts when they are not shown.
    std::pair<QString, QString> shares() {
        QCoreApplication::processEvents();
        auto* comp = visible<KitText>("qvCompShare");
        auto* pat = visible<KitText>("qvPatShare");
        return {comp ? comp->text() : QString(), pat ? pat->text() : QString()};
    }
    // Taps the payer chip and waits until the screen shows it chosen.
    void choose(const QString& key) {
        tapKey(key);
        ASSERT_TRUE(waitFor([this, key] {
            auto* c = visible<QuickChip>(key);
            return c && c->selected();
        })) << key.toStdString();
    }
};

TEST_F(QuickPayerTest, TheFirstTwoPoliciesAndCashAreChipsAndAChosenPolicyShowsBothParts) {
    struct Case {
        const char* name;
        QList<InsCover> covers;
        QString chosen;       // the policy chosen before closing
        QString chosenLabel;  // its chip's share part
        QString comp, pat;    // the parts shown under it
    };
    const QString companyShare = AppSession::med().company("c1")->shareLabel();
    const Case cases[] = {
        {"two policies", {qptCover("p1", std::nullopt), qptCover("p2", 50)}, "p2", "50%", "75", "75"},
        {"three policies",
         {qptCover("p1", std::nullopt), qptCover("p2", 10), qptCover("p3", 50)},
         "p2",
         "10%",
         "135",
         "15"},
    };
    AppSession::setOffline(true);
    essentials([](MedEssentials& m) { m.services = {MedServiceItem(1, "Consultation", {}, 150)}; });
    run(QuickMode::setChips(false, true));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const PendingOp& op : run(LocalStore::pending(AppSession::scope())))
            run(MedStore::dropPending(op));
        patient.Covers = c.covers;
        run(MedStore::save(patient));
        QuickVisitPage* page = openQuick();
        const QString id = page->visit().Id;
        typeInto(page, "qvComplaint", "cough");
        tapKey("qvFee-1");
        // The first usable policy is the payer until another is chosen.
        QuickChip* first = chip("qvPayer-p1");
        ASSERT_TRUE(first);
        EXPECT_TRUE(first->selected());
        EXPECT_EQ(first->text(), "Sham Insurance · " + companyShare);
        ASSERT_TRUE(chip("qvPayer-p2"));
        EXPECT_EQ(chip("qvPayer-p2")->text(), "Sham Insurance · " + c.chosenLabel);
        EXPECT_FALSE(chip("qvPayer-p2")->selected());
        EXPECT_FALSE(visible<QuickChip>("qvPayer-p3")) << "only the first two policies";
        ASSERT_TRUE(chip("qvPayerCash"));
        EXPECT_FALSE(chip("qvPayerCash")->selected());
        EXPECT_EQ(shares(), std::make_pair(QString("120"), QString("30")));
        EXPECT_EQ(chip("qvPayChip")->text(), L::f("qk.payChip", {"30"}));
        if (c.covers.size() == 3) quickShots("payers");

        choose("qvPayerCash");
        EXPECT_EQ(shares(), std::make_pair(QString(), QString())) << "cash has no company part";
        EXPECT_EQ(chip("qvPayChip")->text(), L::f("qk.payChip", {"150"}));

        choose("qvPayer-" + c.chosen);
        EXPECT_FALSE(chip("qvPayer-p1")->selected());
        EXPECT_EQ(shares(), std::make_pair(c.comp, c.pat));
        EXPECT_EQ(chip("qvPayChip")->text(), L::f("qk.payChip", {c.pat}));

        tapKey("qvClose");
        ASSERT_TRUE(left());
        const auto kept = stored(id);
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept->PayCover, c.chosen);
        const QList<PendingOp> pays = outbox("pay");
        ASSERT_EQ(pays.size(), 1);
        EXPECT_DOUBLE_EQ(OJson::parse(pays[0].payloadJson.toStdString()).value("Amount", -1.0),
                         c.pat.toDouble())
            << pays[0].payloadJson.toStdString();
    }
}
