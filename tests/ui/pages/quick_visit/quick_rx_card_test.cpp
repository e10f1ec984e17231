// The quick visit's prescription card driven through its widgets: the frequent tiles of each
// layout, repeating the last prescription past drugs already there and one allergy question per
// drug that hits, clinic compounds, unlisted drugs, only the newest search answer shown, editing a
// line, and pictures of the card.
#include "ui/pages/quick_visit/quick_rx_card.h"

#include "ui/pages/quick_visit/quick_cards_fixture.h"

namespace {

// A tablet line without duration or instructions. Tests that need those or another form build the
// MedRxLine in full.
MedRxLine qrxtLine(const char* drug, const char* strength, const char* dose = "", const char* freq = "") {
    return MedRxLine{drug, "Tablet", strength, dose, freq, "", ""};
}

// Reduces lines to "drug|strength" so that a whole list compares in order. The dose is left out,
// so a test that cares about it checks it separately. An unlisted drug shows an empty strength, as
// in "Omeprazole 40|".
QStringList qrxtDrugs(const QList<MedRxLine>& lines) {
    QStringList out;
    for (const MedRxLine& l : lines) out << l.Drug + "|" + l.Strength;
    return out;
}

}  // namespace

// Puts a card on screen for a patient with two allergies and drives it by widget keys. Tests that
// build several cards pop each one before the next, because tapKey and shownText are given a key
// and no card.
class QuickRxCardTest : public QuickCardsTest {
  protected:
    void SetUp() override {
        QuickCardsTest::SetUp();
        // The two entries of kind 1 are the allergies that the questions below are about. Asthma
        // has another kind, and no test expects a question for it.
        patient.Safety = {MedSafetyItem{1, "Penicillin", {}}, MedSafetyItem{1, "Ibuprofen", {}},
                          MedSafetyItem{2, "Asthma", {}}};
        // The JSON text is rebuilt whenever the list changes, so both forms of the patient's
        // safety entries agree.
        patient.SafetyJson = MedPatient::safetyJsonOf(patient.Safety);
    }
    QuickRxCard* card(bool wide = false, const MedVisit& visit = {}) {
        return host(new QuickRxCard(patient, visit, wide), wide ? 1200 : 720);
    }
    // Types the query and taps the row once the answer shows it.
    void searchAndTap(QuickRxCard* c, const QString& query, const QString& key) {
        typeSearch(c, "qvDrugSearch", query);
        // The answer arrives later, so the row has to be waited for. A failed ASSERT leaves only
        // this helper; the calling test runs on.
        ASSERT_TRUE(waitFor([&] { return visibleIn(c, key); })) << key.toStdString();
        tapKey(key);
    }
    // Searches and gives the key of the drug hit whose label starts with `label`.
    QString hitKey(QuickRxCard* c, const QString& query, const QString& label) {
        typeSearch(c, "qvDrugSearch", query);
        waitFor([c] { return !c->drugHits().isEmpty(); });
        for (int i = 0; i < c->drugHits().size(); ++i)
            if (c->drugHits()[i].label().startsWith(label)) return QStringLiteral("qvDrugHit-%1").arg(i);
        return QStringLiteral("<none>");
    }
    QStringList asked;
};

TEST_F(QuickRxCardTest, FrequentTilesTwelveWideEightNarrowAndTheLinesListedOnlyWhenNarrow) {
    QList<MedRxLine> frequent;
    // Thirteen lines are one more than the wide card shows, so both layouts have to cut the list.
    // The temporary UTF-8 text lives until the end of the whole expression, which keeps its
    // pointer valid during the call.
    for (int i = 0; i < 13; ++i)
        frequent << qrxtLine(QStringLiteral("Drug%1").arg(i).toUtf8().constData(), "10 mg", "1", "daily");
    MedVisit v;
    // The id and the notes are not edited here, but they must come back unchanged when the card
    // writes its lines into a visit.
    v.Rx = MedRx("rx-7", "keep me", "", {qrxtLine("Paracetamol", "500 mg", "1 tablet", "3 times daily")});
    struct Case {
        bool wide;
        int tiles, columns;
        bool linesHere;
    };
    for (const Case& k : {Case{false, 8, 2, true}, Case{true, 12, 6, false}}) {
        QuickRxCard* c = card(k.wide, v);
        c->setFrequent(frequent);
        QTest::qWait(20);
        const QStringList tiles = squares(c, "qvDrugTile-");
        ASSERT_EQ(tiles.size(), k.tiles) << "wide " << k.wide;
        // Tiles are numbered from 0, so the last key is qvDrugTile-7 when narrow and qvDrugTile-11
        // when wide.
        EXPECT_EQ(tiles.last(), QStringLiteral("qvDrugTile-%1").arg(k.tiles - 1));
        EXPECT_EQ(firstRowOf(c, "qvDrugTile-"), k.columns) << "wide " << k.wide;
        auto* tile = c->findChild<QuickSquare*>("qvDrugTile-1");
        EXPECT_EQ(tile->title(), "Drug1 10 mg");
        EXPECT_EQ(tile->subtitle(), "1 · daily");
        EXPECT_EQ(visibleIn(c, "qvRxLine-0"), k.linesHere) << "wide " << k.wide;
        EXPECT_EQ(shownText("qvRxCount"), "1 drug");
        // The side panel draws the same row, bound to this card.
        std::unique_ptr<QWidget> side(c->lineRow(0));
        ASSERT_TRUE(side);
        EXPECT_EQ(side->findChild<KitText*>("qvRxName-0")->text(), "Paracetamol 500 mg");
        EXPECT_EQ(side->findChild<KitText*>("qvRxDetails-0")->text(), "1 tablet · 3 times daily");
        // An index past the last line gives null, not an empty row.
        EXPECT_EQ(c->lineRow(1), nullptr);
        // Written into a copy, so the next pass starts from the same visit.
        MedVisit back = v;
        c->writeInto(back);
        ASSERT_TRUE(back.Rx);
        EXPECT_EQ(back.Rx->Id, "rx-7");
        EXPECT_EQ(back.Rx->Notes, "keep me");
        EXPECT_EQ(qrxtDrugs(back.Rx->Lines), QStringList{"Paracetamol|500 mg"});
        nav->pop();
        QTest::qWait(10);
    }
}

// A tile stands for a drug with its strength. Tapping it when unselected adds its whole line;
// tapping it when selected removes every line with that drug and strength, also those that came
// from the search.
TEST_F(QuickRxCardTest, AFrequentTileAddsAndThenRemovesEveryLineOfItsDrug) {
    QuickRxCard* c = card();
    int edits = 0;
    QObject::connect(c, &QuickRxCard::edited, [&] { ++edits; });
    c->setFrequent(
        {MedRxLine{"Omeprazole", "Capsule", "20 mg", "1 capsule", "daily", "14 days", "before breakfast"},
         qrxtLine("Cetirizine", "10 mg")});
    QTest::qWait(20);
    tapKey("qvDrugTile-0");
    ASSERT_TRUE(waitFor([&] { return c->lines().size() == 1; }));
    EXPECT_EQ(c->lines()[0].Instructions, "before breakfast") << "the tile's whole line";
    EXPECT_EQ(c->lines()[0].Duration, "14 days");
    QTest::qWait(20);
    EXPECT_TRUE(c->findChild<QuickSquare*>("qvDrugTile-0")->selected());
    // The same drug again from the search: the search may add it twice.
    searchAndTap(c, "Omeprazole", hitKey(c, "Omeprazole", "Omeprazole 20 mg"));
    ASSERT_TRUE(waitFor([&] { return c->lines().size() == 2; }));
    // The free row takes the typed text whole as the drug's name and leaves the strength empty.
    // This line therefore differs from the tile's "Omeprazole" with "20 mg" and survives the next
    // tap.
    searchAndTap(c, "Omeprazole 40", "qvDrugFree");
    ASSERT_TRUE(waitFor([&] { return c->lines().size() == 3; }));
    EXPECT_EQ(qrxtDrugs(c->lines()), (QStringList{"Omeprazole|20 mg", "Omeprazole|20 mg", "Omeprazole 40|"}));
    tapKey("qvDrugTile-0");
    QTest::qWait(20);
    EXPECT_EQ(qrxtDrugs(c->lines()), QStringList{"Omeprazole 40|"}) << "every line of that drug and strength";
    EXPECT_FALSE(c->findChild<QuickSquare*>("qvDrugTile-0")->selected());
    // Three additions and one removal: taking two lines away with one tap reports a single edit.
    EXPECT_EQ(edits, 4);
    EXPECT_FALSE(dialogOpen("confirm"));
}

// Of the five earlier lines, Paracetamol is already there, Amoxicillin is refused, Ibuprofen is
// accepted, and Omeprazole is added once although it is listed twice. That leaves three lines.
TEST_F(QuickRxCardTest, RepeatingSkipsADrugAlreadyThereAndAsksOncePerDrugThatHitsAnAllergy) {
    MedVisit v;
    v.Rx = MedRx("", "", "", {qrxtLine("Paracetamol", "500 mg")});
    QuickRxCard* c = card(false, v);
    c->setLastRx(MedRx("rx-old", "", "",
                       {qrxtLine("Paracetamol", "500 mg", "2 tablets"), qrxtLine("Amoxicillin", "500 mg"),
                        qrxtLine("Ibuprofen", "400 mg"), qrxtLine("Omeprazole", "20 mg"),
                        qrxtLine("Omeprazole", "20 mg", "again")}));
    QTest::qWait(20);
    // The count is of lines, so the double Omeprazole counts twice, and only the first three names
    // are shown.
    EXPECT_EQ(textOf("qvRepeatSub"), "5 drugs · Paracetamol، Amoxicillin، Ibuprofen");
    tapKey("qvRepeat");
    // A second repeat while the first still asks adds nothing of its own.
    auto again = c->repeat();
    // The name Amoxicillin does not contain "Penicillin", so this hit comes from the drug's class;
    // Ibuprofen below hits by its name.
    const QString first = answerConfirm(false);
    EXPECT_TRUE(first.contains("Amoxicillin") && first.contains("Penicillin")) << first.toStdString();
    const QString second = answerConfirm(true);
    EXPECT_TRUE(second.contains("Ibuprofen")) << second.toStdString();
    ASSERT_TRUE(waitFor([&] { return c->lines().size() == 3; }));
    // Gives a question that should not come the time to appear before its absence is checked.
    QTest::qWait(50);
    EXPECT_FALSE(dialogOpen("confirm")) << "no third question";
    EXPECT_EQ(qrxtDrugs(c->lines()),
              (QStringList{"Paracetamol|500 mg", "Ibuprofen|400 mg", "Omeprazole|20 mg"}));
    EXPECT_EQ(c->lines()[0].Dose, "") << "the line already there is left as it was";
    EXPECT_EQ(shownText("qvRxCount"), "3 drugs");
    // The second repeat is run to its end before the lines are counted again, so a late addition
    // would show.
    testing_support::run(std::move(again));
    EXPECT_EQ(c->lines().size(), 3);
}

TEST_F(QuickRxCardTest, RepeatingWithoutAnEarlierPrescriptionSaysSoAndChangesNothing) {
    // No earlier prescription and one without lines must behave alike.
    for (const std::optional<MedRx>& last :
         {std::optional<MedRx>(), std::optional<MedRx>(MedRx("rx-empty"))}) {
        QuickRxCard* c = card();
        c->setLastRx(last);
        QTest::qWait(20);
        EXPECT_FALSE(visibleIn(c, "qvRepeat")) << "no panel without earlier lines";
        int edits = 0;
        QObject::connect(c, &QuickRxCard::edited, [&] { ++edits; });
        // Called directly because the panel with its button is hidden. The task is held and run
        // only after the alert is answered, since it waits for that answer.
        auto repeating = c->repeat();
        EXPECT_EQ(answerAlert(), L::t("med.rxNoLast"));
        testing_support::run(std::move(repeating));
        EXPECT_TRUE(c->lines().isEmpty());
        EXPECT_EQ(edits, 0);
        nav->pop();
        QTest::qWait(10);
    }
}

// A compound's parts go in front of its instructions, and the joined text is cut to 300
// characters. A plain material keeps its strength and its instructions as they are.
TEST_F(QuickRxCardTest, ACompoundsLineStartsWithItsPartsAndIsCutAtThreeHundred) {
    essentials([](MedEssentials& m) {
        MedMaterial paste;
        paste.name = "Zinc paste";
        paste.form = "Paste";
        paste.strength = "20%";
        paste.compound = true;
        paste.parts = {MedPart{"Zinc oxide", "10", "g"}};
        // Long enough to pass the limit even without the parts in front.
        paste.instructions = QString(400, QLatin1Char('x'));
        MedMaterial plain;
        plain.name = "Zinc drops";
        plain.strength = "5 mg";
        plain.instructions = "after meals";
        // A compound with no parts, whose instructions must stay bare.
        MedMaterial bare;
        bare.name = "Zinc mix";
        bare.compound = true;
        bare.instructions = "shake";
        m.materials = {paste, plain, bare};
        // Four more make seven materials that match "zinc", so the limit of five hits is reached.
        for (int i = 0; i < 4; ++i) {
            MedMaterial more;
            more.name = QStringLiteral("Zinc extra %1").arg(i);
            m.materials << more;
        }
    });
    QuickRxCard* c = card();
    // Typed in capitals to show that the clinic's materials are found in any letter case.
    typeSearch(c, "qvDrugSearch", "ZINC");
    ASSERT_TRUE(waitFor([&] { return c->materialHits().size() == 5; })) << "the first five of the clinic's";
    EXPECT_EQ(shownText("qvMineHit-0"), "★ ⚗ Zinc paste");
    EXPECT_EQ(shownText("qvMineHit-1"), "★ Zinc drops 5 mg");
    tapKey("qvMineHit-0");
    ASSERT_TRUE(waitFor([&] { return c->lines().size() == 1; }));
    const MedRxLine paste = c->lines()[0];
    EXPECT_EQ(paste.Strength, "") << "a compound has no strength";
    EXPECT_EQ(paste.Instructions.size(), 300);
    // The two marks are Unicode's left-to-right embedding and its end, which keep the parts in
    // reading order inside right-to-left text. Marks, parts and dash take 1 + 15 + 1 + 3 = 20
    // characters, so 280 of the 400 x's remain.
    EXPECT_TRUE(paste.Instructions.startsWith(QChar(0x202A) + QStringLiteral("Zinc oxide 10 g") +
                                              QChar(0x202C) + " — xxx"));
    EXPECT_EQ(c->findChild<Field*>("qvDrugSearch")->text(), "") << "the search is cleared";
    EXPECT_TRUE(c->materialHits().isEmpty());
    // The full name narrows the hits, so the wanted material is now the first row.
    searchAndTap(c, "zinc mix", "qvMineHit-0");
    ASSERT_TRUE(waitFor([&] { return c->lines().size() == 2; }));
    EXPECT_EQ(c->lines()[1].Instructions, "shake") << "no parts, no marks";
    searchAndTap(c, "zinc drops", "qvMineHit-0");
    ASSERT_TRUE(waitFor([&] { return c->lines().size() == 3; }));
    EXPECT_EQ(c->lines()[2].Strength, "5 mg");
    EXPECT_EQ(c->lines()[2].Instructions, "after meals");
}

TEST_F(QuickRxCardTest, AnUnlistedDrugIsCheckedByNameAndARefusalAddsNothing) {
    struct Case {
        const char* typed;
        bool asks;
    };
    // Allergies: "Penicillin" and "Ibuprofen"; "ab" is too short to hit anything.
    patient.Safety << MedSafetyItem{1, "ab", {}};
    patient.SafetyJson = MedPatient::safetyJsonOf(patient.Safety);
    // The match ignores letter case and works both ways: "IBUPROFEN gel" contains an allergy, and
    // "Penicil" is a part of one. "Cabbage tea" contains "ab" and still raises no question,
    // because that entry is too short.
    for (const Case& k : {Case{"IBUPROFEN gel", true}, Case{"Penicil", true}, Case{"Cabbage tea", false}}) {
        QuickRxCard* c = card();
        searchAndTap(c, k.typed, "qvDrugFree");
        if (k.asks) {
            const QString message = answerConfirm(false);
            EXPECT_TRUE(message.contains(k.typed)) << k.typed << ": " << message.toStdString();
            QTest::qWait(20);
            EXPECT_TRUE(c->lines().isEmpty()) << k.typed;
            EXPECT_EQ(c->findChild<Field*>("qvDrugSearch")->text(), k.typed) << "a refusal keeps the search";
            // The search text is still there, so the same row can be tapped without typing. The
            // question comes again, as a refusal is not remembered.
            tapKey("qvDrugFree");
            answerConfirm(true);
        }
        ASSERT_TRUE(waitFor([&] { return c->lines().size() == 1; })) << k.typed;
        EXPECT_EQ(c->lines()[0].Drug, k.typed);
        EXPECT_FALSE(dialogOpen("confirm")) << k.typed;
        nav->pop();
        QTest::qWait(10);
    }
}

// A frequent line carries no drug class, so the card looks it up by name in the catalogue. Neither
// spelling contains "Penicillin", so only a class found there can raise the question.
TEST_F(QuickRxCardTest, AFrequentLineTakesTheCatalogueClassOnlyWhenSpelledExactly) {
    struct Case {
        const char* drug;
        bool asks;
    };
    for (const Case& k : {Case{"Amoxicillin", true}, Case{"AMOXICILLIN", false}}) {
        QuickRxCard* c = card();
        c->setFrequent({qrxtLine(k.drug, "500 mg")});
        QTest::qWait(20);
        tapKey("qvDrugTile-0");
        if (k.asks) EXPECT_TRUE(answerConfirm(true).contains("Penicillin")) << k.drug;
        ASSERT_TRUE(waitFor([&] { return c->lines().size() == 1; })) << k.drug;
        EXPECT_FALSE(dialogOpen("confirm")) << k.drug;
        nav->pop();
        QTest::qWait(10);
    }
}

// Answers are held back and released by hand, so that an older one can arrive after a newer one.
TEST_F(QuickRxCardTest, OnlyTheNewestSearchAnswerIsShown) {
    // Built here instead of through card(), so the replaced search is in place before the card is
    // shown.
    auto* c = new QuickRxCard(patient, MedVisit{});
    // Shared with the search function, which keeps it alive for answers that are still waiting.
    auto held = std::make_shared<Held>();
    QList<int> maxes;
    c->_setSearch([held, &maxes](QString q, int max) {
        maxes << max;
        return heldAnswer<DrugItem>(held, q, [](QString query) {
            return QList<DrugItem>{DrugItem(query + " answer", "Tablet", "1 mg")};
        });
    });
    host(c);
    typeSearch(c, "qvDrugSearch", "par");
    typeSearch(c, "qvDrugSearch", "parac");
    // The newer query is answered first. The older "par" then arrives last and must not replace
    // what is shown.
    held->released << "parac";
    ASSERT_TRUE(waitFor([&] { return held->answered.contains("parac"); }));
    // Lets the card handle the answer; the wait above only knows that it was given.
    QTest::qWait(10);
    held->released << "par";
    ASSERT_TRUE(waitFor([&] { return held->answered.contains("par"); }));
    QTest::qWait(10);
    ASSERT_EQ(c->drugHits().size(), 1);
    EXPECT_EQ(c->drugHits()[0].name, "parac answer");
    EXPECT_EQ(shownText("qvDrugHit-0"), "parac answer 1 mg · Tablet");
    // One search for each typed text, each asking for at most eight drugs. Checked before the next
    // typing adds to the list.
    EXPECT_EQ(maxes, (QList<int>{8, 8}));
    typeSearch(c, "qvDrugSearch", "ome");
    // A single space counts as an empty search: it drops the pending "ome" and offers no unlisted
    // drug.
    typeSearch(c, "qvDrugSearch", " ");
    held->released << "ome";
    ASSERT_TRUE(waitFor([&] { return held->answered.contains("ome"); }));
    QTest::qWait(10);
    EXPECT_TRUE(c->drugHits().isEmpty()) << "a cleared field drops the answer on its way";
    EXPECT_FALSE(visibleIn(c, "qvDrugFree"));
}

TEST_F(QuickRxCardTest, EditingALineReplacesItsFourTextsOnOkOnly) {
    MedVisit v;
    v.Rx = MedRx("", "", "", {qrxtLine("Paracetamol", "500 mg", "1", "daily")});
    QuickRxCard* c = card(false, v);
    // Cancel comes first, so the line is still the original one when the second pass presses OK.
    for (bool ok : {false, true}) {
        tapKey("qvRxEdit-0");
        QDialog* d = dialog("rxEdit");
        ASSERT_TRUE(d);
        // Every field gets its own key as text, which would show two fields being swapped. The
        // spaces around it must be trimmed on OK.
        for (const char* key : {"rxEditDose", "rxEditFreq", "rxEditDur", "rxEditInstr"})
            d->findChild<Field*>(key)->setText(QStringLiteral(" %1 ").arg(key));
        if (!ok) picture("quick-rx-edit");
        tapIn(d, ok ? "rxEdit-ok" : "rxEdit-cancel");
        ASSERT_TRUE(waitFor([] { return !dialogOpen("rxEdit"); }));
        QTest::qWait(20);
        const MedRxLine line = c->lines()[0];
        if (!ok) {
            EXPECT_EQ(line.Dose, "1");
            EXPECT_EQ(line.Frequency, "daily");
            EXPECT_EQ(line.Instructions, "");
            continue;
        }
        EXPECT_EQ(line.Dose, "rxEditDose");
        EXPECT_EQ(line.Frequency, "rxEditFreq");
        EXPECT_EQ(line.Duration, "rxEditDur");
        EXPECT_EQ(line.Instructions, "rxEditInstr");
        EXPECT_EQ(line.Drug, "Paracetamol");
        EXPECT_EQ(textOf("qvRxDetails-0"), "rxEditDose · rxEditFreq · rxEditDur · rxEditInstr");
    }
    tapKey("qvRxRemove-0");
    QTest::qWait(20);
    EXPECT_TRUE(c->lines().isEmpty());
    // The copy still holds the old prescription, so writing an empty card has to remove it and not
    // just leave it alone.
    MedVisit back = v;
    c->writeInto(back);
    EXPECT_FALSE(back.Rx) << "no line, no prescription";
}

TEST_F(QuickRxCardTest, PicturesOfTheCardNarrowAndWide) {
    const QList<MedRxLine> frequent{
        MedRxLine{"Paracetamol", "Tablet", "500 mg", "1 tablet", "3 times daily", "", ""},
        MedRxLine{"Amoxicillin", "Capsule", "500 mg", "1 capsule", "3 times daily", "7 days", ""},
        MedRxLine{"Omeprazole", "Capsule", "20 mg", "1 capsule", "daily", "", ""},
        MedRxLine{"Cetirizine", "Tablet", "10 mg", "1 tablet", "at night", "", ""},
        MedRxLine{"Salbutamol", "Inhaler", "100 mcg", "2 puffs", "as needed", "", ""}};
    MedVisit v;
    // One line is also among the frequent drugs and the other is not, so the pictures hold both
    // sorts.
    v.Rx = MedRx(
        "", "", "",
        {frequent[0], MedRxLine{"Vitamin D", "Drops", "400 IU", "1 drop", "daily", "1 month", "with milk"}});
    const MedRx last("rx-old", "", "", {frequent[2], frequent[3], frequent[4], frequent[1]});
    for (bool wide : {false, true}) {
        QuickRxCard* c = card(wide, v);
        c->setFrequent(frequent);
        c->setLastRx(last);
        // No search was replaced here, so the hits come from the real catalogue, and the pictures
        // include an open result list.
        typeSearch(c, "qvDrugSearch", "Amox");
        ASSERT_TRUE(waitFor([&] { return !c->drugHits().isEmpty(); }));
        EXPECT_TRUE(c->drugHits().first().label().startsWith("Amoxicillin"))
            << "the shipped catalogue by default";
        QTest::qWait(30);
        cardShots(wide ? "rx-card-wide" : "rx-card-narrow");
        nav->pop();
        QTest::qWait(10);
    }
}
