// The letterhead preview on the real print engine: the sample prescription's picture arrives and shows
// the draft (its title and its logo), while the session keeps its own letterhead, also across a reload
// of the essentials during the preview, and every other print goes on carrying the session's head.
#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QLabel>

#include "data/local/app_session.h"
#include "host/print_view_fixture.h"
#include "nuv_ui/controls/picker.h"
#include "print/designs/med_print.h"
#include "print/docs/documents.h"
#include "print/printers/print_router.h"
#include "print/printers/printer_settings.h"
#include "print_channel.h"
#include "session/sign_in.h"
#include "support/clinic_print.h"
#include "support/image_bytes.h"
#include "support/pictures.h"
#include "ui/pages/admin/admin_fixture.h"
#include "ui/pages/letterhead/letterhead_editor.h"
#include "ui/pages/print/print_page.h"

namespace {

using testing_support::run;
using testing_support::waitUntil;

// A logo no letterhead of the stand-in has: pure red, so its pixels can be found in the picture.
QByteArray redLogoPng() {
    QImage logo(300, 100, QImage::Format_RGB32);
    logo.fill(QColor(255, 0, 0));
    return testing_support::imageBytes(logo);
}

// The share of strongly red pixels in the top quarter of the picture (where the head is).
double redShareOfHead(const QImage& picture) {
    const QImage img = picture.convertToFormat(QImage::Format_RGB32);
    const int rows = img.height() / 4;
    long long red = 0, all = 0;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < img.width(); ++x, ++all) {
            const QColor c(img.pixel(x, y));
            if (c.red() > 200 && c.green() < 60 && c.blue() < 60) ++red;
        }
    return all ? static_cast<double>(red) / static_cast<double>(all) : 0;
}

class LetterheadPreview : public AdminUiTest {
  protected:
    void SetUp() override {
        AdminUiTest::SetUp();
        signIn([](OJson& e) {
            e["doctors"] = OJson::array({{{"userName", "Sami"}, {"fullName", "Dr. Sami Haddad"}}});
        });
        MedPrint::forgetFetch();
        PrintRouter::useChannel(&print_fixture::channel());
        // The program reads the printer settings at start-up; the print screen asks them after its preview.
        run(PrinterSettings::load());
        run(PrinterSettings::setPrintDirect(false));
    }
    static bool settled(PrintPage* page) {
        return waitUntil([page] { return page->error().has_value() || (page->ready() && !page->busy()); },
                         30000);
    }
    PrintPage* preview() {
        tapKey(QStringLiteral("lhPreview"));
        waitUntil([&] { return qobject_cast<PrintPage*>(nav->top()) != nullptr; });
        return qobject_cast<PrintPage*>(nav->top());
    }
    void savePicture(const QString& name) {
        QCoreApplication::processEvents();
        EXPECT_FALSE(pictures::save(window.grab().toImage(), QStringLiteral("pages"), name).isEmpty())
            << name.toStdString();
    }
    testing_support::ClinicPrint print{server};
};

TEST_F(LetterheadPreview, ThePictureArrivesWithTheDraftAndTheSessionKeepsItsOwnLetterhead) {
    auto* editor = open(new LetterheadEditor);
    editor->findChild<Field*>(QStringLiteral("lhTitle"))->setText(QStringLiteral("Draft head title"));
    run(editor->useLogoBytes(redLogoPng()));
    ASSERT_TRUE(editor->logo().startsWith(QStringLiteral("data:image/png;base64,")));
    PrintPage* page = preview();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(settled(page)) << "the preview picture never came";
    ASSERT_FALSE(page->error()) << page->error()->toStdString();
    EXPECT_TRUE(page->html().contains(QStringLiteral("Draft head title")));
    EXPECT_TRUE(page->html().contains(editor->logo()));
    EXPECT_TRUE(page->html().contains(QStringLiteral("Amoxicillin")));
    EXPECT_TRUE(page->findChild<QWidget*>(QStringLiteral("printNow"))->isEnabled());

    // The picture on screen is the draft's: its red logo stands in the head.
    auto* picture = page->findChild<QLabel*>(QStringLiteral("printPicture"));
    ASSERT_NE(picture, nullptr);
    ASSERT_TRUE(picture->isVisible());
    const QImage shown = picture->pixmap().toImage();
    ASSERT_FALSE(shown.isNull());
    EXPECT_GT(redShareOfHead(shown), 0.002) << "no logo in the head of the picture";
    savePicture(QStringLiteral("letterhead-preview-en"));

    // The session is untouched, and a print made meanwhile carries the session's head, not the draft.
    EXPECT_EQ(AppSession::med().letterhead.clinic.title, QStringLiteral("Al-Noor Clinic"));
    EXPECT_TRUE(AppSession::med().letterhead.logo.isEmpty());
    const QString other = documents::rxHtml(LetterheadEditor::samplePatient(), editor->sampleVisit(), {});
    EXPECT_TRUE(other.contains(QStringLiteral("Al-Noor Clinic")));
    EXPECT_FALSE(other.contains(QStringLiteral("Draft head title")));
    EXPECT_FALSE(other.contains(editor->logo()));
    // So does a prescription screen opened meanwhile (kept off screen: the engine stays the preview's).
    std::unique_ptr<PrintPage> second(
        PrintPage::rx(LetterheadEditor::samplePatient(), editor->sampleVisit()));
    ASSERT_TRUE(waitUntil([&] { return !second->html().isEmpty() || second->error(); }, 10000));
    EXPECT_TRUE(second->html().contains(QStringLiteral("Al-Noor Clinic")));
    EXPECT_FALSE(second->html().contains(QStringLiteral("Draft head title")));
    second.reset();

    // Another device saved a letterhead meanwhile: the reload during the preview stays.
    OJson e = standIn.reference().essentials();
    e["letterhead"]["clinic"]["title"] = "Saved elsewhere";
    standIn.reference().setEssentials(e);
    run(SignIn::loadEssentials());
    EXPECT_EQ(AppSession::med().letterhead.clinic.title, QStringLiteral("Saved elsewhere"));
    nav->pop();
    ASSERT_TRUE(waitUntil([&] { return nav->top() == editor; }));
    EXPECT_EQ(AppSession::med().letterhead.clinic.title, QStringLiteral("Saved elsewhere"));
    EXPECT_TRUE(AppSession::med().letterhead.logo.isEmpty());
}

TEST_F(LetterheadPreview, ADoctorWithoutAHeadOfTheirOwnIsPreviewedWithTheClinicsHead) {
    auto* editor = open(new LetterheadEditor);
    QComboBox* who = editor->findChild<Picker*>(QStringLiteral("lhWho"))->combo();
    ASSERT_EQ(who->count(), 2);
    who->setCurrentIndex(1);
    emit who->activated(1);
    QCoreApplication::processEvents();
    ASSERT_EQ(editor->who(), 1);
    EXPECT_TRUE(editor->findChild<Field*>(QStringLiteral("lhTitle"))->text().isEmpty());
    PrintPage* page = preview();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(settled(page)) << "the preview picture never came";
    ASSERT_FALSE(page->error()) << page->error()->toStdString();
    EXPECT_TRUE(page->html().contains(QStringLiteral("Al-Noor Clinic")));
    EXPECT_TRUE(page->html().contains(QStringLiteral("Dr. Sami Haddad")));
    EXPECT_TRUE(page->ready());
}

}  // namespace
