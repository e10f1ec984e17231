#include <gtest/gtest.h>

#include "data/med_store_fixture.h"

using testing_support::run;

namespace {

class ConsentUses : public MedStoreTest {
  protected:
    void attachment(const QString& id, const QString& caption, const QString& kind = "consent",
                    int removed = 0, const QString& scope = slug, const QVariant& formId = {}) {
        insertRow(*db, "MedAttachment",
                  {{"Id", id},
                   {"Scope", scope},
                   {"PatientId", "p1"},
                   {"Kind", kind},
                   {"Caption", caption},
                   {"Removed", removed},
                   {"TakenAt", "2026-03-01T10:00:00"},
                   {"FormId", formId}});
    }
};

TEST_F(ConsentUses, SignedConsentsCountByTheTitleBeforeTheFirstSeparator) {
    const QString title = QString::fromUtf8("موافقة على إجراء طبي");
    attachment("a1", title);
    attachment("a2", title + QString::fromUtf8(" · قلع ضرس · ثانٍ"));
    attachment("a3", QString::fromUtf8("  Photo consent  · face"));
    attachment("a4", QString::fromUtf8(" · no title"));
    attachment("a5", "   ");
    attachment("a6", title, "consent", 1);              // removed
    attachment("a7", title, "photo");                   // another kind
    attachment("a8", title, "consent", 0, "clinic-b");  // another clinic
    const QHash<QString, int> uses = run(MedStore::consentUses(slug));
    EXPECT_EQ(uses.size(), 2);
    EXPECT_EQ(uses.value(title), 2);
    EXPECT_EQ(uses.value("Photo consent"), 1);
    EXPECT_TRUE(run(MedStore::consentUses("clinic-c")).isEmpty());
}

// A consent signed in English carries the English title in its caption; the form id it keeps still
// counts it under its form, and it is not counted a second time by its caption.
TEST_F(ConsentUses, ConsentsThatKeepTheirFormCountByTheFormWhateverTheirCaption) {
    attachment("a1", "Consent to a procedure · extraction", "consent", 0, slug, "s1");
    attachment("a2", QString::fromUtf8("موافقة على إجراء طبي"), "consent", 0, slug, "s1");
    attachment("a3", "Photo consent", "consent", 0, slug, "c4");
    attachment("a4", "Photo consent", "consent", 1, slug, "c4");  // removed
    attachment("a5", "Photo consent", "consent", 0, "clinic-b", "c4");
    attachment("a6", "Signed consent");  // a paper consent names no form
    const QHash<QString, int> forms = run(MedStore::consentFormUses(slug));
    EXPECT_EQ(forms, (QHash<QString, int>{{"s1", 2}, {"c4", 1}}));
    EXPECT_EQ(run(MedStore::consentUses(slug)), (QHash<QString, int>{{"Signed consent", 1}}));
}

}  // namespace
