// The quick visit's diagnosis card driven through its widgets: the primary rule, the same
// diagnosis by code or by free text, only the newest search answer shown, the frequent tiles of
// each layout, the specialty of the search, and pictures of the card.
#include "ui/pages/quick_visit/quick_dx_card.h"

#include "ui/pages/quick_visit/quick_cards_fixture.h"

namespace {

// The queries in the tests rely on these titles: "hypert" and "essential" find only I10, "type"
// and "diab" only E11, "asth" only J45, while "t" finds all three. A new entry must not match the
// narrow ones.
const QList<IcdItem> kQdxtCatalogue{
    {"I10", "Essential hypertension", "ارتفاع ضغط الدم الأساسي", {"general"}},
    {"E11", "Type 2 diabetes", "", {"general"}},
    {"J45", "Asthma", "الربو", {"general"}},
};

// The catalogue entries whose English title holds the query, as the held searches answer.
QList<IcdItem> qdxtMatching(const QString& query) {
    // Ignores case and looks at the English title alone; an empty query would match every entry,
    // since each text contains the empty string.
    QList<IcdItem> out;
    for (const IcdItem& i : kQdxtCatalogue)
        if (i.en.contains(query, Qt::CaseInsensitive)) out << i;
    return out;
}

// Writes each diagnosis on one line for comparison: a star for the primary, the code and a bar if
// there is a code, then the text. A coded primary becomes "*I10|Essential hypertension", a plain
// free text "Tired".
QStringList qdxtShown(const QList<MedDx>& list) {
    QStringList out;
    for (const MedDx& d : list)
        out << (d.IsPrimary ? QStringLiteral("*") : QString()) +
                   (d.Code.isEmpty() ? QString() : d.Code + "|") + d.Text;
    return out;
}

}  // namespace

// card() puts a card on a page with a search that answers at once and notes what it was asked for;
// searchAndTap() then makes one choice through the search field, and qdxtShown() turns the chosen
// list into text to compare. Widgets are tapped by object names that repeat from card to card, so
// a test that uses several cards pops each page before it makes the next.
class QuickDxCardTest : public QuickCardsTest {
  protected:
    // A card on a new visit whose searches answer at once from the small catalogue above.
    QuickDxCard* card(bool wide = false, const QString& tpl = QStringLiteral("general")) {
        // The visit's template is what the card derives its search specialty from.
        MedVisit v;
        v.Template = tpl;
        auto* c = new QuickDxCard(v, wide);
        c->_setSearch([this](QString q, QString specialty, int max) -> QCoro::Task<QList<IcdItem>> {
            specialties << specialty;
            maxes << max;
            co_return qdxtMatching(q);
        });
        return host(c, wide ? 1200 : 720);
    }
    void searchAndTap(QuickDxCard* c, const QString& query, const QString& key) {
        typeSearch(c, "qvDxSearch", query);
        // The hits arrive after the typing, so the row is awaited before it is tapped. If it never
        // comes, the ASSERT ends this helper but not the test.
        ASSERT_TRUE(waitFor([&] { return visibleIn(c, key); })) << key.toStdString();
        tapKey(key);
    }
    QString searchText(QuickDxCard* c) { return c->findChild<Field*>("qvDxSearch")->text(); }

    // One entry for each search, in order, gathered over all the cards of a test; a test that
    // makes several cards must clear the list itself.
    QStringList specialties;
    QList<int> maxes;
};

TEST_F(QuickDxCardTest, TheFirstChosenIsPrimaryAndRemovingThePrimaryPassesItOn) {
    QuickDxCard* c = card();
    int edits = 0;
    QObject::connect(c, &QuickDxCard::edited, [&] { ++edits; });
    EXPECT_TRUE(visibleIn(c, "qvDxNone"));
    searchAndTap(c, "hypert", "qvDxHit-0");
    searchAndTap(c, "diab", "qvDxHit-0");
    // No catalogue title holds "Tired", so it is taken through the free text row and gets no code.
    searchAndTap(c, "Tired", "qvDxFree");
    EXPECT_EQ(qdxtShown(c->diagnoses()),
              (QStringList{"*I10|Essential hypertension", "E11|Type 2 diabetes", "Tired"}));
    // One signal for each choice: typing and searching alone do not count as an edit. The three
    // removals below bring it to 6.
    EXPECT_EQ(edits, 3);
    EXPECT_EQ(maxes, (QList<int>{8, 8, 8})) << "at most eight hits a search";
    EXPECT_EQ(shownText("qvDxChip-0"), "I10 · Essential hypertension");
    EXPECT_EQ(shownText("qvDxChip-2"), "Tired");
    EXPECT_FALSE(visibleIn(c, "qvDxNone"));
    tapKey("qvDxChip-0");
    EXPECT_EQ(qdxtShown(c->diagnoses()), (QStringList{"*E11|Type 2 diabetes", "Tired"})) << "the first left";
    // The chips are numbered anew after each removal: with I10 gone, diabetes is chip 0 and
    // "Tired" has moved from 2 to 1.
    tapKey("qvDxChip-1");
    EXPECT_EQ(qdxtShown(c->diagnoses()), (QStringList{"*E11|Type 2 diabetes"}));
    tapKey("qvDxChip-0");
    EXPECT_TRUE(c->diagnoses().isEmpty());
    EXPECT_TRUE(visibleIn(c, "qvDxNone"));
    EXPECT_EQ(edits, 6);
    MedVisit back;
    // Starts with an old diagnosis to prove that writeInto() replaces the visit's list; if it only
    // added, an emptied card would leave the old entry in the visit.
    back.Dx = {MedDx{"X", "stale", true}};
    c->writeInto(back);
    EXPECT_TRUE(back.Dx.isEmpty());
}

TEST_F(QuickDxCardTest, TheSameDiagnosisGoesByCodeOrByAFreeTextWithoutOne) {
    struct Pick {
        const char* query;
        const char* key;
    };
    struct Case {
        const char* name;
        QList<Pick> picks;
        QStringList chosen;
    };
    // A diagnosis with a code is known by its code, and one without by its exact text, case
    // included. The second case therefore keeps two entries with the same words, one coded and one
    // not.
    const Case cases[] = {
        {"a code already chosen adds nothing",
         {{"hypert", "qvDxHit-0"}, {"essential", "qvDxHit-0"}},
         {"*I10|Essential hypertension"}},
        {"a free text equal to a coded one's text is another diagnosis",
         {{"hypert", "qvDxHit-0"}, {"Essential hypertension", "qvDxFree"}},
         {"*I10|Essential hypertension", "Essential hypertension"}},
        {"the same free text twice is one", {{"Tired", "qvDxFree"}, {"Tired", "qvDxFree"}}, {"*Tired"}},
        {"free texts differing in case are two",
         {{"Tired", "qvDxFree"}, {"tired", "qvDxFree"}},
         {"*Tired", "tired"}},
    };
    for (const Case& k : cases) {
        QuickDxCard* c = card();
        for (const Pick& p : k.picks) {
            searchAndTap(c, p.query, p.key);
            // Each pick must reset the search, or the next query would start among old hits.
            EXPECT_EQ(searchText(c), QString()) << k.name << ": the search is cleared after each pick";
            EXPECT_TRUE(c->hits().isEmpty()) << k.name;
            EXPECT_FALSE(visibleIn(c, "qvDxFree")) << k.name;
        }
        EXPECT_EQ(qdxtShown(c->diagnoses()), k.chosen) << k.name;
        nav->pop();
        QTest::qWait(10);
    }
}

TEST_F(QuickDxCardTest, OnlyTheNewestSearchAnswerIsShown) {
    MedVisit v;
    auto* c = new QuickDxCard(v);
    // Shared with the waiting searches, which may still need it after the function that started
    // them has returned.
    auto held = std::make_shared<Held>();
    c->_setSearch([held](QString q, QString, int) {
        return heldAnswer<IcdItem>(held, q, [](QString query) { return qdxtMatching(query); });
    });
    host(c);
    // The older query is the broader one: "t" would give three hits and "type" gives one, so an
    // old answer that replaced the new one would show in the count.
    typeSearch(c, "qvDxSearch", "t");
    typeSearch(c, "qvDxSearch", "type");
    held->released << "type";
    ASSERT_TRUE(waitFor([&] { return held->answered.contains("type"); }));
    // A query is noted as answered just before its answer is handed over, so the card needs a
    // moment more to receive it.
    QTest::qWait(10);
    ASSERT_EQ(c->hits().size(), 1);
    EXPECT_EQ(c->hits()[0].code, "E11");
    // Released last, so the first query's answer arrives after the second's.
    held->released << "t";
    ASSERT_TRUE(waitFor([&] { return held->answered.contains("t"); }));
    QTest::qWait(10);
    ASSERT_EQ(c->hits().size(), 1) << "the slower, older answer is dropped";
    EXPECT_EQ(c->hits()[0].code, "E11");
    EXPECT_TRUE(visibleIn(c, "qvDxHit-0"));
    EXPECT_FALSE(visibleIn(c, "qvDxHit-1"));
    // Clearing the field drops an answer still on its way.
    typeSearch(c, "qvDxSearch", "asth");
    typeSearch(c, "qvDxSearch", "");
    held->released << "asth";
    ASSERT_TRUE(waitFor([&] { return held->answered.contains("asth"); }));
    QTest::qWait(10);
    EXPECT_TRUE(c->hits().isEmpty());
    EXPECT_FALSE(visibleIn(c, "qvDxHit-0"));
    EXPECT_FALSE(visibleIn(c, "qvDxFree"));
    EXPECT_EQ(held->asked, (QStringList{"t", "type", "asth"})) << "a blank query asks nothing";
}

TEST_F(QuickDxCardTest, FrequentTilesTwelveWideNineNarrowAndAChosenOneShowsAsItsTile) {
    QList<MedDx> frequent;
    // Thirteen entries, one more than the widest layout shows, so that the limit is really met.
    // Their codes are padded to two digits, Z00 to Z12.
    for (int i = 0; i < 13; ++i)
        frequent << MedDx{QStringLiteral("Z%1").arg(i, 2, 10, QLatin1Char('0')),
                          QStringLiteral("Often %1").arg(i), false};
    // Entry 2 has only a text and entry 3 only a code, so that a choice can be matched to its tile
    // in both ways.
    frequent[2] = MedDx{QString(), QStringLiteral("Check-up"), false};
    frequent[3] = MedDx{QStringLiteral("I10"), QString(), false};
    struct Case {
        bool wide;
        int tiles, columns;
    };
    // Narrow shows nine tiles in rows of three, wide twelve in rows of six.
    for (const Case& k : {Case{false, 9, 3}, Case{true, 12, 6}}) {
        QuickDxCard* c = card(k.wide);
        c->setFrequent(frequent);
        QTest::qWait(20);
        const QStringList tiles = squares(c, "qvDxTile-");
        ASSERT_EQ(tiles.size(), k.tiles) << "wide " << k.wide;
        EXPECT_EQ(tiles.last(), QStringLiteral("qvDxTile-%1").arg(k.tiles - 1));
        EXPECT_EQ(firstRowOf(c, "qvDxTile-"), k.columns) << "wide " << k.wide;
        EXPECT_FALSE(visibleIn(c, "qvDxNone")) << "tiles stand in for the empty line";
        tapKey("qvDxTile-0");
        // Chosen from the search, a frequent one shows the same way: as its selected tile.
        searchAndTap(c, "hypert", "qvDxHit-0");
        searchAndTap(c, "Check-up", "qvDxFree");
        searchAndTap(c, "Asthma", "qvDxHit-0");
        // I10 belongs to tile 3 by its code although that tile has no text, and "Check-up" to tile
        // 2 by its text. Asthma is in none of the frequent entries.
        EXPECT_EQ(qdxtShown(c->diagnoses()),
                  (QStringList{"*Z00|Often 0", "I10|Essential hypertension", "Check-up", "J45|Asthma"}));
        QTest::qWait(20);
        for (const char* on : {"qvDxTile-0", "qvDxTile-2", "qvDxTile-3"})
            EXPECT_TRUE(c->findChild<QuickSquare*>(on)->selected()) << on;
        EXPECT_FALSE(c->findChild<QuickSquare*>("qvDxTile-1")->selected());
        EXPECT_EQ(c->findChild<QuickSquare*>("qvDxTile-3")->title(), "I10")
            << "a tile without a text shows its code";
        EXPECT_FALSE(visibleIn(c, "qvDxChip-0"));
        EXPECT_FALSE(visibleIn(c, "qvDxChip-1"));
        EXPECT_FALSE(visibleIn(c, "qvDxChip-2"));
        // A chip keeps its place in the chosen list as its number: asthma was chosen fourth, so it
        // is chip 3 even though no other chip is shown.
        EXPECT_TRUE(visibleIn(c, "qvDxChip-3")) << "only the one without a tile is a chip";
        // A second tap on a chosen tile removes it; the first left becomes primary.
        tapKey("qvDxTile-0");
        // I10 was second in the list and moves up when Z00 is taken out.
        EXPECT_EQ(qdxtShown(c->diagnoses()).first(), "*I10|Essential hypertension");
        QTest::qWait(20);
        EXPECT_FALSE(c->findChild<QuickSquare*>("qvDxTile-0")->selected());
        nav->pop();
        QTest::qWait(10);
    }
}

TEST_F(QuickDxCardTest, TheSearchReadsTheVisitsSpecialtyOrGeneral) {
    struct Case {
        const char* tpl;
        const char* specialty;
    };
    // A template that is no known specialty, like "cardio-x", or an empty one falls back to
    // general.
    for (const Case& k : {Case{"dental", "dental"}, Case{"general", "general"}, Case{"cardio-x", "general"},
                          Case{"", "general"}}) {
        // Without this the wait below would be satisfied at once by the last round's entry, and
        // the check would compare the wrong search.
        specialties.clear();
        QuickDxCard* c = card(false, QString::fromLatin1(k.tpl));
        EXPECT_EQ(c->specialty(), k.specialty) << k.tpl;
        typeSearch(c, "qvDxSearch", "asth");
        ASSERT_TRUE(waitFor([&] { return !specialties.isEmpty(); })) << k.tpl;
        EXPECT_EQ(specialties.last(), k.specialty) << k.tpl;
        nav->pop();
        QTest::qWait(10);
    }
}

TEST_F(QuickDxCardTest, TheCatalogueSearchFindsAndPicturesShowTheCard) {
    MedVisit v;
    // Asthma is also among the frequent ones below and so shows as a selected tile, while the
    // cough has no tile and shows as a chip; the pictures hold both.
    v.Dx = {MedDx{"J45", "Asthma", true}, MedDx{QString(), QStringLiteral("Seasonal cough"), false}};
    // No search is set here, so the card uses its own default one.
    auto* c = host(new QuickDxCard(v));
    c->setFrequent({MedDx{"J45", "Asthma", false}, MedDx{"J00", "Common cold", false},
                    MedDx{"I10", "Hypertension", false}, MedDx{"E11.9", "Type 2 diabetes", false}});
    typeSearch(c, "qvDxSearch", "hypert");
    ASSERT_TRUE(waitFor([&] { return !c->hits().isEmpty(); }));
    // Looks for I10 anywhere among the hits, so the test does not depend on the order of the
    // catalogue's answers.
    EXPECT_TRUE(std::any_of(c->hits().begin(), c->hits().end(), [](const IcdItem& i) {
        return i.code == "I10";
    })) << "the shipped catalogue answers by default";
    EXPECT_LE(c->hits().size(), 8);
    QTest::qWait(30);
    cardShots("dx-card-narrow");
    typeSearch(c, "qvDxSearch", "");
    nav->pop();
    QTest::qWait(10);
    auto* wide = host(new QuickDxCard(v, true), 1200);
    wide->setFrequent({MedDx{"J45", "Asthma", false}, MedDx{"J00", "Common cold", false},
                       MedDx{"I10", "Hypertension", false}, MedDx{"E11.9", "Type 2 diabetes", false},
                       MedDx{"K21", "Reflux", false}, MedDx{"M54.5", "Low back pain", false},
                       MedDx{"N39.0", "Urinary infection", false}});
    QTest::qWait(30);
    cardShots("dx-card-wide");
}
