// The data repair dialog driven by its buttons over real database files: what each kind of file
// shows, what starting afresh keeps, and the failures it must not dress up as success.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>

#include "core/l10n/l10n.h"
#include "core/log/uncaught.h"
#include "data/local/data_repair.h"
#include "data/store_fixture.h"
#include "nuv_ui/controls/kit_text.h"
#include "support/pictures.h"
#include "ui/pages/repair/data_repair_dialog.h"
#include "ui/pages/start_failed/start_failed_page.h"
#include "ui/tap.h"

using testing_support::run;
using testing_support::waitUntil;

namespace {

// spoilPage turns page numbers into byte offsets with this, so it has to equal the page size of
// the database files under test. With another size the damage would land on a different page than
// the one asked for.
constexpr qint64 kRepairPageBytes = 4096;

// Overwrites part of one page of the file: the page's authentication code no longer matches.
void spoilPage(const QString& path, qint64 page) {
    // Pages count from 1, as SQLite numbers them. Page 3 starts at byte 8192, and the 64 bytes go
    // in at 9216, well inside the page and clear of its header.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Without this check a page number past the end would make the write lengthen the file instead
    // of damaging it. A failed ASSERT leaves only this helper, so the calling test still runs on.
    ASSERT_GE(f.size(), page * kRepairPageBytes);
    ASSERT_TRUE(f.seek((page - 1) * kRepairPageBytes + 1024));
    ASSERT_EQ(f.write(QByteArray(64, '\xff')), 64);
}

QWidget* openDialog() {
    // Only a visible window counts, so a dialog that was closed but not yet deleted is not taken
    // for an open one. Null means that none is on screen.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "repair-dialog" && w->isVisible()) return w;
    return nullptr;
}

// The dialog's widget of that key as it stands now: an earlier layout's widgets linger, hidden, until
// the loop deletes them.
template <typename W = QWidget>
W* live(QWidget* dialog, const QString& key) {
    // Only the ancestors below the dialog are tested for being hidden. A widget that is itself
    // hidden in the current layout is still returned, which is how the tests read the details text
    // while its expander is shut.
    for (W* w : dialog->findChildren<W*>(key)) {
        bool stale = false;
        for (QWidget* up = w->parentWidget(); up && up != dialog; up = up->parentWidget())
            stale |= up->isHidden();
        if (!stale) return w;
    }
    return nullptr;
}

// The confirmation the dialog asks before starting afresh, once it is on screen.
QWidget* awaitConfirm() {
    QWidget* confirm = nullptr;
    // The outcome of the wait is not passed on: if no confirmation turns up, the pointer is still
    // null, and the tests assert on that before they tap anything in it.
    waitUntil([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "confirm" && w->isVisible()) confirm = w;
        return confirm != nullptr;
    });
    return confirm;
}

// A box keyed "repair-ok" holds its words in a KitText keyed "repair-ok-text". A missing text
// gives a null string, so a comparison with the expected wording fails instead of crashing.
QString boxText(QWidget* dialog, const QString& key) {
    auto* text = live<KitText>(dialog, key + "-text");
    return text ? text->text() : QString();
}

// isVisibleTo leaves the dialog's own visibility out of the question and asks only whether
// something between the dialog and the widget hides it. A key with no live widget counts as not
// shown.
bool shown(QWidget* dialog, const char* key) {
    QWidget* w = live(dialog, key);
    return w && w->isVisibleTo(dialog);
}

// Gives each test a store owned by c1:alice and the means to fill it, damage it and open the
// dialog over it. Arrange the data before calling open(), and call followCurrentFile() after any
// switch of owner or demo, because damage() writes to the remembered path.
class RepairDialogTest : public StoreTest {
  public:
    void SetUp() override {
        StoreTest::SetUp();
        run(L::setLang("en"));
        run(LocalStore::useOwner("c1:alice"));
        followCurrentFile();
    }
    // The file the store designates now (after a change of owner or demo).
    void followCurrentFile() { path = file(LocalStore::file()); }
    void TearDown() override {
        // The windows are gathered first and deleted afterwards through QPointer. If deleting the
        // host also takes the dialog with it, the dialog's entry turns null and its delete does
        // nothing.
        QList<QPointer<QWidget>> left;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "repair-dialog" || w->objectName() == "repair-host") left << w;
        for (const QPointer<QWidget>& w : left) delete w.data();
        // The scope and the language are set through static calls and so outlive the fixture. Both
        // are put back here, or a scope that throws in one case would still be in force for the
        // next test.
        DataRepair::setAccountScope({});
        run(L::setLang("ar"));
        StoreTest::TearDown();
    }
    // Opens the dialog over a window of its own, as a screen would.
    QWidget* open(std::exception_ptr error = nullptr) {
        // The host has no parent. TearDown finds it by its object name and deletes it, so the name
        // has to stay the same in both places.
        host = new QWidget;
        host->setObjectName("repair-host");
        host->resize(900, 700);
        host->show();
        // The task is spawned, not waited for, so that the test can go on and work the dialog
        // while it is open.
        Uncaught::spawn(showDataRepair(host, error));
        waitUntil([] { return openDialog() != nullptr; });
        return openDialog();
    }
    // Taps the button and waits until the dialog is idle again with its new state laid out.
    void press(QWidget* dialog, const char* key) {
        ASSERT_TRUE(shown(dialog, key)) << key;
        tap(live(dialog, key));
        // The check runs asynchronously, so the new state is there only once busy() turns false.
        // The extra round of events then lets the rebuilt layout settle before the test looks for
        // widgets.
        ASSERT_TRUE(waitUntil([&] { return !static_cast<DataRepairDialog*>(dialog)->busy(); }));
        QCoreApplication::processEvents();
    }
    // The owner's file with three outbox entries, cached entries with the sync's cursors among them,
    // and a table of filler rows whose pages can be spoiled without touching either.
    void fill() {
        auto db = run(LocalStore::db());
        // Entry n is r0, r1 or r2 with n attempts. r0 has no last error, while r1 and r2 carry
        // "HTTP 500", so a later test can tell whether the retry state was carried over and not
        // just the rows.
        for (int n = 0; n < 3; ++n)
            run(db->exec(
                "INSERT INTO PendingOp (Scope, Kind, RecordId, PayloadJson, Descr, CreatedAt, Attempts, "
                "LastError) VALUES ('c1:alice', 'visit', ?, '{}', 'd', '2026-12-01T09:00:00', ?, ?)",
                {QString("r%1").arg(n), n, n ? QVariant("HTTP 500") : QVariant()}));
        // The first two keys are ordinary entries and the last two are the sync's cursors. They
        // differ in letter case, and the test for starting afresh expects both of them to be left
        // behind.
        for (const char* k : {"ui.theme", "c1:alice:med-essentials", "med.pull.c1", "Med.Epoch.c1"})
            run(db->exec("INSERT INTO KvRow (Key, Json, UpdatedAt) VALUES (?, '{\"a\":1}', 't')", {k}));
        run(db->exec("CREATE TABLE Filler (Body TEXT)"));
        // Counted after the table exists but before its rows do. Two rows of 3000 characters do
        // not fit on one 4096-byte page, so the inserts have to add pages from this number on.
        // With 20 pages before, fillerPage is 21.
        fillerPage = run(db->scalarInt("PRAGMA page_count")) + 1;
        for (int n = 0; n < 4; ++n) run(db->exec("INSERT INTO Filler VALUES (?)", {QString(3000, u'x')}));
        // The store lets go of the file before raw bytes are written into it. A connection left
        // open could answer from its page cache and hide the damage.
        run(LocalStore::close());
    }
    void damage() {
        // fill() has to come first, since it creates the file and sets fillerPage. With fillerPage
        // at 21, page 22 is spoiled, which belongs to the filler rows and leaves the outbox and
        // the cached entries readable.
        fill();
        spoilPage(path, fillerPage + 1);
    }
    // Guarded, because the Pictures test deletes the host itself before TearDown runs.
    QPointer<QWidget> host;
    QString path;
    qint64 fillerPage = 0;
};

TEST_F(RepairDialogTest, OpenedWithAnErrorTellsItAndHasItsDescriptionBeforeAnyCheck) {
    QWidget* dialog = open(std::make_exception_ptr(std::runtime_error("file is not a database")));
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(shown(dialog, "repair-cant"));
    auto* detail = live<QLabel>(dialog, "repair-details-text");
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->text(), "file is not a database");
    EXPECT_FALSE(detail->isVisibleTo(dialog));  // behind the expander until asked for
    tap(live(dialog, "repair-details"));
    QCoreApplication::processEvents();
    // Looked up again after the tap, because the dialog may have laid itself out anew and left the
    // earlier label stale.
    detail = live<QLabel>(dialog, "repair-details-text");
    EXPECT_TRUE(detail->isVisibleTo(dialog));
    EXPECT_EQ(detail->layoutDirection(), Qt::LeftToRight);
    EXPECT_TRUE(shown(dialog, "repair-check"));
    // An error at opening is not enough to offer a fresh start: that button appears only after a
    // check has found damage.
    EXPECT_FALSE(shown(dialog, "repair-fresh"));
}

// What one check shows, by the state of the device's data.
struct CheckCase {
    const char* name;
    // Runs after SetUp and before the dialog opens, so it may change the owner, the scope or the
    // file that the check will meet.
    std::function<void(RepairDialogTest&)> arrange;
    const char* box;             // "repair-ok", "repair-bad" or none
    const char* text;            // the box's text key
    bool checkOffered;           // the check button afterwards
    bool freshOffered;           // the start-fresh button afterwards
    bool cant;                   // "rep.cant" shown
    // Null demands that the live layout has no details label at all. Any other value demands the
    // label and that its text contains this.
    const char* detailContains;  // part of the details, or none
};

class RepairCheckTable : public RepairDialogTest, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(RepairCheckTable, TheCheckShowsTheStateOfTheData) {
    const CheckCase& c = GetParam();
    c.arrange(*this);
    QWidget* dialog = open();
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(shown(dialog, "repair-cant"));
    press(dialog, "repair-check");
    if (c.box) {
        ASSERT_TRUE(shown(dialog, c.box));
        EXPECT_EQ(boxText(dialog, c.box), L::t(c.text));
    }
    // The key is wrapped in a QString so that the characters are compared and not two pointers.
    // Both boxes are checked in every case, which also catches one that appears beside the
    // expected one.
    EXPECT_EQ(shown(dialog, "repair-ok"), c.box && QString(c.box) == "repair-ok");
    EXPECT_EQ(shown(dialog, "repair-bad"), c.box && QString(c.box) == "repair-bad");
    EXPECT_EQ(shown(dialog, "repair-check"), c.checkOffered);
    EXPECT_EQ(shown(dialog, "repair-fresh"), c.freshOffered);
    EXPECT_EQ(shown(dialog, "repair-cant"), c.cant);
    EXPECT_TRUE(shown(dialog, "repair-close"));
    auto* detail = live<QLabel>(dialog, "repair-details-text");
    if (c.detailContains) {
        ASSERT_TRUE(detail);
        EXPECT_TRUE(detail->text().contains(c.detailContains)) << detail->text().toStdString();
    } else {
        EXPECT_EQ(detail, nullptr);
    }
}

// The case names become part of the test names, so each has to be unique and made of letters and
// digits only.
INSTANTIATE_TEST_SUITE_P(
    States, RepairCheckTable,
    ::testing::Values(
        CheckCase{"NoAccount",
                  [](RepairDialogTest&) {
                      run(LocalStore::useOwner(""));
                      DataRepair::setAccountScope(
                          []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; });
                  },
                  "repair-ok", "rep.none", false, false, false, nullptr},
        // Choosing the account's database failed: not the green "nothing saved", but the reason.
        CheckCase{"ChoosingTheDatabaseFails",
                  [](RepairDialogTest&) {
                      run(LocalStore::useOwner(""));
                      DataRepair::setAccountScope([]() -> QCoro::Task<std::optional<QString>> {
                          // The co_return below is never reached, but it makes the lambda a
                          // coroutine. The exception is therefore kept in the task and comes out
                          // where the task is awaited, not at the plain call.
                          throw std::runtime_error("saved credential unreadable");
                          co_return std::nullopt;
                      });
                  },
                  nullptr, nullptr, true, false, true, "saved credential unreadable"},
        CheckCase{"SoundDatabase", [](RepairDialogTest& t) { t.fill(); }, "repair-ok", "rep.ok", false, false,
                  false, nullptr},
        CheckCase{"NotADatabase",
                  [](RepairDialogTest& t) {
                      QFile junk(t.path);
                      ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
                      junk.write(QByteArray(8192, 'x'));
                  },
                  "repair-ok", "rep.ok", false, false, false, nullptr},
        CheckCase{"DamagedDatabase", [](RepairDialogTest& t) { t.damage(); }, "repair-bad", "rep.bad", true,
                  true, false, ""},
        CheckCase{"DamagedDemoDatabase",
                  [](RepairDialogTest& t) {
                      run(LocalStore::useDemo(true));
                      // Switching to demo changes the file the store designates. Without this line
                      // fill() would write to the demo file while spoilPage() went to the path of
                      // c1:alice.
                      t.followCurrentFile();
                      t.damage();
                  },
                  "repair-bad", "rep.bad", true, false, false, ""}),
    [](const ::testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.name); });

TEST_F(RepairDialogTest, ANonDatabaseIsSetAsideUnderItsUnreadableName) {
    QFile junk(path);
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(8192, 'x'));
    // Closed by hand because the QFile lives until the end of the test, and bytes still in its
    // buffer would not be in the file when the check reads it.
    junk.close();
    QWidget* dialog = open();
    press(dialog, "repair-check");
    const QStringList aside = dataFiles().filter(".unreadable-");
    ASSERT_EQ(aside.size(), 1);
    EXPECT_TRUE(aside[0].startsWith(LocalStore::file() + ".unreadable-"));
    EXPECT_TRUE(LocalStore::current());  // the healed database stays open
}

TEST_F(RepairDialogTest, StartingAfreshCarriesTheOutboxAndEntriesAndKeepsTwoCopies) {
    const QString name = LocalStore::file();
    // Two older copies are already there, so the one made by starting afresh is the third. The
    // oldest has to go for two to remain.
    for (const QString& old : {name + ".damaged-20251101-1", name + ".damaged-20251102-2"}) {
        QFile f(file(old));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    damage();
    QWidget* dialog = open();
    press(dialog, "repair-check");
    ASSERT_TRUE(shown(dialog, "repair-bad"));

    // press() is not used here, because the work stops at a question that needs its own tap before
    // there is a new state to wait for.
    tap(live(dialog, "repair-fresh"));
    QWidget* confirm = awaitConfirm();
    ASSERT_TRUE(confirm);
    auto* question = confirm->findChild<QWidget*>("dialog-message");
    ASSERT_TRUE(question);
    const QString asked = question->findChild<KitText*>()->text();
    // The 3 stands for the outbox entries written by fill(). The user is told of them both in the
    // question and again when the work is done.
    EXPECT_EQ(asked, L::t("rep.freshAsk") + "\n" + L::f("rep.unsent", {3}));
    tap(confirm->findChild<QWidget*>("confirm-yes"));
    ASSERT_TRUE(waitUntil([&] { return shown(dialog, "repair-ok"); }));

    EXPECT_EQ(boxText(dialog, "repair-ok"), L::t("rep.freshDone") + "\n" + L::f("rep.unsent", {3}));
    EXPECT_FALSE(shown(dialog, "repair-check"));
    EXPECT_FALSE(shown(dialog, "repair-fresh"));
    auto db = run(LocalStore::db());
    const auto ops = run(db->rows("SELECT RecordId, Attempts, LastError FROM PendingOp ORDER BY Id"));
    ASSERT_EQ(ops.size(), 3);
    EXPECT_EQ(ops[0].value("RecordId"), "r0");
    EXPECT_EQ(ops[2].value("Attempts").toInt(), 2);
    EXPECT_EQ(ops[2].value("LastError"), "HTTP 500");
    EXPECT_EQ(ids(*db, "SELECT Key FROM KvRow"), (QStringList{"c1:alice:med-essentials", "ui.theme"}));
    // The pattern ends right after the running number, so files with a further suffix behind it
    // are not counted as copies.
    const QStringList copies = dataFiles().filter(QRegularExpression("\\.damaged-\\d{8}-\\d+$"));
    ASSERT_EQ(copies.size(), 2) << copies.join(", ").toStdString();
    EXPECT_FALSE(copies.contains(name + ".damaged-20251101-1"));
    EXPECT_TRUE(copies.contains(name + ".damaged-20251102-2"));
}

TEST_F(RepairDialogTest, StartingAfreshIsOnlyDoneWhenConfirmed) {
    damage();
    QWidget* dialog = open();
    press(dialog, "repair-check");
    tap(live(dialog, "repair-fresh"));
    QWidget* confirm = awaitConfirm();
    ASSERT_TRUE(confirm);
    tap(confirm->findChild<QWidget*>("confirm-no"));
    waitUntil([&] { return !openDialog() || !confirm->isVisible(); });
    QCoreApplication::processEvents();
    EXPECT_TRUE(shown(dialog, "repair-bad"));
    EXPECT_TRUE(shown(dialog, "repair-fresh"));
    // Refusing must leave the files alone too: no copy has been set aside, and the dialog still
    // offers the same choice.
    EXPECT_TRUE(dataFiles().filter(".damaged-").isEmpty());
}

TEST_F(RepairDialogTest, OnlyTheCloseButtonClosesIt) {
    // Guarded, since closing may delete the dialog. The last wait accepts either outcome, deleted
    // or merely hidden.
    QPointer<QWidget> dialog = open();
    ASSERT_TRUE(dialog);
    // A tap on the veil over the window, and Escape, leave it open.
    auto* veil = host->findChild<QWidget*>("dialog-barrier");
    ASSERT_TRUE(veil);
    QTest::mouseClick(veil, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::keyClick(dialog, Qt::Key_Escape);
    QCoreApplication::processEvents();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    tap(live(dialog, "repair-close"));
    EXPECT_TRUE(waitUntil([&] { return !dialog || !dialog->isVisible(); }));
}

TEST_F(RepairDialogTest, TheStartFailurePageOpensItForItsFailure) {
    auto* page = new StartFailedPage(std::make_exception_ptr(std::runtime_error("disk I/O error")),
                                     []() -> QCoro::Task<> { co_return; });
    // The page takes the host's object name so that TearDown finds and deletes it like any other
    // host window.
    page->setObjectName("repair-host");
    page->resize(800, 600);
    page->show();
    tap(page->findChild<QWidget*>("start-repair"));
    ASSERT_TRUE(waitUntil([] { return openDialog() != nullptr; }));
    QWidget* dialog = openDialog();
    EXPECT_TRUE(shown(dialog, "repair-cant"));
    EXPECT_EQ(live<QLabel>(dialog, "repair-details-text")->text(), "disk I/O error");
}

// Pictures of the damaged and the started-afresh states in both languages.
TEST_F(RepairDialogTest, Pictures) {
    for (const char* lang : {"ar", "en"}) {
        run(L::setLang(lang));
        // Each language starts with no data files. A file left from the first round would already
        // have the Filler table, and creating it again in fill() would fail. The store is closed
        // first so that it does not hold a file being removed.
        run(LocalStore::close());
        for (const QString& f : dataFiles()) QFile::remove(file(f));
        damage();
        QWidget* dialog = open(std::make_exception_ptr(std::runtime_error("file is not a database")));
        // The check's answer comes back through the event loop: until it runs, the dialog is busy.
        QTest::mouseClick(live(dialog, "repair-check"), Qt::LeftButton);
        // press() would wait until this very state was over, so the click is sent directly and the
        // picture is taken before anything waits.
        ASSERT_TRUE(static_cast<DataRepairDialog*>(dialog)->busy());
        EXPECT_TRUE(shown(dialog, "busy-ring"));
        EXPECT_EQ(live(dialog, "busy-ring")->size(), QSize(26, 26));
        pictures::save(dialog->grab().toImage(), "repair", "repair-busy", lang);
        ASSERT_TRUE(waitUntil([&] { return !static_cast<DataRepairDialog*>(dialog)->busy(); }));
        QCoreApplication::processEvents();
        tap(live(dialog, "repair-details"));
        QCoreApplication::processEvents();
        const Qt::LayoutDirection dir = L::isRtl() ? Qt::RightToLeft : Qt::LeftToRight;
        const QImage damaged = dialog->grab().toImage();
        pictures::save(damaged, "repair", "repair-damaged", lang);
        EXPECT_FALSE(damaged.isNull());
        EXPECT_EQ(dialog->layoutDirection(), dir);
        tap(live(dialog, "repair-fresh"));
        QWidget* confirm = awaitConfirm();
        ASSERT_TRUE(confirm);
        tap(confirm->findChild<QWidget*>("confirm-yes"));
        ASSERT_TRUE(waitUntil([&] { return shown(dialog, "repair-ok"); }));
        QCoreApplication::processEvents();
        pictures::save(dialog->grab().toImage(), "repair", "repair-fresh", lang);
        // Both windows go before the next language, as openDialog() would otherwise find the old
        // dialog still visible. The dialog is deleted first: if the host owned it, the other order
        // would leave this plain pointer dangling.
        delete dialog;
        delete host.data();
    }
}

}  // namespace
