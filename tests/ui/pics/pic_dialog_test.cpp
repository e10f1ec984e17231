// The picture dialog against the clinic server stand-in: what each photo mode sends, what a photo,
// an icon, a body area and a colour do to each other, the failures that keep the dialog open, and
// the users page, departments and devices editors and menu that open it.
#include <QApplication>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <memory>

#include "data/local/app_session.h"
#include "nuv_ui/body/body_areas.h"
#include "support/image_bytes.h"
#include "sync/catalogues/pic_store.h"
#include "ui/pages/admin/admin_fixture.h"
#include "ui/pages/admin/departments/depts_editor.h"
#include "ui/pages/admin/users/users_page.h"
#include "ui/pages/equipment/devices_page.h"
#include "ui/pages/main/main_screens.h"
#include "ui/pics/med_icons.h"
#include "ui/pics/photo_pick.h"
#include "ui/pics/pic_avatar.h"
#include "ui/pics/pic_dialog.h"
#include "ui/pics/pic_edit_badge.h"
#include "ui/pics/pic_editor.h"

using testing_support::ClinicFault;
using testing_support::run;
using testing_support::waitUntil;

class PicDialogTest : public AdminUiTest {
  protected:
    // The scope is the clinic and the user joined by a colon; PicStore is keyed by the clinic
    // alone.
    static QString clinic() { return AppSession::clinicScope().section(u':', 0, 0); }

    // Opens the dialog of the item; the answer comes with `finish`.
    PicDialog* edit(const QString& kind, const QString& id, const QString& name,
                    const QString& defaultIcon = {}) {
        // The task is held in a member because it has to live on after this method returns. The
        // next edit replaces it, so the tests finish one before they start another.
        editing = std::make_unique<QCoro::Task<bool>>(
            pic_editor::editPic(nav->top(), kind, id, name, QStringLiteral("Picture"), defaultIcon));
        // Another kind of dialog under this name gives null, which callers check before they tap.
        return qobject_cast<PicDialog*>(dialog(QStringLiteral("picDialog")));
    }
    // The task is moved out, so this works once for each edit.
    bool finish() { return run(std::move(*editing)); }
    // The photo stored on the server and on this device.
    QByteArray storedPhoto(const QString& kind, const QString& ref, const QString& icon, int color) {
        // The picture goes through avatarJpeg, so the stored bytes have the form of a real avatar
        // photo.
        QImage face(300, 300, QImage::Format_RGB32);
        face.fill(QColor(20, 90, 160));
        const QByteArray bytes = photo_pick::avatarJpeg(testing_support::imageBytes(face)).value();
        // Server and device get the same tag and bytes, so the two agree before the dialog opens.
        standIn.pics().put(QStringLiteral("clinic-a"), {kind, ref, icon, color, QStringLiteral("t0"), bytes});
        run(PicStore::keepSaved(clinic(), kind, ref, {MedPic{kind, ref, icon, color, QStringLiteral("t0")}},
                                bytes));
        return bytes;
    }
    // Chooses the file in the dialog's file chooser.
    void pickFile(PicDialog* d, const QImage& image, const char* format = "PNG") {
        // The name depends only on the format, so a second pick in the same test overwrites the
        // first file.
        const QString path =
            config.filePath(QStringLiteral("chosen.") + QString::fromLatin1(format).toLower());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // A null image stands for a file that is no picture. It still gets a picture's ending, so
        // only its content can give it away.
        file.write(image.isNull() ? QByteArray("not a picture") : testing_support::imageBytes(image, format));
        file.close();
        tapIn(d, QStringLiteral("picFile"));
        QFileDialog* chooser = nullptr;
        // The chooser is a top-level window of its own and may appear later than the tap, so the
        // windows are searched until a visible one turns up.
        ASSERT_TRUE(waitUntil([&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* f = qobject_cast<QFileDialog*>(w); f && f->isVisible()) chooser = f;
            return chooser != nullptr;
        }));
        // This is the name field of Qt's own file dialog; a native chooser would not have it.
        auto* name = chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_TRUE(name);
        name->setText(path);
        // QFileDialog makes accept protected, while in QDialog it is public. The call is virtual,
        // so the file dialog's own version still runs.
        static_cast<QDialog*>(chooser)->accept();
    }
    QStringList lastSave() {
        const auto saves = sent(QStringLiteral("Med/PicSave"));
        // With nothing sent, the placeholder makes a comparison fail readably instead of asking an
        // empty list for its last element.
        return saves.isEmpty() ? QStringList{"<none>"} : sentFields(saves.last());
    }

    std::unique_ptr<QCoro::Task<bool>> editing;
};

TEST_F(PicDialogTest, EachPhotoModeSendsItsFieldsAndASavedPhotoShowsOnTheItemsAvatarsAtOnce) {
    signIn();
    const QByteArray stored = storedPhoto("dept", "lab", "labs", 3);
    // This avatar stays on the page behind every dialog of the test, so it shows whether each save
    // reaches avatars already on screen.
    auto* shown = open(PicAvatar::dept(AppSession::med().dept(QStringLiteral("lab")).value(), 42));
    ASSERT_TRUE(waitFor([shown] { return shown->face() == PicAvatar::Face::photo; }));

    // Saved at once: the stored photo is kept, with the stored icon and colour.
    PicDialog* d = edit("dept", "lab", "Laboratory", "labs");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->photoMode(), PicDialog::keepPhoto);
    EXPECT_TRUE(d->photoShown());
    EXPECT_NE(d->findChild<QWidget*>("picRemove"), nullptr);
    tapIn(d, "picSave");
    EXPECT_TRUE(finish());
    // The mode goes out as a number: 0 keeps the photo, 1 removes it, 2 brings a new one. Icon and
    // colour are sent each time, even if untouched.
    EXPECT_EQ(lastSave(), (QStringList{"kind=dept", "item=lab", "icon=labs", "color=3", "photoMode=0"}));

    // An icon drops the stored photo.
    d = edit("dept", "lab", "Laboratory", "labs");
    ASSERT_NE(d, nullptr);
    // Only the icon is tapped, so the colour 3 must survive into the request below.
    tapIn(d, "picIcon-radiology");
    EXPECT_EQ(d->photoMode(), PicDialog::removePhoto);
    EXPECT_FALSE(d->photoShown());
    tapIn(d, "picSave");
    EXPECT_TRUE(finish());
    EXPECT_EQ(lastSave(), (QStringList{"kind=dept", "item=lab", "icon=radiology", "color=3", "photoMode=1"}));
    // On the server, too, an empty tag means that there is no photo.
    EXPECT_TRUE(standIn.pics().of("clinic-a", "dept", "lab")->tag.isEmpty());
    ASSERT_TRUE(waitFor([shown] { return shown->face() == PicAvatar::Face::glyph; }));
    EXPECT_EQ(shown->glyph(), MedIcons::of("radiology").value());

    // A new photo goes with the save, and the item's avatars show it without a download.
    d = edit("dept", "lab", "Laboratory", "labs");
    ASSERT_NE(d, nullptr);
    QImage portrait(600, 900, QImage::Format_RGB32);
    portrait.fill(QColor(200, 140, 40));
    pickFile(d, portrait);
    ASSERT_TRUE(waitFor([d] { return d->photoMode() == PicDialog::newPhoto; }));
    // Counted before the save, so that a download caused by it would show in the comparison
    // further down.
    const int downloads = server.count("Med/Pics");
    tapIn(d, "picSave");
    EXPECT_TRUE(finish());
    const QStringList fields = lastSave();
    // Only a new photo adds a sixth field. The test stops here if it is missing, since that field
    // is read by its index below.
    ASSERT_EQ(fields.size(), 6);
    EXPECT_EQ(fields.mid(0, 5),
              (QStringList{"kind=dept", "item=lab", "icon=radiology", "color=3", "photoMode=2"}));
    EXPECT_TRUE(fields[5].startsWith("photo=data:image/jpeg;base64,")) << fields[5].left(40).toStdString();
    const auto kept = standIn.pics().of("clinic-a", "dept", "lab");
    ASSERT_TRUE(kept);
    EXPECT_FALSE(kept->tag.isEmpty());
    EXPECT_NE(kept->photo, stored);
    // The 600 × 900 portrait was cut and scaled before it was sent, not stored as picked.
    EXPECT_EQ(QImage::fromData(kept->photo, "JPEG").size(), QSize(256, 256));
    const auto entry = PicStore::of(clinic(), "dept", "lab");
    ASSERT_TRUE(entry);
    // The device keeps the tag the server gave, together with the bytes it sent. That is why the
    // avatar can show the photo with no download.
    EXPECT_EQ(entry->tag, kept->tag);
    EXPECT_EQ(PicStore::photo(clinic(), *entry), std::optional<QByteArray>(kept->photo));
    EXPECT_TRUE(waitFor([shown] { return shown->face() == PicAvatar::Face::photo; }));
    EXPECT_EQ(server.count("Med/Pics"), downloads);
    // The session has its own list of pictures, which must hold the new tag as well as the store.
    bool inSession = false;
    for (const MedPic& p : AppSession::med().pics)
        inSession |= p.kind == "dept" && p.ref == "lab" && p.tag == kept->tag;
    EXPECT_TRUE(inSession);
}

TEST_F(PicDialogTest, APhotoAndAnIconExcludeEachOtherAndBodyAreasFollowTheirRules) {
    signIn();
    PicDialog* d = edit("srv", "7", "Laser", "medical_services");
    ASSERT_NE(d, nullptr);
    // Without a stored photo, dropping a new one keeps nothing to remove.
    QImage wide(1200, 800, QImage::Format_RGB32);
    wide.fill(Qt::darkCyan);
    pickFile(d, wide);
    ASSERT_TRUE(waitFor([d] { return d->photoMode() == PicDialog::newPhoto; }));
    // Removing returns to keepPhoto and not removePhoto, because this item has no photo on the
    // server to delete.
    tapIn(d, "picRemove");
    EXPECT_EQ(d->photoMode(), PicDialog::keepPhoto);
    EXPECT_FALSE(d->photoShown());
    pickFile(d, wide);
    ASSERT_TRUE(waitFor([d] { return d->photoMode() == PicDialog::newPhoto; }));
    // A colour, like an icon, takes the place of a photo that was picked but not yet saved.
    tapIn(d, "picColor-5");
    EXPECT_EQ(d->color(), 5);
    EXPECT_EQ(d->photoMode(), PicDialog::keepPhoto);

    // Each step builds on the one before, so the order matters. Feet join hands, full replaces
    // both, hands then replace full, and a second tap on hands takes them away and leaves nothing.
    const struct {
        const char* tap;
        BodyAreaSet then;
    } steps[] = {
        {"picBody-hands", {BodyArea::hands}},
        {"picBody-feet", {BodyArea::hands, BodyArea::feet}},
        {"picBody-full", {BodyArea::full}},
        {"picBody-hands", {BodyArea::hands}},
        {"picBody-hands", {}},
    };
    for (const auto& s : steps) {
        tapIn(d, s.tap);
        // The chosen areas are kept in the icon field as one code, so there is no separate value
        // to compare.
        EXPECT_EQ(d->icon(), BodyAreas::code(s.then)) << s.tap;
    }
    EXPECT_EQ(d->icon(), "") << "no area left: the default icon";
    tapIn(d, "picIcon-dentistry");
    // An icon has just been set and the colour is still 5, so the default has both to reset.
    tapIn(d, "picDefault");
    EXPECT_EQ(d->icon(), "");
    EXPECT_EQ(d->color(), 0);
    tapIn(d, "picCancel");
    EXPECT_FALSE(finish());
    // Neither the photos picked nor the choices made reached the server before the cancel.
    EXPECT_EQ(server.count("Med/PicSave"), 0);
}

TEST_F(PicDialogTest, AUsersDialogOffersOnlyAPhotoAndSendsNoIconOrColour) {
    signIn();
    PicDialog* d = edit("user", "rana", "Rana");
    ASSERT_NE(d, nullptr);
    // The remove button is missing for another reason than the rest: this user has no photo yet.
    for (const char* absent : {"picIcon-labs", "picColor-0", "picDefault", "picBody-hands", "picRemove"})
        EXPECT_EQ(d->findChild<QWidget*>(absent), nullptr) << absent;
    auto* preview = d->findChild<PicAvatar*>("picPreview");
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->initial(), "R");
    tapIn(d, "picSave");
    EXPECT_TRUE(finish());
    // The request has the same fields as for other kinds, with the icon empty and the colour 0.
    EXPECT_EQ(lastSave(), (QStringList{"kind=user", "item=rana", "icon=", "color=0", "photoMode=0"}));
}

TEST_F(PicDialogTest, FailuresAreToldAndTheDialogStaysOpenWithItsChoices) {
    signIn();
    PicDialog* d = edit("dev", "d1", "ECG", "monitor_heart");
    ASSERT_NE(d, nullptr);
    // Both choices differ from the defaults, so losing them after a failure would be noticed.
    tapIn(d, "picIcon-cardiology");
    tapIn(d, "picColor-6");

    struct Case {
        const char* why;
        ClinicFault fault;
        QString said;
    };
    // Every try of the request is lost, however often the client tries.
    ClinicFault drop{ClinicFault::Kind::Drop};
    ClinicFault bare{ClinicFault::Kind::Refuse};
    // With no words from the server the dialog has to use its own general error text.
    bare.withMessage = false;
    bare.times = 1;
    ClinicFault worded{ClinicFault::Kind::Refuse, QStringLiteral("Pictures are off for this clinic")};
    worded.times = 1;
    const Case cases[] = {
        {"no connection", drop, L::t("mat.online")},
        {"a refusal without words", bare, L::t("error")},
        {"a refusal with words", worded, QStringLiteral("Pictures are off for this clinic")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        server.inject("Med/PicSave", c.fault);
        tapIn(d, "picSave");
        EXPECT_EQ(answerAlert(), c.said);
        // The dropped connection has no limit of one try here, so it would otherwise spoil the
        // next case.
        server.clearFaults();
        ASSERT_TRUE(dialogOpen("picDialog"));
        // A dialog still marked busy after a failure could not be used to try again.
        EXPECT_FALSE(d->busy());
        EXPECT_EQ(d->icon(), "cardiology");
        EXPECT_EQ(d->color(), 6);
    }
    // A file that is no picture, and one too small, change nothing.
    pickFile(d, QImage());
    EXPECT_EQ(answerAlert(), L::t("pic.notImage"));
    // This one is a real picture, but 7 pixels is one short of the smallest side taken; the user
    // is told the same as for a broken file.
    QImage thin(300, 7, QImage::Format_RGB32);
    thin.fill(Qt::gray);
    pickFile(d, thin);
    EXPECT_EQ(answerAlert(), L::t("pic.notImage"));
    EXPECT_EQ(d->photoMode(), PicDialog::keepPhoto);
    EXPECT_EQ(d->icon(), "cardiology");
    EXPECT_FALSE(PicStore::of(clinic(), "dev", "d1").has_value())
        << "nothing is kept before the server has it";
    // The same dialog now saves without a fault, and the choices made before the failures are what
    // it sends.
    tapIn(d, "picSave");
    EXPECT_TRUE(finish());
    EXPECT_EQ(lastSave(), (QStringList{"kind=dev", "item=d1", "icon=cardiology", "color=6", "photoMode=0"}));
}

TEST_F(PicDialogTest, TheUsersPageDepartmentsAndDevicesOpenTheirItemsPicture) {
    signIn(withRoles);
    struct Case {
        const char* screen;
        // The page is made by a function, so each is built only when its turn comes, after the
        // sign-in.
        std::function<QWidget*()> make;
        const char* badge;
        const char* title;
    };
    const Case cases[] = {
        {"users", [] { return new UsersPage; }, "userPic-2", "pic.userTitle"},
        {"departments", [] { return new DeptsPage; }, "deptPic-Laboratory", "pic.deptTitle"},
        {"devices", [] { return new DevicesPage; }, "devPic-ECG", "pic.devTitle"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        open(c.make());
        auto* badge = find<PicEditBadge>(QString::fromLatin1(c.badge));
        ASSERT_NE(badge, nullptr);
        ASSERT_TRUE(badge->hasBadge());
        tapKey(QString::fromLatin1(c.badge));
        QDialog* d = dialog("picDialog");
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), L::t(QString::fromLatin1(c.title)));
        // A user's dialog has no icons or colours to tap, so there the save goes out unchanged.
        if (QString::fromLatin1(c.screen) != "users") {
            tapIn(d, "picIcon-radiology");
            tapIn(d, "picColor-4");
        }
        tapIn(d, "picSave");
        // The page opened this dialog itself, so there is no task to finish and its closing is the
        // sign that the save is over.
        ASSERT_TRUE(waitFor([] { return !dialogOpen("picDialog"); }));
        // The list shows the saved picture.
        auto* again = find<PicEditBadge>(QString::fromLatin1(c.badge));
        // The badge is looked up anew, as the list may have rebuilt its rows after the save.
        ASSERT_NE(again, nullptr);
        if (QString::fromLatin1(c.screen) != "users") {
            EXPECT_TRUE(waitFor([again] { return again->avatar()->colorIndex() == 4; }));
            EXPECT_EQ(again->avatar()->glyph(), MedIcons::of("radiology").value());
        }
        // The page is taken off before the next one opens, so lookups by name do not meet the old
        // one.
        nav->pop();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(server.count("Med/PicSave"), 3);
}

TEST_F(PicDialogTest, TheMenusOwnPictureNeedsTheServer) {
    signIn();
    // The built-in screens have to be provided before one of them can be run by its name.
    main_screens::provideBuiltIns();
    AppSession::setOffline(true);
    // The task is kept and not awaited at once, since it goes on only after the alert has been
    // answered. Its answer is then false, as nothing was saved.
    auto asking = main_screens::run(QStringLiteral("myPicture"), nav->top());
    EXPECT_EQ(answerAlert(), L::t("mat.online"));
    EXPECT_FALSE(run(std::move(asking)));
    AppSession::setOffline(false);
    auto editingMine = main_screens::run(QStringLiteral("myPicture"), nav->top());
    QDialog* d = dialog("picDialog");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowTitle(), L::t("pic.mine"));
    tapIn(d, "picSave");
    EXPECT_TRUE(run(std::move(editingMine)));
    // The item is the signed-in user's own name, with no id passed in by the menu.
    EXPECT_EQ(lastSave(), (QStringList{"kind=user", "item=" + AppSession::userName(), "icon=", "color=0",
                                       "photoMode=0"}));
}

TEST_F(PicDialogTest, DialogPictures) {
    signIn();
    for (const char* lang : {"en", "ar", "fr"}) {
        // Language and direction are set before the dialog is built, so its texts and layout
        // follow them. Of the three, only Arabic runs from right to left.
        run(L::setLang(QString::fromLatin1(lang)));
        window.setLayoutDirection(QLatin1String(lang) == QLatin1String("ar") ? Qt::RightToLeft
                                                                             : Qt::LeftToRight);
        for (const auto& [kind, id, name, icon] :
             {std::tuple{"dept", "lab", "Laboratory", "labs"},
              std::tuple{"srv", "7", "Laser hair removal", "medical_services"}}) {
            PicDialog* d = edit(kind, id, name, icon);
            ASSERT_NE(d, nullptr);
            // A choice is made first, so the picture shows a selected state: body area and colour
            // for the service, an icon for the department.
            if (QLatin1String(kind) == QLatin1String("srv")) {
                tapIn(d, "picBody-legs");
                tapIn(d, "picColor-2");
            } else {
                tapIn(d, "picIcon-microbiology");
            }
            // A short pause lets the taps be painted before the dialog is grabbed.
            QTest::qWait(30);
            EXPECT_FALSE(pictures::save(d->grab().toImage(), QStringLiteral("pics"),
                                        QStringLiteral("dialog-") + QString::fromLatin1(kind),
                                        QString::fromLatin1(lang))
                             .isEmpty());
            tapIn(d, "picCancel");
            // The cancelled task is finished here, before the next round puts a new one in its
            // place.
            EXPECT_FALSE(finish());
        }
    }
    // The language is shared by the whole program, so it is set back to English for the tests that
    // follow.
    run(L::setLang(QStringLiteral("en")));
}
