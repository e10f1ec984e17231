// The claim batch page against the clinic server stand-in: which actions each state allows, the
// amount boxes by width, what an accepted, refused or offline action does, the payment and
// rejection sheets' entries, and the CSV export.
#include <QCalendarWidget>
#include <QFile>
#include <QPushButton>

#include "claims_fixture.h"
#include "core/text/amount_text.h"
#include "nuv_ui/cards/coat_card.h"
#include "nuv_ui/controls/btn.h"
#include "ui/fields/pick_box.h"
#include "ui/money/typed_amounts.h"
#include "ui/parts/band_seg.h"
#include "ui/parts/toast_bar.h"

namespace {

// One bill of a batch. What was rejected is split in two: moved to the patient and written off;
// the note is filled only when either is above zero. The bill needs an approval number and has
// none, which is what brings up the pill in the approval test.
OJson clmLine(const char* visitId, double claimed, double moved = 0, double off = 0) {
    return OJson{{"visitId", visitId}, {"patient", "Huda Salem"},
                 {"fileNo", 17},       {"at", "2024-03-04"},
                 {"memberNo", "M-77"}, {"services", "Consultation"},
                 {"gross", 150},       {"patientShare", 30},
                 {"claimed", claimed}, {"apprNeed", true},
                 {"approval", ""},     {"moved", moved},
                 {"writtenOff", off},  {"note", moved + off > 0 ? "No approval" : ""}};
}

// A whole reply for one batch. Status is 0 for not sent, 1 for sent and 2 for closed, and the two
// dates are filled to match. The remaining amount is given by the caller and not worked out, and
// the batch's claimed amount stays 80 whatever the lines say, so a test can set up a state
// directly without making the figures add up.
OJson clmBatch(int status, double remaining, double paid = 0, double rejected = 0, OJson lines = OJson(),
               OJson pays = OJson::array(), long long no = 4) {
    // A default OJson is null, which stands for the usual single bill v1 claiming 80.
    if (lines.is_null()) lines = OJson::array({clmLine("v1", 80)});
    return {{"data",
             {{"claim",
               {{"no", no},
                {"status", status},
                {"from", "2024-03-01"},
                {"to", "2024-03-31"},
                {"bills", lines.size()},
                {"claimed", 80},
                {"paid", paid},
                {"rejected", rejected},
                {"moved", rejected},
                {"writtenOff", 0},
                {"remaining", remaining},
                {"sentAt", status >= 1 ? "2024-04-02T09:00:00" : ""},
                {"closedAt", status == 2 ? "2024-05-02T09:00:00" : ""}}},
              {"lines", lines},
              {"pays", pays}}}};
}

// The id ends up in the key of the payment's remove button, as in "clmPayRemove-pay-1".
OJson clmPay(const char* id, double amount) {
    return {{"id", id},     {"ref", "TR 9"},   {"note", ""}, {"date", "2024-04-20"},
            {"by", "omar"}, {"amount", amount}};
}

// False for a missing widget too, because qobject_cast passes null on. A check that something is
// off must therefore first make sure that it exists.
bool clmTappable(QWidget* w) {
    auto* tap = qobject_cast<KitTap*>(w);
    return tap && tap->tappable();
}

}  // namespace

TEST_F(ClaimsUiTest, TheActionsFollowTheBatchsStatusAndWhatIsStillOwed) {
    signIn();
    // Each case lists the buttons that work, those shown but off, and those not there at all.
    // Paying and closing exclude each other by what is still owed, to the cent: 0.01 can be paid
    // and blocks closing, while 0.004 counts as nothing. Any amount paid or rejected takes away
    // the button that undoes the sending. A closed batch can only be reopened, and its payments
    // can no longer be removed.
    const struct {
        const char* name;
        OJson reply;
        QStringList on, off, absent;
        bool linesTap;
        bool pays;
    } cases[] = {
        {"not sent", clmBatch(0, 80), {"clmSend", "clmDelete"}, {}, {"clmPay", "clmClose"}, true, false},
        {"sent, nothing owed", clmBatch(1, 0), {"clmClose", "clmUnsend"}, {"clmPay"}, {}, true, true},
        {"sent, a cent owed", clmBatch(1, 0.01), {"clmPay", "clmUnsend"}, {"clmClose"}, {}, true, true},
        {"sent, a rounding trace", clmBatch(1, 0.004), {"clmClose"}, {"clmPay"}, {}, true, true},
        {"sent, overpaid", clmBatch(1, -5, 85), {"clmClose"}, {"clmPay"}, {"clmUnsend"}, true, true},
        {"sent, partly rejected",
         clmBatch(1, 50, 0, 30),
         {"clmPay"},
         {"clmClose"},
         {"clmUnsend"},
         true,
         true},
        {"closed",
         clmBatch(2, 0, 80, 0, OJson(), OJson::array({clmPay("pay-1", 80)})),
         {"clmReopen"},
         {},
         {"clmSend", "clmPay", "clmPayRemove-pay-1"},
         false,
         true},
    };
    for (const auto& c : cases) {
        // The reply must be in place before the page opens, because opening is what loads it.
        answer("Med/Claim", c.reply);
        ClaimPage* page = openBatch("b1");
        ASSERT_TRUE(page->data()) << c.name;
        // The bill's row is looked for first, so the missing buttons below are judged on a page
        // that has drawn its batch.
        ASSERT_NE(find("clmLine-v1"), nullptr) << c.name;
        for (const QString& key : c.on)
            EXPECT_TRUE(clmTappable(find(key))) << c.name << " " << key.toStdString();
        for (const QString& key : c.off) {
            // The existence check keeps a missing button from passing as one that is merely off.
            ASSERT_NE(find(key), nullptr) << c.name << " " << key.toStdString();
            EXPECT_FALSE(clmTappable(find(key))) << c.name << " " << key.toStdString();
        }
        for (const QString& key : c.absent)
            EXPECT_EQ(page->findChild<QWidget*>(key), nullptr) << c.name << " " << key.toStdString();
        // Bills answer a tap until the batch is closed.
        EXPECT_EQ(clmTappable(find("clmLine-v1")), c.linesTap) << c.name;
        // The payments' part belongs to every batch that has been sent, even before a first
        // payment.
        EXPECT_EQ(page->findChild<QWidget*>("clmPays") != nullptr, c.pays) << c.name;
        nav->pop();
    }
}

TEST_F(ClaimsUiTest, ASentBatchCanRemoveEachPaymentAndANotSentOneAsksForTheApprovalNumber) {
    signIn();
    // The two payments, 30 + 50, cover the claimed 80. Nothing is owed, yet each can still be
    // taken back, and as money has come in the sending can no longer be undone.
    answer("Med/Claim",
           clmBatch(1, 0, 80, 0, OJson(), OJson::array({clmPay("pay-1", 30), clmPay("pay-2", 50)})));
    ClaimPage* page = openBatch("b1");
    EXPECT_TRUE(clmTappable(find("clmPayRemove-pay-1")));
    EXPECT_TRUE(clmTappable(find("clmPayRemove-pay-2")));
    EXPECT_EQ(page->findChild<QWidget*>("clmUnsend"), nullptr);
    nav->pop();

    answer("Med/Claim", clmBatch(0, 80));
    openBatch("b1");
    ASSERT_NE(find<ChipFace>("clmNoApprPill-v1"), nullptr);
    // In a batch that is not sent, a tap on a bill asks for its approval number; in a sent one the
    // same tap opens the rejection sheet.
    tapKey("clmLine-v1");
    QDialog* asked = dialog("prompt");
    ASSERT_NE(asked, nullptr);
    auto* field = asked->findChild<Field*>("prompt-field");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->options().maxLength, 60);
    server.handle("Med/InsBillEdit", [](const ClinicRequest&) { return ClinicReply::ok(); });
    // The spaces around the number are there to be cut off: only A-55 may be sent.
    field->setText("  A-55 ");
    tapIn(asked, "prompt-ok");
    ASSERT_TRUE(waitFor([this] { return !sent("Med/InsBillEdit").isEmpty(); }));
    EXPECT_EQ(sentFields(sent("Med/InsBillEdit").last()), QStringList({"visitId=v1", "approvalNo=A-55"}));
}

TEST_F(ClaimsUiTest, TheAmountBoxesStandInTwoRowsBelow600PixelsAndInOneFrom600) {
    signIn();
    answer("Med/Claim", clmBatch(1, 50, 0, 30));
    // The two widths lie on either side of the limit: 599 still gives two rows, 600 already one.
    for (const auto& [width, rows] : {std::pair{599, 2}, std::pair{600, 1}}) {
        window.resize(width, 800);
        ClaimPage* page = openBatch("b1");
        // The copy in the capture is needed because C++17 does not let a lambda capture a
        // structured binding by name alone. The wait is there because positions are right only
        // after the layout has run; a rejected box lower than the claimed one means two rows.
        ASSERT_TRUE(waitFor([&, rows = rows] {
            QWidget* claimed = page->findChild<QWidget*>("clmClaimed");
            QWidget* rejected = page->findChild<QWidget*>("clmRejected");
            return claimed && rejected && claimed->isVisible() &&
                   (rejected->y() > claimed->y()) == (rows == 2);
        })) << width;
        nav->pop();
    }
}

TEST_F(ClaimsUiTest, AnAcceptedActionReloadsThenSyncsAndOfflineItOnlyReloads) {
    signIn();
    const QString id = batchOnServer(false);
    ClaimPage* page = openBatch(id);
    picture("claim-batch-not-sent");
    // Drops the requests made by signing in and opening, so the log starts with the action.
    clearLog();
    tapKey("clmSend");
    EXPECT_EQ(answerConfirm(true), L::t("clm.sendAsk"));
    ASSERT_TRUE(waitFor([page] { return page->claim().i("status") == 1 && !page->busy(); }));
    const QStringList order = paths();
    ASSERT_GE(order.size(), 3);
    // The action and the reload come first, in this order, so the page shows the new state before
    // the sync. What the sync sends is checked only for containing its request for changes.
    EXPECT_EQ(order.mid(0, 2), QStringList({"Med/ClaimAct", "Med/Claim"}));
    EXPECT_TRUE(order.mid(2).contains("Med/Changes"));

    // Offline here stops the sync only: the action still goes to the server and the page still
    // reloads. The exact list of two requests proves that no sync followed.
    AppSession::setOffline(true);
    clearLog();
    tapKey("clmUnsend");
    answerConfirm(true);
    ASSERT_TRUE(waitFor([page] { return page->claim().i("status") == 0 && !page->busy(); }));
    EXPECT_EQ(paths(), QStringList({"Med/ClaimAct", "Med/Claim"}));
}

TEST_F(ClaimsUiTest, ARefusedActionOnlyAlertsAndAnAcceptedDeleteClosesThePage) {
    signIn();
    const QString id = batchOnServer(false);
    ClaimPage* page = openBatch(id);
    clearLog();
    // The refusal applies once, so the second delete below goes through with no further setup.
    server.inject("Med/ClaimAct", ClinicFault{ClinicFault::Kind::Refuse, "Batch is locked", true, 0, {}, 1});
    tapKey("clmDelete");
    EXPECT_EQ(answerConfirm(true), L::t("clm.deleteAsk"));
    EXPECT_EQ(answerAlert(), "Batch is locked");
    // One request in the log means that a refusal leads to neither a reload nor a sync. The page
    // stays open and is free for another try.
    EXPECT_EQ(paths(), QStringList({"Med/ClaimAct"}));
    EXPECT_EQ(nav->top(), page);
    EXPECT_FALSE(page->busy());

    clearLog();
    // The page may be destroyed once it closes, and the guard turns null then instead of pointing
    // at freed memory.
    QPointer<ClaimPage> guard(page);
    tapKey("clmDelete");
    answerConfirm(true);
    // Closed can mean already deleted or just no longer on top, and either ends the wait.
    ASSERT_TRUE(waitFor([&] { return !guard || nav->top() != guard; }));
    const QStringList order = paths();
    // A delete keeps the order of the other actions: the action, a read of the batch, and the sync
    // as well.
    EXPECT_EQ(order.mid(0, 2), QStringList({"Med/ClaimAct", "Med/Claim"}));
    EXPECT_TRUE(order.contains("Med/Changes"));
    EXPECT_TRUE(standIn.claims().batches("clinic-a").isEmpty());
}

TEST_F(ClaimsUiTest, ThePaymentSheetTakesAnAmountBetweenZeroAndWhatIsOwed) {
    signIn();
    answer("Med/Claim", clmBatch(1, 100));
    server.handle("Med/ClaimPay", [](const ClinicRequest&) { return ClinicReply::ok(); });
    ClaimPage* page = openBatch("b1");
    const QString bad = L::f("clm.payBad", {"100"});
    const QString noAmount = AmountText::refusal(L::t("due.amount"));
    // A case without a sent amount must be refused with the given alert. "1,500" is a readable
    // 1500 and is refused as more than the 100 owed, while "1,50,0" is grouped wrongly and is not
    // read as a number at all. "100.004" is rounded to cents before the comparison, so it passes
    // and is sent as 100.
    const struct {
        QString typed;
        std::optional<QString> sent;
        QString alert;
    } cases[] = {{"100.01", {}, bad},      {"0", {}, bad},        {"", {}, noAmount},
                 {"-5", {}, bad},          {"1,500", {}, bad},    {"12abc", {}, noAmount},
                 {"1,50,0", {}, noAmount}, {"100.004", "100", {}}};
    for (const auto& c : cases) {
        tapKey("clmPay");
        QDialog* sheet = dialog("clmPay");
        ASSERT_NE(sheet, nullptr) << c.typed.toStdString();
        // The sheet proposes all that is still owed, so a full payment needs no typing.
        EXPECT_EQ(sheet->findChild<Field*>("clmPayAmount")->text(), "100");
        typeInto(sheet, "clmPayAmount", c.typed);
        tapIn(sheet, "clmPaySave");
        if (!c.sent) {
            EXPECT_EQ(answerAlert(), c.alert) << c.typed.toStdString();
            // After a refusal the sheet stays open for correction. The test has to close it
            // itself, and lets the events run so that the next case finds a fresh one.
            EXPECT_TRUE(dialogOpen("clmPay"));
            sheet->reject();
            QCoreApplication::processEvents();
            continue;
        }
        ASSERT_TRUE(waitFor([this] { return !sent("Med/ClaimPay").isEmpty(); }));
        QStringList fields = sentFields(sent("Med/ClaimPay").last());
        // The fields go out in a fixed order: batch, payment id, amount, date. The date is today
        // unless another is picked.
        EXPECT_EQ(fields.value(2), "amount=" + *c.sent);
        EXPECT_EQ(fields.value(3), "date=" + QDate::currentDate().toString(Qt::ISODate));
        // The prefix takes 6 characters, so more than 36 in all means an id of at least 31.
        EXPECT_TRUE(fields.value(1).size() > 36) << fields.value(1).toStdString();  // "payId=" and an id
    }
    ASSERT_TRUE(waitFor([page] { return !page->busy(); }));
    // Of the eight cases only the last may reach the server, so a refused amount that was sent
    // anyway would show here.
    EXPECT_EQ(sent("Med/ClaimPay").size(), 1);
}

TEST_F(ClaimsUiTest, NoPaymentDayAfterTodayCanBePickedAndAPickedDayIsSent) {
    signIn();
    answer("Med/Claim", clmBatch(1, 100));
    server.handle("Med/ClaimPay", [](const ClinicRequest&) { return ClinicReply::ok(); });
    openBatch("b1");
    tapKey("clmPay");
    QDialog* sheet = dialog("clmPay");
    ASSERT_NE(sheet, nullptr);
    tapIn(sheet, "clmPayDate");
    QDialog* picker = dialog("datePicker");
    ASSERT_NE(picker, nullptr);
    auto* cal = picker->findChild<QCalendarWidget*>("calendar");
    // Checked on the calendar itself: with today as its last date, a later one cannot be selected.
    EXPECT_EQ(cal->maximumDate(), QDate::currentDate());
    EXPECT_EQ(cal->minimumDate(), QDate(1900, 1, 1));
    // Three days back differs from the date the sheet starts with, so the check at the end cannot
    // pass by default.
    const QDate day = QDate::currentDate().addDays(-3);
    cal->setSelectedDate(day);
    picker->findChild<QPushButton*>("picker-ok")->click();
    // The picked day has to reach the sheet's box before saving, or the old date could be sent.
    ASSERT_TRUE(waitFor([sheet, day] {
        auto* box = sheet->findChild<PickBox*>("clmPayDate");
        return box && box->text() == day.toString(Qt::ISODate);
    }));
    tapIn(sheet, "clmPaySave");
    ASSERT_TRUE(waitFor([this] { return !sent("Med/ClaimPay").isEmpty(); }));
    EXPECT_EQ(sentFields(sent("Med/ClaimPay").last()).value(3), "date=" + day.toString(Qt::ISODate));
}

TEST_F(ClaimsUiTest, APaymentWhoseReplyWasLostIsSentAgainUnderItsIdAndRecordedOnce) {
    signIn();
    const QString id = batchOnServer(true);
    ClaimPage* page = openBatch(id);
    // The server records the payment and only then drops the connection, so the client cannot tell
    // whether it was taken.
    server.inject("Med/ClaimPay", ClinicFault{ClinicFault::Kind::CommitThenDrop, {}, true, 0, {}, 1});
    tapKey("clmPay");
    QDialog* sheet = dialog("clmPay");
    ASSERT_NE(sheet, nullptr);
    typeInto(sheet, "clmPayAmount", "70");
    picture("claim-pay-sheet");
    tapIn(sheet, "clmPaySave");
    // Waits for the outcome after the second try. A payment recorded twice would give 140 and
    // never match.
    ASSERT_TRUE(waitFor([page] { return page->claim().d("paid") == 70 && !page->busy(); }));
    const auto tries = sent("Med/ClaimPay");
    ASSERT_EQ(tries.size(), 2);
    // The same payId in both tries lets the server see that the second is not a new payment, which
    // is why it holds only one.
    EXPECT_EQ(tries[0].field("payId"), tries[1].field("payId"));
    EXPECT_EQ(standIn.claims().payments("clinic-a", id).size(), 1);
    picture("claim-batch-sent");
}

TEST_F(ClaimsUiTest, TheRejectionSheetTakesZeroUpToWhatTheBillClaims) {
    signIn();
    // Bill v1 already has 20 moved to the patient and 5 written off, and v2 has nothing rejected,
    // so one batch serves both ways the sheet can open.
    answer("Med/Claim", clmBatch(1, 80, 0, 25, OJson::array({clmLine("v1", 80, 20, 5), clmLine("v2", 80)})));
    server.handle("Med/ClaimReject", [](const ClinicRequest&) { return ClinicReply::ok(); });
    ClaimPage* page = openBatch("b1");
    tapKey("clmLine-v1");
    QDialog* sheet = dialog("clmReject");
    ASSERT_NE(sheet, nullptr);
    // The sheet opens with the whole rejected amount, 20 + 5 = 25. Although the larger part was
    // moved, the written-off part makes it open on choice 1, whose hint is about writing off.
    EXPECT_EQ(sheet->findChild<Field*>("clmRejAmount")->text(), "25");
    EXPECT_EQ(sheet->findChild<BandSeg*>("clmRejChoice")->selected(), 1);
    EXPECT_EQ(sheet->findChild<KitText*>("clmRejHint")->text(), L::t("clm.writeOffHint"));
    picture("claim-reject-sheet");
    sheet->reject();
    QCoreApplication::processEvents();

    // The limit is the bill's own claim of 80. Unlike a payment, 0 is accepted. 80.004 is rounded
    // to 80 and passes, while 80.01 is a cent too much.
    const struct {
        QString typed;
        std::optional<QString> sent;
    } cases[] = {{"80.01", {}}, {"1,500", {}}, {"-1", {}}, {"0", "0"}, {"80.004", "80"}};
    for (const auto& c : cases) {
        tapKey("clmLine-v2");
        sheet = dialog("clmReject");
        ASSERT_NE(sheet, nullptr) << c.typed.toStdString();
        EXPECT_EQ(sheet->findChild<Field*>("clmRejAmount")->text(), "0");
        EXPECT_EQ(sheet->findChild<BandSeg*>("clmRejChoice")->selected(), 0);
        typeInto(sheet, "clmRejAmount", c.typed);
        tapIn(sheet, "clmRejSave");
        if (!c.sent) {
            EXPECT_EQ(answerAlert(), L::f("clm.rejBad", {"80"})) << c.typed.toStdString();
            sheet->reject();
            QCoreApplication::processEvents();
            continue;
        }
        const qsizetype before = sent("Med/ClaimReject").size();
        ASSERT_TRUE(waitFor([&] { return sent("Med/ClaimReject").size() > before && !page->busy(); }));
        // Choice 0, with which the sheet opened, is sent as toPatient=1. An empty note is sent
        // too, not left out.
        EXPECT_EQ(sentFields(sent("Med/ClaimReject").last()),
                  QStringList({"id=b1", "visitId=v2", "amount=" + *c.sent, "toPatient=1", "note="}));
    }
}

TEST_F(ClaimsUiTest, TheCsvOfBatch17IsSavedWithItsMarkAndSafeCellsThenToldAndShown) {
    signIn();
    // Two cells begin with characters that a spreadsheet may take for a formula, = and -, and the
    // other cells must come through as they are.
    const QString csv = QStringLiteral("Patient,Amount\r\n=HYPERLINK(\"x\"),120\r\nHuda,-5\r\n");
    server.handle("Med/Claim", [csv](const ClinicRequest& r) {
        // The page and its export use the same path and differ only in the csv field, so one
        // handler serves both. The batch number 17 is what the file is named after.
        if (r.field("csv") == QStringLiteral("1")) return ClinicReply::ok({{"csv", csv.toStdString()}});
        OJson reply = clmBatch(1, 80, 0, 0, OJson(), OJson::array(), 17);
        return ClinicReply::ok(reply);
    });
    ClaimPage* page = openBatch("b1");
    tapKey("clmCsv");
    const QString path = docs.path() + "/NUV Clinic/NUVClinic-claim-17.csv";
    // The file is read only after it has been handed over to be shown, when its writing is over.
    ASSERT_TRUE(waitFor([this] { return !shownFile.isEmpty(); }));
    EXPECT_EQ(shownFile, path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The three bytes of the UTF-8 mark tell spreadsheet programs how to read text that is not
    // plain ASCII. They are cut off before the text is compared.
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    // An apostrophe goes in front of the cells that begin with = or -, even where the cell is a
    // plain negative number. Commas, quotes and line ends are unchanged.
    EXPECT_EQ(QString::fromUtf8(bytes.mid(3)), "Patient,Amount\r\n'=HYPERLINK(\"x\"),120\r\nHuda,'-5\r\n");
    auto* toast = window.findChild<ToastBar*>();
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->text(), L::f("clm.csvSaved", {path}));
    EXPECT_EQ(sentFields(sent("Med/Claim").last()), QStringList({"id=b1", "csv=1"}));
    EXPECT_FALSE(page->busy());
}

TEST_F(ClaimsUiTest, ASecondCsvOfTheBatchIsNumberedBesideTheFirstWhichStays) {
    signIn();
    int exports = 0;
    server.handle("Med/Claim", [&exports](const ClinicRequest& r) {
        if (r.field("csv") == QStringLiteral("1"))
            return ClinicReply::ok({{"csv", "Patient,Amount\r\nHuda," + std::to_string(++exports) + "\r\n"}});
        return ClinicReply::ok(clmBatch(1, 80, 0, 0, OJson(), OJson::array(), 17));
    });
    openBatch("b1");
    const QString folder = docs.path() + "/NUV Clinic/";
    tapKey("clmCsv");
    ASSERT_TRUE(waitFor([this] { return !shownFile.isEmpty(); }));
    EXPECT_EQ(shownFile, folder + "NUVClinic-claim-17.csv");
    // Emptied so that the next wait ends with the second export and not at once with the first.
    shownFile.clear();
    tapKey("clmCsv");
    ASSERT_TRUE(waitFor([this] { return !shownFile.isEmpty(); }));
    EXPECT_EQ(shownFile, folder + "NUVClinic-claim-17-2.csv");
    // Besides having its own name, each file must hold its own export: 1 in the first and 2 in the
    // second.
    for (const auto& [name, amount] :
         {std::pair{"NUVClinic-claim-17.csv", "1"}, {"NUVClinic-claim-17-2.csv", "2"}}) {
        QFile file(folder + name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        EXPECT_EQ(QString::fromUtf8(file.readAll().mid(3)),
                  QStringLiteral("Patient,Amount\r\nHuda,") + amount + "\r\n");
    }
}

TEST_F(ClaimsUiTest, ARefusedCsvExportWritesNothing) {
    signIn();
    server.handle("Med/Claim", [](const ClinicRequest& r) {
        // Only the export is refused, so the page itself opens as usual.
        if (r.field("csv") == QStringLiteral("1"))
            return ClinicReply::refuse(QStringLiteral("No export today"));
        return ClinicReply::ok(clmBatch(1, 80, 0, 0, OJson(), OJson::array(), 17));
    });
    openBatch("b1");
    tapKey("clmCsv");
    EXPECT_EQ(answerAlert(), "No export today");
    // The refusal must come before anything is written: there is no file, not even an empty one,
    // and nothing is shown.
    EXPECT_FALSE(QFile::exists(docs.path() + "/NUV Clinic/NUVClinic-claim-17.csv"));
    EXPECT_TRUE(shownFile.isEmpty());
}

TEST_F(ClaimsUiTest, AReloadThatFailsKeepsTheBatchAndARefusalClearsIt) {
    signIn();
    answer("Med/Claim", clmBatch(1, 80));
    ClaimPage* page = openBatch("b1");
    ASSERT_TRUE(page->data());
    ClinicFault drop{ClinicFault::Kind::Drop};
    // The two refusals apply once each and differ in whether they carry a message.
    ClinicFault worded{ClinicFault::Kind::Refuse, QStringLiteral("This batch was removed")};
    worded.times = 1;
    ClinicFault bare{ClinicFault::Kind::Refuse};
    bare.withMessage = false;
    bare.times = 1;
    // The steps run on one page, each starting from what the last one left. A lost connection
    // keeps the batch on screen under the error, since it says nothing about the batch; a refusal
    // is the server's answer and clears it. The good replies in between show that the error goes
    // and the batch comes back.
    const struct {
        const char* why;
        std::optional<ClinicFault> fault;
        std::optional<QString> said;
        bool keepsBatch;
    } steps[] = {
        {"no connection", drop, L::t("ins.online"), true},
        {"answered again", std::nullopt, std::nullopt, true},
        {"a refusal with words", worded, QStringLiteral("This batch was removed"), false},
        {"answered after a refusal", std::nullopt, std::nullopt, true},
        {"a refusal without words", bare, L::t("error"), false},
    };
    for (const auto& s : steps) {
        server.clearFaults();
        if (s.fault) server.inject("Med/Claim", *s.fault);
        // Runs the load to its end, so the state can be read straight away without waiting.
        testing_support::run(page->load());
        EXPECT_EQ(page->error(), s.said) << s.why;
        EXPECT_EQ(page->data().has_value(), s.keepsBatch) << s.why;
        // The message on the page must agree with error(): present with the same words, or absent
        // altogether.
        auto* shown = page->findChild<KitText*>("clmPageError");
        EXPECT_EQ(shown != nullptr, s.said.has_value()) << s.why;
        if (shown && s.said) EXPECT_EQ(shown->text(), *s.said) << s.why;
        if (!s.said) EXPECT_NE(page->findChild<QWidget*>("clmLine-v1"), nullptr) << s.why;
    }
    server.clearFaults();
}

TEST_F(ClaimsUiTest, ThePaymentSheetSendsTheAmountTheLanguageWritesOrRefusesNamingTheField) {
    signIn();
    // Much is owed so that a typed amount in the thousands is not refused for its size. A refusal
    // here must come from the reading of the text.
    answer("Med/Claim", clmBatch(1, 60000));
    server.handle("Med/ClaimPay", [](const ClinicRequest&) { return ClinicReply::ok(); });
    ClaimPage* page = openBatch("b1");
    for (const typed_amounts::TypedAmount& c : typed_amounts::cases()) {
        SCOPED_TRACE(typed_amounts::nameOf(c));
        // Changing the language can redraw the page, hence the wait before the next tap.
        typed_amounts::useLang(c.lang, &window);
        ASSERT_TRUE(waitFor([page] { return !page->busy(); }));
        // The requests of earlier cases stay in the log, so each case compares with its own
        // starting count.
        const qsizetype pays = sent("Med/ClaimPay").size();
        tapKey("clmPay");
        QDialog* sheet = dialog("clmPay");
        ASSERT_NE(sheet, nullptr);
        typed_amounts::typeKeys(sheet->findChild<Field*>("clmPayAmount"), c.typed);
        tapIn(sheet, "clmPaySave");
        if (c.amount) {
            ASSERT_TRUE(waitFor([&] { return sent("Med/ClaimPay").size() == pays + 1; }));
            const QString field = sentFields(sent("Med/ClaimPay").last()).value(2);
            ASSERT_TRUE(field.startsWith("amount=")) << field.toStdString();
            // The 7 characters of "amount=" are cut off and the rest is compared as a number, so
            // the way it is written in the request does not matter.
            EXPECT_DOUBLE_EQ(field.mid(7).toDouble(), *c.amount) << field.toStdString();
        } else {
            // The alert must name the amount field, which sets it apart from the one about paying
            // more than is owed.
            EXPECT_EQ(answerAlert(), typed_amounts::refusalOf("due.amount"));
            EXPECT_TRUE(dialogOpen("clmPay"));
            sheet->reject();
            QCoreApplication::processEvents();
            EXPECT_EQ(sent("Med/ClaimPay").size(), pays) << "nothing sent";
        }
    }
}

TEST_F(ClaimsUiTest, TheRejectionSheetSendsTheAmountTheLanguageWritesOrRefusesNamingTheField) {
    signIn();
    // The bill itself claims 60000, because the sheet's limit is what the bill claims; clmBatch
    // leaves the batch's own claimed amount at 80.
    answer("Med/Claim", clmBatch(1, 60000, 0, 0, OJson::array({clmLine("v2", 60000)})));
    server.handle("Med/ClaimReject", [](const ClinicRequest&) { return ClinicReply::ok(); });
    ClaimPage* page = openBatch("b1");
    for (const typed_amounts::TypedAmount& c : typed_amounts::cases()) {
        SCOPED_TRACE(typed_amounts::nameOf(c));
        typed_amounts::useLang(c.lang, &window);
        ASSERT_TRUE(waitFor([page] { return !page->busy(); }));
        const qsizetype rejects = sent("Med/ClaimReject").size();
        // The same bill is used for each case. The fixed answer never changes, so every sheet
        // opens on a bill with nothing rejected.
        tapKey("clmLine-v2");
        QDialog* sheet = dialog("clmReject");
        ASSERT_NE(sheet, nullptr);
        typed_amounts::typeKeys(sheet->findChild<Field*>("clmRejAmount"), c.typed);
        tapIn(sheet, "clmRejSave");
        if (c.amount) {
            ASSERT_TRUE(waitFor([&] { return sent("Med/ClaimReject").size() == rejects + 1; }));
            const QString field = sentFields(sent("Med/ClaimReject").last()).value(2);
            ASSERT_TRUE(field.startsWith("amount=")) << field.toStdString();
            EXPECT_DOUBLE_EQ(field.mid(7).toDouble(), *c.amount) << field.toStdString();
        } else {
            // The refusal names the rejection's own field, not the payment's, although both sheets
            // are given the same samples.
            EXPECT_EQ(answerAlert(), typed_amounts::refusalOf("clm.rejAmount"));
            EXPECT_TRUE(dialogOpen("clmReject"));
            sheet->reject();
            QCoreApplication::processEvents();
            // The count is compared after the sheet has closed, so a request sent on closing would
            // be noticed too.
            EXPECT_EQ(sent("Med/ClaimReject").size(), rejects) << "nothing sent";
        }
    }
}
