// The letterhead preview on the real print engine: the sample prescription carries the draft, while
// the session keeps its own letterhead, also across a reload of the essentials during the preview.
#include <QComboBox>
#include <QDir>

#include "data/local/app_session.h"
#include "host/print_view_fixture.h"
#include "print/designs/med_print.h"
#include "print/printers/print_router.h"
#include "print_channel.h"
#include "session/sign_in.h"
#include "support/clinic_print.h"
#include "ui/pages/admin/admin_fixture.h"
#include "ui/pages/letterhead/letterhead_editor.h"
#include "ui/pages/print/print_page.h"

namespace {

using testing_support::run;
using testing_support::waitUntil;

class LetterheadPreview : public AdminUiTest {
  protected:
    void SetUp() override {
        AdminUiTest::SetUp();
        signIn();
        MedPrint::forgetFetch();
        PrintRouter::useChannel(&print_fixture::channel());
    }
    testing_support::ClinicPrint print{server};
};

TEST_F(LetterheadPreview, ThePrescriptionShowsTheDraftAndTheSessionKeepsItsOwnLetterhead) {
    auto* editor = open(new LetterheadEditor);
    editor->findChild<Field*>(QStringLiteral("lhTitle"))->setText(QStringLiteral("Draft head title"));
    tapKey(QStringLiteral("lhPreview"));
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<PrintPage*>(nav->top()) != nullptr; }));
    auto* page = qobject_cast<PrintPage*>(nav->top());
    // The document itself: the preview picture is covered by the print screen's own tests.
    ASSERT_TRUE(waitUntil([&] { return page->error().has_value() || !page->html().isEmpty(); }, 30000));
    ASSERT_FALSE(page->error()) << page->error()->toStdString();
    EXPECT_TRUE(page->html().contains(QStringLiteral("Draft head title")));
    EXPECT_TRUE(page->html().contains(QStringLiteral("Amoxicillin")));
    EXPECT_EQ(AppSession::med().letterhead.clinic.title, QStringLiteral("Al-Noor Clinic"));
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/pages-png");
    QDir().mkpath(dir);
    EXPECT_TRUE(window.grab().toImage().save(dir + QStringLiteral("/letterhead-preview-en.png")));

    // Another device saved a letterhead meanwhile: the reload during the preview stays.
    OJson e = standIn.reference().essentials();
    e["letterhead"]["clinic"]["title"] = "Saved elsewhere";
    standIn.reference().setEssentials(e);
    run(SignIn::loadEssentials());
    nav->pop();
    QCoreApplication::processEvents();
    EXPECT_EQ(AppSession::med().letterhead.clinic.title, QStringLiteral("Saved elsewhere"));
}

}  // namespace
