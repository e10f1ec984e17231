// The devices card of the visit editor: the clinic's devices offered, uses added and stored with
// their results, a clinic without devices, a view-only visit and opening with a device to add.
#include <QTest>

#include "support/pictures.h"
#include "ui/pages/equipment/device_kinds.h"
#include "ui/pages/shifted_clock.h"
#include "ui/pages/visit/visit_fixture.h"
#include "ui/pics/pic_avatar.h"

// Besides seeding the clinic's device list, the helpers look into the choice sheet, whose entries
// are found by object names numbered from zero: sheet-item-0, sheet-item-1 and so on.
class VisitDevicesTest : public VisitUiTest {
  protected:
    // Must run before the steps that offer or name a device. The first device has a kind, a room
    // and a department that is in the list; the second has only a name and a kind, so both a full
    // and a bare entry are covered. Their order matters, because tests tap sheet-item-0 for d1 and
    // sheet-item-1 for d2.
    static void withDevices() {
        essentials([](MedEssentials& m) {
            m.devices = {MedDeviceItem{"d1", "Echo One", "echo", "", "Room 3", "gen"},
                         MedDeviceItem{"d2", "Laser", "laser-skin", "", "", ""}};
            m.depts = {MedDeptItem{"gen", "General", "", 0}};
        });
    }
    // Counts upward until a number has no widget, so a gap in the numbering would end the list
    // early. With no sheet open the result is empty, which a size check then reports as a failure
    // instead of a crash.
    QStringList sheetEntries() {
        QDialog* d = dialog("actionSheet");
        QStringList out;
        if (!d) return out;
        for (int i = 0;; ++i) {
            auto* e = d->findChild<QWidget*>(QStringLiteral("sheet-item-") + QString::number(i));
            if (!e) break;
            out << e->accessibleName();
        }
        return out;
    }
    // The entry itself must exist, as its lookup is used directly. Only an entry without a picture
    // gives an empty string.
    static QString entryIcon(QDialog* sheet, int i) {
        auto* pic = sheet->findChild<QWidget*>(QStringLiteral("sheet-item-") + QString::number(i))
                        ->findChild<PicAvatar*>();
        return pic ? pic->spec().defaultIcon : QString();
    }
};

TEST_F(VisitDevicesTest, UsesOfTheClinicsDevicesAreAddedEachWithItsTimeAndStoredTrimmed) {
    withDevices();
    VisitPage* page = openVisit();
    auto* card = page->findChild<FoldCard*>("foldCard-devices");
    ASSERT_TRUE(card);
    EXPECT_FALSE(card->isOpen()) << "closed while the visit has no uses";
    // The card starts folded, so it has to be opened before its hint and its add button can be
    // used.
    tapKey("fold-devices");
    EXPECT_TRUE(find("devVisitHint"));
    tapKey("addDevice");
    ASSERT_TRUE(dialog("actionSheet"));
    tapIn(dialog("actionSheet"), "sheet-item-1");
    // The row is polled for, since it need not be there yet when the tap returns. Without the wait
    // the next tap could run against a form that still has no row.
    ASSERT_TRUE(waitFor([page] { return page->form().deviceRows.size() == 1; }));
    // The same device is chosen a second time on purpose: two uses of one device are two rows, not
    // a duplicate to refuse.
    tapKey("addDevice");
    tapIn(dialog("actionSheet"), "sheet-item-1");
    ASSERT_TRUE(waitFor([page] { return page->form().deviceRows.size() == 2; }));
    EXPECT_EQ(page->form().deviceRows[0].DevId, "d2");
    EXPECT_TRUE(page->form().deviceRows[0].At.has_value());
    // Rows count from zero, so this is the second use. The spaces around the value must be gone
    // after storing, while the one inside "20 J/cm2" stays.
    typeInto(page, "devResult-1", "  20 J/cm2  ");
    shots("devices");
    // Copied now, because saving the draft closes the page and the stored visit is then looked up
    // by this id.
    const QString id = page->visit().Id;
    // Stored and queued only: the uses are read from this device's copy.
    AppSession::setOffline(true);
    tapKey("visitDraft");
    ASSERT_TRUE(closed());
    const auto kept = stored(id);
    ASSERT_TRUE(kept);
    ASSERT_EQ(kept->Devices.size(), 2);
    EXPECT_EQ(kept->Devices[1].Result, "20 J/cm2");
    // The device's name is stored with the use and not just its id, which is what lets a use be
    // shown after the device has left the clinic's list.
    EXPECT_EQ(kept->Devices[1].Name, "Laser");
}

TEST_F(VisitDevicesTest, EachDeviceOfTheChoiceLeadsWithItsPicture) {
    withDevices();
    openVisit();
    tapKey("fold-devices");
    tapKey("addDevice");
    QDialog* sheet = dialog("actionSheet");
    ASSERT_TRUE(sheet);
    // The loop relies on the sheet listing the devices in the order of this list, entry i for
    // device i.
    const QList<MedDeviceItem> devices = AppSession::med().devices;
    for (int i = 0; i < devices.size(); ++i) {
        auto* entry = sheet->findChild<QWidget*>(QStringLiteral("sheet-item-") + QString::number(i));
        ASSERT_TRUE(entry) << i;
        // Exactly one picture is required, so an entry that drew a second one would fail here and
        // not be judged by whichever came first.
        const QList<PicAvatar*> pics = entry->findChildren<PicAvatar*>();
        ASSERT_EQ(pics.size(), 1) << i;
        EXPECT_EQ(pics[0]->spec().kind, "dev");
        EXPECT_EQ(pics[0]->spec().itemId, devices[i].id);
        EXPECT_EQ(pics[0]->spec().label, devices[i].name);
        EXPECT_EQ(pics[0]->spec().size, 30);
        EXPECT_FALSE(pics[0]->spec().defaultIcon.isEmpty());
        EXPECT_EQ(pics[0]->face(), PicAvatar::Face::glyph) << "no photo stored";
    }
    EXPECT_NE(entryIcon(sheet, 0), entryIcon(sheet, 1)) << "each kind has its own icon";
    // The sheet is a window of its own.
    EXPECT_FALSE(pictures::save(sheet->grab().toImage(), "visit", "devices-choice").isEmpty());
    // The sheet is dismissed without a choice, so no dialog is left open when the test ends.
    tapIn(sheet, "sheet-cancel");
}

TEST_F(VisitDevicesTest, TheChoiceNamesKindDepartmentAndRoomWhenKnown) {
    withDevices();
    // The department is stored as the id "gen" and shown by its name, "General", found in the
    // department list.
    EXPECT_EQ(VisitPage::deviceEntry(AppSession::med().devices[0]),
              "Echo One · " + device_kinds::label("echo") + " · General · Room 3");
    // Empty parts vanish together with their separator, so nothing trails after the kind.
    EXPECT_EQ(VisitPage::deviceEntry(AppSession::med().devices[1]),
              "Laser · " + device_kinds::label("laser-skin"));
    // Neither lookup succeeds here. A department id that is not in the list is left out, while an
    // unknown kind still shows, as its bare text key.
    EXPECT_EQ(VisitPage::deviceEntry(MedDeviceItem{"d3", "Box", "future-kind", "", "", "gone"}),
              "Box · dev.kind.future-kind");
}

TEST_F(VisitDevicesTest, AClinicWithoutDevicesHintsAndOffersTheListToItsAdministrator) {
    essentials([](MedEssentials& m) { m.devices.clear(); });
    VisitPage* page = openVisit();
    auto* card = page->findChild<FoldCard*>("foldCard-devices");
    // The summary is read while the card is still folded: the short text has to tell of the empty
    // list before anything is opened.
    auto* summary = card->findChild<KitText*>("fold-summary");
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->text(), L::t("dev.noneYetShort"));
    tapKey("fold-devices");
    EXPECT_TRUE(find("devNoneYet"));
    EXPECT_TRUE(shown("openDevices")) << "omar is the administrator";
    EXPECT_FALSE(page->findChild<QWidget*>("addDevice"));
}

TEST_F(VisitDevicesTest, TheDemoSaysItHasNoDevicesRatherThanPointingToAMenuItLacks) {
    essentials([](MedEssentials& m) { m.devices.clear(); });
    struct Case {
        bool demo;
        const char* key;
    };
    // Both rounds run with an empty device list, so the demo switch alone decides which text is
    // expected. It is set before the visit opens.
    for (const Case& c : {Case{false, "dev.noneYet"}, Case{true, "dev.noneDemo"}}) {
        SCOPED_TRACE(c.key);
        AppSession::setDemo(c.demo);
        const VisitPage* page = openVisit();
        // The card remembers being opened on the first round.
        if (!page->findChild<FoldCard*>("foldCard-devices")->isOpen()) tapKey("fold-devices");
        QWidget* hint = find("devNoneYet");
        ASSERT_TRUE(hint);
        // All texts under the hint are gathered and one of them must equal the expected text in
        // full, so the hint may hold other labels too.
        QStringList texts;
        for (KitText* t : hint->findChildren<KitText*>()) texts << t->text();
        EXPECT_TRUE(texts.contains(L::t(c.key))) << texts.join(" | ").toStdString();
        if (c.demo) {
            // Tall enough that the devices card is in the picture.
            const QSize was = window.size();
            window.resize(was.width(), 2000);
            shots("devices-none-demo");
            window.resize(was);
        }
        // The page is taken off before the next round opens its own, so that lookups by name do
        // not meet the earlier visit.
        nav->pop();
        QCoreApplication::processEvents();
    }
    // Demo mode belongs to the whole application, not to this page, so it is switched off again
    // for the tests that follow.
    AppSession::setDemo(false);
}

TEST_F(VisitDevicesTest, AViewOnlyVisitShowsItsUsesByTheirStoredNames) {
    withDevices();
    // The device id "retired" is not in the clinic's list, so the name on screen can only come
    // from the stored use. Status 2 is a cancelled visit, which makes the editor view-only. The
    // last argument keeps the visit on this device without a sync.
    const MedVisit v = storeVisit(
        [](MedVisit& v) {
            v.Status = 2;
            v.Reason = v.CancelReason = "double";
            v.Devices = {
                MedDeviceUse{"retired", "Old X-ray", "kV 70", QDateTime(QDate(2026, 1, 2), QTime(9, 5))}};
        },
        false);
    VisitPage* page = openVisit(v.Id);
    EXPECT_TRUE(page->findChild<FoldCard*>("foldCard-devices")->isOpen()) << "open when the visit has uses";
    EXPECT_EQ(textOf("devName-0"), "Old X-ray");
    // The result stays visible in its usual field and is only locked, whereas the remove and add
    // buttons are not created at all.
    auto* result = find<Field>("devResult-0");
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->area()->isReadOnly());
    EXPECT_FALSE(page->findChild<QWidget*>("devRemove-0"));
    EXPECT_FALSE(page->findChild<QWidget*>("addDevice"));
}

TEST_F(VisitDevicesTest, OpeningWithADeviceToAddRevealsTheCardAndAsks) {
    withDevices();
    // The page is built directly because openVisit has no way to pass the third argument. It makes
    // the sheet appear without any tap on the card or its button.
    auto* page = open(new VisitPage(patient, std::nullopt, true));
    ASSERT_TRUE(dialog("actionSheet"));
    EXPECT_EQ(sheetEntries().size(), 2);
    tapIn(dialog("actionSheet"), "sheet-item-0");
    ASSERT_TRUE(waitFor([page] { return page->form().deviceRows.size() == 1; }));
    EXPECT_TRUE(page->findChild<FoldCard*>("foldCard-devices")->isOpen());
}

TEST_F(VisitDevicesTest, AUseIsTimedByTheApplicationClock) {
    // Lives until the end of the test, so the page and the bounds below read the same shifted
    // clock. A use stamped by the unshifted system clock would miss those bounds.
    const ShiftedClock clock(-3);
    withDevices();
    VisitPage* page = openVisit();
    tapKey("fold-devices");
    tapKey("addDevice");
    ASSERT_TRUE(dialog("actionSheet"));
    // Taken just before the tap. Together with the reading after the row appears it brackets the
    // moment of adding, so no exact time has to be guessed.
    const QDateTime before = Clock::now();
    tapIn(dialog("actionSheet"), "sheet-item-0");
    ASSERT_TRUE(waitFor([page] { return page->form().deviceRows.size() == 1; }));
    const std::optional<QDateTime> at = page->form().deviceRows[0].At;
    ASSERT_TRUE(at.has_value());
    EXPECT_GE(*at, before);
    EXPECT_LE(*at, Clock::now());
}
