// VisitPage: collecting the form, storing, cancelling, printing and the bottom bar.
#include <QVBoxLayout>

#include "core/l10n/l10n.h"
#include "core/log/crash.h"
#include "core/log/uncaught.h"
#include "data/local/app_session.h"
#include "data/records/med_templates.h"
#include "data/store/med_store.h"
#include "nuv_ui/controls/btn.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/look.h"
#include "ui/nav/dialogs.h"
#include "ui/pages/print/print_page.h"
#include "ui/pages/visit/visit_charges.h"
#include "ui/pages/visit/visit_dental.h"
#include "ui/pages/visit/visit_page.h"
#include "ui/pages/visit/visit_rules.h"
#include "ui/parts/after_save.h"
#include "ui/parts/equal_grid.h"
#include "ui/parts/pressure_pair.h"
#include "ui/parts/record_watch.h"

namespace {

// Takes the visit from the form to the store or the printer, and builds the bar of buttons that
// start this. Typed numbers are checked first, then collect copies the form into visit_, and
// persist stores that record; saving and cancelling differ in the status and reason they set in
// between. Status 0 is a draft, 1 a closed visit and 2 a cancelled one. While persist runs, busy_
// blocks a second store and makes the bar's buttons inert.
constexpr int kVisitPrintGlyph = 59565;  // "print"

}  // namespace

// Whatever judges, stores or prints visit_ must run after this, since until then the latest typing
// is held by the form, the template fields and the plan.
void VisitPage::collect() {
    form_.writeInto(visit_);
    visit_template::collect(fields_, tplValues_);
    collectPlan();
    const auto& all = MedTemplates::all();
    visit_.Template = all[tplIndex_].id;
    // Written out after the template fields were collected above, otherwise the stored JSON would
    // miss the latest values.
    visit_.TemplateJson = QString::fromStdString(tplValues_.dump());
}

// Gives true when the amounts can be read, and otherwise tells the first problem and gives false.
// Charges are skipped once the bill is fixed, and the plan rows count only while the dental part
// is shown.
QCoro::Task<bool> VisitPage::moneyRead() {
    std::optional<QString> why;
    if (!visit_charges::billFixed(visit_)) why = visit_charges::misread(form_.chargeRows);
    if (!why && dentalShown()) why = visit_dental::misread(planRows_);
    if (!why) co_return true;
    auto telling = dialogs::alert(this, L::t(QStringLiteral("med.chTitle")), *why);
    co_await telling;
    co_return false;
}

// The form's own numbers are looked at before the template's, and one unreadable field is named
// per attempt.
QCoro::Task<bool> VisitPage::numbersRead() {
    std::optional<QString> unread = form_.unreadNumber();
    if (!unread) unread = visit_template::unreadNumber(fields_);
    if (!unread) co_return true;
    auto telling =
        dialogs::alert(this, L::t(QStringLiteral("warn")), L::f(QStringLiteral("lab.badNumber"), {*unread}));
    co_await telling;
    co_return false;
}

QCoro::Task<> VisitPage::save(bool close) {
    QPointer<VisitPage> self(this);
    // Both checks come before collect, so an entry that cannot be read stops the save while visit_
    // still has its earlier values.
    auto readingMoney = moneyRead();
    const bool readable = co_await readingMoney;
    if (!self || !readable) co_return;
    auto readingNumbers = numbersRead();
    const bool numbersReadable = co_await readingNumbers;
    if (!self || !numbersReadable) co_return;
    collect();
    // The rule reads visit_, so it needs the collected form. A draft skips it and may be stored
    // without meeting it.
    if (close && !visit_rules::mayClose(visit_)) {
        auto telling =
            dialogs::alert(this, L::t(QStringLiteral("med.vClose")), L::t(QStringLiteral("med.vNeedDx")));
        co_await telling;
        co_return;
    }
    auto askingPressure = pressure_pair::mayStore(this, visit_.BpSys, visit_.BpDia);
    const bool pressureKept = co_await askingPressure;
    if (!self || !pressureKept) co_return;
    QString reason;
    // A visit that was already closed is being amended, and that needs a reason: dismissing the
    // prompt or entering only spaces stops the save before anything is stored.
    if (origStatus_ == 1) {
        dialogs::PromptOptions o;
        o.maxLength = visit_rules::kReasonMax;
        auto asking = dialogs::prompt(this, L::t(QStringLiteral("med.vAmendTitle")),
                                      L::t(QStringLiteral("med.vAmendPrompt")), o);
        const std::optional<QString> answer = co_await asking;
        if (!self || !answer || answer->trimmed().isEmpty()) co_return;
        reason = answer->trimmed().left(visit_rules::kReasonMax);
    }
    visit_.Reason = reason;
    // The condition is read as a whole before the question mark: saving a draft of a visit that
    // was closed keeps it at 1, while a new visit saved without closing gets 0.
    visit_.Status = close || origStatus_ == 1 ? 1 : 0;
    auto storing = persist();
    co_await storing;
}

QCoro::Task<> VisitPage::cancel() {
    QPointer<VisitPage> self(this);
    auto checking = numbersRead();
    // The wait comes first in the condition, so the page is tested after it and before any member
    // is touched.
    if (!co_await checking || !self) co_return;
    dialogs::PromptOptions o;
    o.maxLength = visit_rules::kReasonMax;
    auto asking = dialogs::prompt(this, L::t(QStringLiteral("med.vCancel")),
                                  L::t(QStringLiteral("med.vCancelPrompt")), o);
    const std::optional<QString> answer = co_await asking;
    if (!self || !answer || answer->trimmed().isEmpty()) co_return;
    auto readingMoney = moneyRead();
    const bool readable = co_await readingMoney;
    if (!self || !readable) co_return;
    // What was typed is stored along with the cancellation. The status and reasons are set after
    // this, so collecting cannot overwrite them.
    collect();
    visit_.Status = 2;
    visit_.Reason = visit_.CancelReason = answer->trimmed().left(visit_rules::kReasonMax);
    auto storing = persist();
    co_await storing;
}

QCoro::Task<> VisitPage::persist() {
    if (busy_) co_return;
    QPointer<VisitPage> self(this);
    // Set before the bar is rebuilt, because bottomBar reads it to decide whether the new buttons
    // do anything.
    busy_ = true;
    refreshBar();
    // C++ does not allow co_await inside a catch block, so the exception is kept here and the
    // alert is shown after it.
    std::exception_ptr failure;
    // Tells a failed store from a failure in the steps after it; the two are treated differently
    // below.
    bool written = false;
    try {
        const MedEssentials& med = AppSession::med();
        // Names already present are kept. The user name is filled in only while the version is 0.
        if (visit_.DoctorName.isEmpty()) visit_.DoctorName = med.doctor.fullName;
        if (visit_.DoctorUser.isEmpty() && visit_.Version == 0) visit_.DoctorUser = AppSession::userName();
        watch_->hold();
        auto storing = MedStore::saveVisit(visit_);
        co_await storing;
        written = true;
        // Stored: what follows (the follow-up, the sync) may fail, and this copy stays the editor's.
        if (self) copyShown(true);
        if (self && asksFollowUp()) {
            auto booking = offerFollowUp();
            co_await booking;
        }
        // Runs even if the page has been closed by now: the visit is stored, and this step needs
        // no member of the page.
        auto following = after_save::followUp(QStringLiteral("VisitPage.Sync"));
        co_await following;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    busy_ = false;
    refreshBar();
    if (failure) {
        // The hold taken before storing is given back only if nothing was written; after a
        // successful store it stays, even when a later step failed.
        if (!written) watch_->release();
        Crash::log(failure, QStringLiteral("VisitPage.Save"));
        auto telling = dialogs::alert(this, L::t(QStringLiteral("error")), Crash::describe(failure));
        co_await telling;
        co_return;
    }
    // Reached only when every step succeeded. After a failure the page stays open and edited_
    // keeps its value.
    edited_ = false;
    leave();
}

QCoro::Task<> VisitPage::print() {
    QPointer<VisitPage> self(this);
    auto checking = numbersRead();
    if (!co_await checking || !self) co_return;
    // The printout shows what is in the form now, saved or not; collecting changes visit_ but
    // stores nothing.
    collect();
    auto choosing =
        dialogs::actionSheet(this, L::t(QStringLiteral("med.cardPrint")),
                             {L::t(QStringLiteral("med.rxPrint")), L::t(QStringLiteral("med.reportPrint"))});
    const std::optional<int> chosen = co_await choosing;
    if (!self || !chosen || (*chosen != 0 && *chosen != 1)) co_return;
    // The prescription is tested for presence before its lines are read. A report has no such
    // condition.
    if (*chosen == 0 && (!visit_.Rx || visit_.Rx->Lines.isEmpty())) {
        auto telling =
            dialogs::alert(this, L::t(QStringLiteral("med.rxPrint")), L::t(QStringLiteral("med.rxNothing")));
        co_await telling;
        co_return;
    }
    PrintPage* page = *chosen == 0 ? PrintPage::rx(patient_, visit_) : PrintPage::report(patient_, visit_);
    auto showing = dialogs::push(this, page);
    co_await showing;
}

QWidget* VisitPage::bottomBar() {
    using visit_rules::BarButton;
    // A page that is loading or failed to load is treated as view-only here, so the bar follows
    // the same rules for all three.
    const QList<BarButton> shown = visit_rules::barButtons(viewOnly_ || loading_ || loadError_.has_value(),
                                                           medical() && !loading_ && !loadError_, stored_);
    QPointer<VisitPage> self(this);
    QList<QWidget*> buttons;
    // Makes one button and adds it to the bar's list. A colour left out keeps the button's own
    // look, and the returned pointer lets the print case add its icon.
    const auto button = [&](const QString& key, const QString& label, std::optional<QColor> fill,
                            std::optional<QColor> text, std::function<void()> action) {
        auto* b = new Btn(label, BtnKind::primary);
        b->setObjectName(key);
        b->setHeight(46);
        b->setFullWidth(true);
        if (fill) b->setFill(fill);
        if (text) b->setTextColor(text);
        // A second tap while the visit is being stored would rewrite it under the store.
        b->setOnPressed(busy_ ? std::function<void()>() : std::move(action));
        buttons << b;
        return b;
    };
    for (BarButton which : shown) {
        switch (which) {
            case BarButton::draft:
                button(QStringLiteral("visitDraft"), L::t(QStringLiteral("med.vSaveDraft")), C::coat(),
                       C::accent(), [self] {
                           if (self) Uncaught::spawn(self->save(false));
                       });
                break;
            case BarButton::close:
                // Closing and amending share one action; the original status changes just the
                // label here and the reason prompt in save.
                button(
                    QStringLiteral("visitClose"),
                    L::t(origStatus_ == 1 ? QStringLiteral("med.vSaveAmend") : QStringLiteral("med.vClose")),
                    std::nullopt, std::nullopt, [self] {
                        if (self) Uncaught::spawn(self->save(true));
                    });
                break;
            case BarButton::print:
                button(QStringLiteral("visitPrint"), L::t(QStringLiteral("med.cardPrint")), C::coat(),
                       C::ink(),
                       [self] {
                           if (self) Uncaught::spawn(self->print());
                       })
                    ->setIcon(kVisitPrintGlyph);
                break;
            case BarButton::cancel:
                button(QStringLiteral("visitCancel"), L::t(QStringLiteral("med.vCancel")), C::coat(),
                       C::danger(), [self] {
                           if (self) Uncaught::spawn(self->cancel());
                       });
                break;
        }
    }
    auto* grid = new EqualGrid(visit_rules::barPerRow(buttons.size(), look::isNarrow(this)), buttons, 8);
    grid->setObjectName(QStringLiteral("visitBar"));
    return grid;
}

// The bar is rebuilt whole because its buttons take busy_ into account when they are made, not
// when they are tapped.
void VisitPage::refreshBar() {
    auto* box = static_cast<QVBoxLayout*>(barHolder_->layout());
    while (QLayoutItem* item = box->takeAt(0)) {
        // The old bar may be the one whose tap got here: it goes once that tap is handled.
        if (QWidget* w = item->widget()) {
            w->hide();
            // Without a parent nothing else would delete the old bar, so deleteLater has to.
            w->setParent(nullptr);
            w->deleteLater();
        }
        // takeAt hands the layout item over to the caller, and deleting it does not delete the
        // widget it held.
        delete item;
    }
    box->addWidget(bottomBar());
}
