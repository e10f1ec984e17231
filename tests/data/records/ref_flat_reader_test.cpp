// The one-pass reading of a reference file gives what the full parse gives, or leaves the file to it.
#include <gtest/gtest.h>

#include "data/records/drug_item.h"
#include "data/records/ref_flat_reader.h"
#include "data/store/med_ref.h"

namespace {

// Gives the reference answer for the comparison below: the whole text becomes a JSON tree first,
// then DrugItem::fromJson converts its elements one by one, in file order.
QList<DrugItem> viaTree(const QByteArray& text) {
    QList<DrugItem> out;
    for (const OJson& e : OJson::parse(text.toStdString())) out.append(DrugItem::fromJson(e));
    return out;
}

// Flattens each entry to one line so that two lists compare with a single EXPECT_EQ and a failure
// prints readable text. An empty g and a g holding one empty text look the same here.
QStringList shown(const QList<DrugItem>& items) {
    QStringList out;
    for (const DrugItem& d : items)
        out.append(QStringList{d.name, d.f, d.st, d.ar, d.dose, d.freq, d.dur, d.g.join(u',')}.join(u'|'));
    return out;
}

}  // namespace

TEST(RefFlatReader, ReadsWhatTheFullParseReads) {
    const char* texts[] = {
        R"([])",
        R"([{"n": "Ibuprofen", "f": "Tablet", "st": "400 mg", "ar": "إيبوبروفين", "g": ["nsaid"], "dose": "1",
             "freq": "3 times daily", "dur": "5 days", "ped": false},
            {"n": "Zinc", "st": 50, "ar": null, "dose": true, "g": null, "other": "ignored", "ped": true}])",
        R"([{"n": "First", "n": "Last", "g": ["a"], "g": []}])",
        R"([{}, {"g": ["x", "y"]}])",
    };
    for (const char* text : texts) {
        // The reader has three outcomes: a list, nullopt when the full parse has to do the work,
        // and an exception for a file that is refused. Nullopt must fail here, because the
        // comparison after it dereferences the result.
        const std::optional<QList<DrugItem>> quick = ref_flat_reader::read<DrugItem>(QByteArray(text));
        ASSERT_TRUE(quick.has_value()) << text;
        EXPECT_EQ(shown(*quick), shown(viaTree(text))) << text;
    }
}

TEST(RefFlatReader, LeavesUnusualValuesToTheFullParse) {
    struct Case {
        const char* text;
        const char* field;  // what the full parse makes of it
    };
    const Case cases[] = {
        {R"([{"n": "A", "st": 2.5}])", "2.5"},
        {R"([{"n": "A", "st": {"v": 1}}])", R"({"v":1})"},
        {R"([{"n": "A", "st": ["1", "2"]}])", R"(["1","2"])"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(ref_flat_reader::read<DrugItem>(QByteArray(c.text)).has_value()) << c.text;
        // The same text has to succeed through _parseDrugs, with 2.5 kept as "2.5" and the nested
        // object or array kept as compact JSON text.
        const QList<DrugItem> parsed = MedRef::_parseDrugs(QByteArray(c.text));
        ASSERT_EQ(parsed.size(), 1) << c.text;
        EXPECT_EQ(parsed[0].st, QString::fromUtf8(c.field)) << c.text;
    }
}

TEST(RefFlatReader, RefusesWhatTheFullParseRefuses) {
    const char* texts[] = {
        "",
        "[",
        "not json",
        R"({"n": "A"})",
        R"("A")",
        R"([["A"]])",
        R"([{"n": "A"}, 3])",
        R"([{"g": ["nsaid", 1]}])",
        R"([{"g": ["nsaid", null]}])",
        R"([{"g": [["x"]]}])",
        R"([{"g": [{"x": 1}]}])",
        R"([{"g": "nsaid"}])",
        R"([{"n": "A"}] [])",
    };
    for (const char* text : texts) {
        // Refusal means an exception from both readers. A nullopt would fail this line, since it
        // promises that the full parse can still read the file.
        EXPECT_ANY_THROW(ref_flat_reader::read<DrugItem>(QByteArray(text))) << text;
        EXPECT_ANY_THROW(MedRef::_parseDrugs(QByteArray(text))) << text;
    }
}
