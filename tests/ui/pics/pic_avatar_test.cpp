/*
 * Checks how a stored picture entry and an item's own data together decide what an avatar shows:
 * an icon glyph, body areas, an initial or a photo. Entries go into the static PicStore, and
 * avatars look them up there by clinic, kind and id. The clinic comes from the session scope
 * unless the caller names one, so the fixture sets that scope and empties the store around its
 * tests. A photo appears some time after it is stored, so tests wait for the face to change. The
 * icon table, the name rules and the edit badge are tested without the fixture.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QSet>
#include <QTest>

#include "core/l10n/l10n.h"
#include "data/db_fixture.h"
#include "data/local/app_session.h"
#include "nuv_ui/body/body_areas.h"
#include "support/async.h"
#include "support/image_bytes.h"
#include "support/pictures.h"
#include "support/utf8.h"
#include "sync/catalogues/pic_store.h"
#include "ui/pics/med_icons.h"
#include "ui/pics/pic_avatar.h"
#include "ui/pics/pic_edit_badge.h"

using testing_support::run;

namespace {

class PicAvatarTest : public DbFolderTest {
  protected:
    void SetUp() override {
        DbFolderTest::SetUp();
        // Store and scope are static and outlast a test, so entries of an earlier one could
        // otherwise decide what this one sees. The part of the scope before the colon is the
        // clinic under which the tests store their entries.
        PicStore::_reset();
        AppSession::setScope("clinic-a:omar");
    }
    void TearDown() override {
        PicStore::_reset();
        AppSession::setScope("");
        DbFolderTest::TearDown();
    }
    // The tag stands for the photo: left empty, the entry has an icon and a colour but no photo.
    static MedPic entry(const QString& kind, const QString& ref, const QString& icon, int color,
                        const QString& tag = {}) {
        return MedPic{kind, ref, icon, color, tag};
    }
    static void keep(const QList<MedPic>& entries) {
        // The change is raised only after the entries are in, so whoever reads the store on that
        // signal finds them.
        run(PicStore::apply("clinic-a", entries, false));
        PicStore::changed().raise();
    }
};

TEST(MedIcons, TableHoldsFortyEightDistinctNamesWithTheFallbackFirst) {
    const QList<MedIcon>& all = MedIcons::all();
    ASSERT_EQ(all.size(), 48);
    EXPECT_EQ(all.first().name, "medical_services");
    EXPECT_EQ(all.first().glyph, 61705);
    // A set drops repeated names, so its size equals the table's only if all are distinct.
    QSet<QString> names;
    for (const MedIcon& i : all) names.insert(i.name);
    EXPECT_EQ(names.size(), 48);
    EXPECT_EQ(MedIcons::of("labs"), std::optional(57605));
    EXPECT_EQ(MedIcons::of("content_cut"), std::optional(57678));
    // The lookup is exact: Labs in another case is unknown, and a body area code is no icon name.
    for (const char* unknown : {"", "body_hf", "Labs", "person"})
        EXPECT_EQ(MedIcons::of(unknown), std::nullopt);
    // A tip that comes back as its own key has no text.
    for (const MedIcon& i : all)
        EXPECT_NE(L::t(MedIcons::tipKey(i.name)), MedIcons::tipKey(i.name)) << i.name.toStdString();
}

TEST(MedIcons, DeviceKindsHaveTheirDefaultIcons) {
    // The last three rows show that an unknown or empty kind falls back to the same icon as other.
    const std::pair<const char*, const char*> cases[] = {
        {"ct", "body_system"},         {"mri", "neurology"},      {"echo", "cardiology"},
        {"xray", "radiology"},         {"us", "sensors"},         {"laser-eye", "ophthalmology"},
        {"laser-skin", "dermatology"}, {"ecg", "monitor_heart"},  {"endo", "gastroenterology"},
        {"other", "vital_signs"},      {"holter", "vital_signs"}, {"", "vital_signs"},
    };
    for (const auto& [kind, icon] : cases) EXPECT_EQ(MedIcons::deviceDefault(kind), icon) << kind;
}

TEST(PicAvatarRules, InitialSkipsAbbreviatedTitles) {
    // Titles are skipped one after another, so "Prof. Dr. ward" gives W, but a title standing
    // alone still supplies its own letter. The script A takes two UTF-16 units, so taking just the
    // first would yield half a character.
    const std::pair<const char*, const char*> cases[] = {
        {"Dr. omar haddad", "O"},
        {"   ", ""},
        {"", ""},
        {"Dr.", "D"},
        {"  lina  ", "L"},
        {"د. سامي", "س"},
        {"𝒜lex Smith", "𝒜"},
        {"Prof. Dr. ward", "W"},
    };
    for (const auto& [name, initial] : cases) EXPECT_EQ(PicAvatar::initialOf(u8(name)), u8(initial)) << name;
}

TEST(PicAvatarRules, UserColourHashesTheTrimmedLowerCasedNameOverAllTen) {
    EXPECT_EQ(PicAvatar::userColor("Omar"), PicAvatar::userColor("  oMAR "));
    // The hash multiplies what it has by 31 and adds the next character code; the remainder by ten
    // is the colour. An empty name stays at 0, and "a" is 97, which gives 7.
    EXPECT_EQ(PicAvatar::userColor(""), 0);
    EXPECT_EQ(PicAvatar::userColor("a"), 7);
    // 97 × 31 + 98 = 3105: the colour the initials circle never takes.
    EXPECT_EQ(PicAvatar::userColor("ab"), 5);
    // Long enough to pass 2^31 on the way.
    EXPECT_EQ(PicAvatar::userColor("abcdefghijklmnop"), 6);
}

TEST_F(PicAvatarTest, WithoutPhotoEachKindShowsItsIconOrInitial) {
    // Each entry tests one rule: a plain icon and colour, an unknown icon with a colour beyond the
    // ten, a body area code, and an icon and colour on a user, where both are ignored.
    keep({entry("dept", "d2", "dentistry", 3), entry("dev", "x1", "nonsense", 12),
          entry("srv", "7", "body_hf", 4), entry("user", "lina", "cardiology", 6)});
    MedDeptItem lab{"d1", "Lab", "", 1};
    MedDeptItem clinic{"d3", "Clinic", "", 0};
    // The id is stored as d2, so this one is found only if case is ignored.
    MedDeptItem dental{"D2", "Dental", "", 0};
    MedDeviceItem other{"y1", "Monitor", "other"};
    MedDeviceItem later{"y2", "New", "holter"};
    MedDeviceItem odd{"X1", "Odd", "xray"};
    // The colour 12 becomes 0 instead of wrapping round to 2. The unknown icon of the same entry
    // gives way to the default of the device's kind, xray, and not to the 58960 shown for other.
    struct Case {
        const char* name;
        PicAvatar* avatar;
        PicAvatar::Face face;
        int color, glyph;
    } cases[] = {
        {"service dept without entry", PicAvatar::dept(lab), PicAvatar::Face::glyph, 0, 57605},
        {"clinical dept without entry", PicAvatar::dept(clinic), PicAvatar::Face::glyph, 0, 63493},
        {"dept entry, id in other case", PicAvatar::dept(dental), PicAvatar::Face::glyph, 3, 57510},
        {"device of kind other", PicAvatar::device(other), PicAvatar::Face::glyph, 0, 58960},
        {"device of a later kind", PicAvatar::device(later), PicAvatar::Face::glyph, 0, 58960},
        {"unknown icon, colour out of range", PicAvatar::device(odd), PicAvatar::Face::glyph, 0, 57637},
        {"service without entry", PicAvatar::service(9, "Cleaning"), PicAvatar::Face::glyph, 0, 61705},
        {"service with body areas", PicAvatar::service(7, "Laser"), PicAvatar::Face::body, 4, 61705},
        {"user ignores icon and colour", PicAvatar::user("lina", "Lina Saad"), PicAvatar::Face::initial,
         PicAvatar::userColor("lina"), 59389},
    };
    for (const Case& c : cases) {
        // The table holds bare pointers to avatars without a parent, so each is owned here and
        // deleted at the end of its pass.
        std::unique_ptr<PicAvatar> owned(c.avatar);
        EXPECT_EQ(c.avatar->face(), c.face) << c.name;
        EXPECT_EQ(c.avatar->colorIndex(), c.color) << c.name;
        // Only a glyph face is judged by its glyph; the number plays no part in the other rows.
        if (c.face == PicAvatar::Face::glyph) EXPECT_EQ(c.avatar->glyph(), c.glyph) << c.name;
    }
    std::unique_ptr<PicAvatar> laser(PicAvatar::service(7, "Laser"));
    EXPECT_EQ(laser->bodyAreas(), BodyAreas::parse("body_hf"));
    EXPECT_TRUE(laser->spec().roundedSquare);
    // Without a display name the initial comes from the user id. If that is blank too, there is no
    // initial and the person glyph stands in.
    std::unique_ptr<PicAvatar> unnamed(PicAvatar::user("sami", ""));
    EXPECT_EQ(unnamed->initial(), "S");
    std::unique_ptr<PicAvatar> blank(PicAvatar::user(" ", ""));
    EXPECT_EQ(blank->initial(), "");
    EXPECT_EQ(blank->glyph(), 59389);
}

TEST_F(PicAvatarTest, AStoredPhotoReplacesTheInitialAtTheAvatarsPixelSize) {
    auto avatar = std::unique_ptr<PicAvatar>(PicAvatar::user("omar", "Omar Haddad", {}, false, "who", 36));
    EXPECT_EQ(avatar->face(), PicAvatar::Face::initial);
    EXPECT_EQ(avatar->initial(), "O");

    QImage wide(300, 100, QImage::Format_RGB32);
    wide.fill(Qt::blue);
    // The middle third red: a cover crop keeps only it.
    for (int x = 100; x < 200; ++x)
        for (int y = 0; y < 100; ++y) wide.setPixelColor(x, y, Qt::red);
    // The avatar already exists and no change is raised here, so the save itself has to reach it.
    run(PicStore::keepSaved("clinic-a", "user", "omar", {entry("user", "omar", "", 0, "v1")},
                            testing_support::imageBytes(wide)));
    ASSERT_TRUE(testing_support::waitUntil([&] { return avatar->face() == PicAvatar::Face::photo; }));
    EXPECT_EQ(avatar->photo().size(), QSize(36, 36));
    // Columns 1 and 34 lie just inside the two edges of the 36 pixels. Squeezing in the full width
    // of 300 would make both blue.
    EXPECT_EQ(avatar->photo().pixelColor(1, 18), QColor(Qt::red));
    EXPECT_EQ(avatar->photo().pixelColor(34, 18), QColor(Qt::red));

    // A new photo: the old one stays until the new one is decoded.
    wide.fill(Qt::green);
    run(PicStore::keepSaved("clinic-a", "user", "omar", {entry("user", "omar", "", 0, "v2")},
                            testing_support::imageBytes(wide)));
    // Checked before any wait, so a fall back to the initial in between would be seen.
    EXPECT_EQ(avatar->face(), PicAvatar::Face::photo);
    ASSERT_TRUE(
        testing_support::waitUntil([&] { return avatar->photo().pixelColor(18, 18) == QColor(Qt::green); }));

    // The photo is removed: the initial again.
    run(PicStore::keepSaved("clinic-a", "user", "omar", {entry("user", "omar", "", 0, "")}, std::nullopt));
    // No wait here: nothing has to be decoded, so the face has changed by the time the save is
    // done.
    EXPECT_EQ(avatar->face(), PicAvatar::Face::initial);
}

TEST_F(PicAvatarTest, PhotoBytesThatDoNotDecodeLeaveTheIcon) {
    run(PicStore::keepSaved("clinic-a", "dept", "d1", {entry("dept", "d1", "labs", 2, "v1")},
                            QByteArray("not a picture")));
    MedDeptItem lab{"d1", "Lab", "", 1};
    std::unique_ptr<PicAvatar> avatar(PicAvatar::dept(lab));
    // A photo that fails causes no change to wait for, so a fixed pause gives the decoding time to
    // end.
    QTest::qWait(50);
    EXPECT_EQ(avatar->face(), PicAvatar::Face::glyph);
    // The entry's colour still counts although its photo is unusable; without an entry it would be
    // 0.
    EXPECT_EQ(avatar->colorIndex(), 2);
}

TEST_F(PicAvatarTest, AnotherClinicsPicturesAreLookedUpWhenNamed) {
    run(PicStore::apply("clinic-b", {entry("user", "omar", "", 0, "")}, false));
    run(PicStore::keepSaved("clinic-b", "user", "omar", {entry("user", "omar", "", 0, "v1")},
                            testing_support::imageBytes(QImage(8, 8, QImage::Format_RGB32))));
    std::unique_ptr<PicAvatar> here(PicAvatar::user("omar", "Omar"));
    std::unique_ptr<PicAvatar> there(PicAvatar::user("omar", "Omar", QStringLiteral("clinic-b")));
    // Waiting for the other clinic's avatar first gives this clinic's the same time to pick up a
    // photo wrongly.
    ASSERT_TRUE(testing_support::waitUntil([&] { return there->face() == PicAvatar::Face::photo; }));
    EXPECT_EQ(here->face(), PicAvatar::Face::initial);
}

TEST(PicEditBadge, BadgeSizeIsClampedAndTheWholeCircleTaps) {
    // The badge is 0.42 of the circle, kept between 14 and 20: 30 gives 12.6, raised to 14; 60
    // gives 25.2, cut to 20; 42 gives 17.64 as it is.
    const std::pair<double, double> sizes[] = {{30, 14}, {60, 20}, {42, 17.64}};
    for (const auto& [size, badge] : sizes) EXPECT_DOUBLE_EQ(PicEditBadge::badgeOf(size), badge) << size;

    int taps = 0;
    PicEditBadge edit(
        PicAvatar::user("omar", "Omar", {}, false, {}, 60), [&] { ++taps; }, 60);
    EXPECT_TRUE(edit.hasBadge());
    // The badge reaches 4 pixels past the 60 pixel circle, so the widget grows to 64 and the badge
    // fills 44 to 64 both ways.
    EXPECT_EQ(edit.size(), QSize(64, 64));
    EXPECT_EQ(edit.badgeRect(), QRectF(44, 44, 20, 20));
    EXPECT_EQ(edit.toolTip(), L::t("pic.change"));
    edit.show();
    QTest::mouseClick(&edit, Qt::LeftButton, {}, QPoint(30, 30));
    // This point is outside the avatar's circle, 42 pixels from its centre, but inside the badge.
    QTest::mouseClick(&edit, Qt::LeftButton, {}, QPoint(60, 60));
    EXPECT_EQ(taps, 2);

    // Without a callback there is nothing to tap for: no badge is made and the widget keeps the
    // avatar's size.
    PicEditBadge plain(PicAvatar::user("omar", "Omar", {}, false, {}, 60), {}, 60);
    EXPECT_FALSE(plain.hasBadge());
    EXPECT_EQ(plain.size(), QSize(60, 60));
    EXPECT_EQ(plain.findChild<QWidget*>("picBadge"), nullptr);
}

TEST_F(PicAvatarTest, DrawsEveryFace) {
    keep({entry("srv", "7", "body_hf", 4), entry("dept", "d2", "dentistry", 3), entry("dev", "x1", "", 8)});
    QWidget row;
    auto* box = new QHBoxLayout(&row);
    MedDeptItem dental{"d2", "Dental", "", 0};
    MedDeviceItem xray{"x1", "X-ray", "xray"};
    box->addWidget(PicAvatar::user("lina", "Lina Saad", {}, false, {}, 48));
    box->addWidget(PicAvatar::user("sami", "Sami", {}, true, {}, 48));
    box->addWidget(PicAvatar::dept(dental, 48));
    box->addWidget(PicAvatar::device(xray, 48));
    box->addWidget(PicAvatar::service(7, "Laser", 48));
    box->addWidget(new PicEditBadge(
        PicAvatar::service(9, "Other", 48), [] {}, 48));
    row.show();
    // Layout and painting get their turn before the row is grabbed. The check is only that a
    // picture was saved, not how it looks.
    QApplication::processEvents();
    EXPECT_FALSE(pictures::save(row.grab().toImage(), "pics", "avatars", "ltr").isEmpty());
}

}  // namespace
