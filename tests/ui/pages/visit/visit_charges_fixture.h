#pragma once
// The visit editor's charges card and bill against the clinic server stand-in: visits stored with
// charges, billed through the stand-in or only queued, the outbox entries of a visit, an online-only
// clinic set through the stand-in's essentials, and the charges card opened and brought into view.
#include <QScrollArea>
#include <QTest>
#include <algorithm>

#include "data/local/local_store.h"
#include "data/local/pending_op.h"
#include "nuv_ui/controls/btn.h"
#include "session/sign_in.h"
#include "ui/pages/visit/visit_billing.h"
#include "ui/pages/visit/visit_fixture.h"

class VisitChargesUiTest : public VisitUiTest {
  protected:
    static MedCharge charge(long long srvId, const QString& text, double qty, double price,
                            double discount = 0) {
        MedCharge c;
        c.SrvId = srvId;
        c.Text = text;
        c.Qty = qty;
        c.Price = price;
        c.Discount = discount;
        return c;
    }
    // A draft visit stored with these charges (and on the stand-in unless `synced` is false).
    MedVisit chargedVisit(const QList<MedCharge>& charges, int status = 0, bool synced = true) {
        return storeVisit(
            [&](MedVisit& v) {
                v.Charges = charges;
                v.Status = status;
                v.Complaint = QStringLiteral("cough");
            },
            synced);
    }
    // Its bill issued by the stand-in, or, when `upload` is false, only queued on this device.
    void bill(MedVisit& visit, bool upload = true) {
        run(MedStore::queueBill(visit));
        if (upload) {
            run(SyncService::trySync());
            run(SyncService::waitIdle());
        }
        clearLog();
    }
    // The clinic issues its invoices online only, as its essentials say at the next reading.
    void onlineOnlyBilling() {
        OJson e = standIn.reference().essentials();
        e["billOnlineOnly"] = true;
        standIn.reference().setEssentials(e);
        run(SignIn::loadEssentials());
        ASSERT_TRUE(AppSession::med().billOnlineOnly);
    }
    // The outbox entries of that kind for the record, in queue order.
    QList<PendingOp> outbox(const QString& kind, const QString& recordId = {}) {
        QList<PendingOp> out;
        for (const PendingOp& op : run(LocalStore::pending(AppSession::scope())))
            if (op.kind == kind && (recordId.isEmpty() || op.recordId == recordId)) out << op;
        return out;
    }
    QList<QString> outboxKinds() {
        QList<QString> out;
        for (const PendingOp& op : run(LocalStore::pending(AppSession::scope()))) out << op.kind;
        return out;
    }
    // Opens the page's charges card, folds the others and scrolls it into view.
    VisitPage* openCharges(std::optional<QString> id = std::nullopt) {
        VisitPage* page = openVisit(std::move(id));
        for (const QString& key : cardKeys(page)) {
            auto* card = page->findChild<FoldCard*>("foldCard-" + key);
            if (card && card->isOpen() != (key == "charges")) tapKey("fold-" + key);
        }
        EXPECT_TRUE(find("chTotal"));
        reveal(page);
        return page;
    }
    void reveal(VisitPage* page) {
        QCoreApplication::processEvents();
        auto* scroll = page->findChild<QScrollArea*>();
        auto* card = page->findChild<FoldCard*>("foldCard-charges");
        if (scroll && card) scroll->ensureWidgetVisible(card, 0, 0);
        if (auto* block = page->findChild<QWidget*>("billBlock"); scroll && block)
            scroll->ensureWidgetVisible(block, 0, 20);
        QCoreApplication::processEvents();
    }
    // Adds the catalogue's first service through the fees picker: the visit's one charge row.
    void addFirstService(VisitPage* page) {
        tapKey("addCharge");
        QDialog* picker = dialog("feesPicker");
        ASSERT_TRUE(picker);
        tapIn(picker, "feeCard-1");
        tapIn(picker, "chPickAdd");
        ASSERT_TRUE(waitFor([page] { return page->form().chargeRows.size() == 1; }));
    }
    static QString promptMessage(QDialog* d) {
        auto* t = d ? d->findChild<KitText*>("prompt-message") : nullptr;
        return t ? t->text() : QStringLiteral("<none>");
    }
    // Pictures of the whole column down to the charges card (a redraw in each language starts at
    // the top of the column).
    void chargesShots(const QString& name) {
        const QSize was = window.size();
        window.resize(720, 1400);
        QCoreApplication::processEvents();
        shots(name);
        window.resize(was);
        QCoreApplication::processEvents();
    }
    // The visible one of that name: a redraw leaves deleted-later copies for a moment.
    template <class W>
    W* visible(const QString& key) {
        QCoreApplication::processEvents();
        if (!nav->top()) return nullptr;
        for (W* w : nav->top()->findChildren<W*>(key))
            if (w->isVisible()) return w;
        return nullptr;
    }
    Field* field(const QString& key) { return find<Field>(key) ? visible<Field>(key) : nullptr; }
    bool offered(const QString& key) { return visible<Btn>(key) != nullptr; }
    bool tappable(const QString& key) {
        auto* b = visible<Btn>(key);
        return b && b->isEnabled();
    }
};
