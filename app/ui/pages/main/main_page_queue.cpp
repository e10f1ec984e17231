// MainPage: the quick home's queue: the entries of today that concern the user, the rows that need
// something now, and the one action of each row.
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/env/clock.h"
#include "core/l10n/l10n.h"
#include "core/text/format.h"
#include "data/local/app_session.h"
#include "data/local/local_store.h"
#include "data/records/appt_rights.h"
#include "data/store/med_store.h"
#include "nuv_ui/cards/cat_icon.h"
#include "nuv_ui/cards/coat_card.h"
#include "nuv_ui/controls/btn.h"
#include "nuv_ui/controls/flow_layout.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/controls/pill.h"
#include "nuv_ui/controls/round_btn.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/category_colors.h"
#include "nuv_ui/theme/text_styles.h"
#include "ui/pages/main/main_glyph.h"
#include "ui/pages/main/main_icons.h"
#include "ui/pages/main/main_page.h"
#include "ui/pages/main/main_quick.h"
#include "ui/pages/main/main_rules.h"
#include "ui/pages/main/main_screens.h"
#include "ui/parts/after_save.h"

namespace {

// An entry counts as the user's own when it names no doctor, names this user, or the clinic has
// fewer than two doctors. In a clinic with one doctor the answer is therefore true whatever name
// the entry carries.
bool queueMine(const MedAppt& a, const MedEssentials& med, const QString& user) {
    return a.DoctorUser.isEmpty() || appt_rights::sameUser(a.DoctorUser, user) || med.doctors.size() < 2;
}

// A result is ready when the entry is a referral, has reached status 3 and carries a result.
// queueAction and _quickRow both ask here, so the button and the pill agree.
bool queueResultReady(const MedAppt& a, const MedEssentials& med) {
    return a.Status == 3 && appt_rights::isReferral(a, med) && a.HasResult;
}

// A missing id and an empty one both mean "no file". The callers test this before they dereference
// PatientId, so the check has to stay ahead of those reads.
bool queueHasFile(const MedAppt& a) {
    return a.PatientId && !a.PatientId->isEmpty();
}

}  // namespace

// Picks today's entries that concern the user, in the order of today_. What _mine returns is
// always in; referrals outside it are added by role. The result feeds both the counters and the
// rows of the queue.
QList<MedAppt> MainPage::queueSource() const {
    const MedEssentials& med = AppSession::med();
    const QString user = AppSession::userName();
    // The ids go into a set so that the loop below can walk today_ once and keep its order,
    // without searching the list again for each entry.
    QSet<QString> own;
    for (const MedAppt& a : _mine(today_)) own.insert(a.Id);
    const bool manyDoctors = med.doctors.size() >= 2;
    QList<MedAppt> out;
    for (const MedAppt& a : today_) {
        bool concerns = own.contains(a.Id);
        // Referrals that _mine left out are judged by role, and staff get none of them here. A
        // user who is not medical needs a booking, billing or admin right. A medical user gets
        // them when there are fewer than two doctors, or when the referral names them in ForDoctor
        // or DoctorUser.
        if (!concerns && appt_rights::isReferral(a, med) && !med.isStaff()) {
            if (!med.medical())
                concerns = med.canBook() || med.canBill() || AppSession::isAdmin();
            else
                concerns = !manyDoctors || appt_rights::sameUser(a.ForDoctor, user) ||
                           appt_rights::sameUser(a.DoctorUser, user);
        }
        if (concerns) out.append(a);
    }
    return out;
}

// Collects the rows in three passes, and the order of the passes is the order on screen: open
// entries, then results to act on, then debts. ids remembers what the first two passes took, so an
// entry listed for its result is not listed again for its debt.
QList<MedAppt> MainPage::queueRows(const QList<MedAppt>& source) const {
    const MedEssentials& med = AppSession::med();
    QList<MedAppt> rows;
    QSet<QString> ids;
    for (const MedAppt& a : source)
        if (a.Status < 3) {
            rows << a;
            ids << a.Id;
        }
    for (const MedAppt& a : source) {
        // A finished referral stays out when it has no result, no patient file, or its id is in
        // told_, which the tell action in _quickRow fills.
        if (a.Status != 3 || a.DeptId.isEmpty() || !a.HasResult || told_.contains(a.Id) || !queueHasFile(a))
            continue;
        const std::optional<MedDeptItem> dept = med.dept(a.DeptId);
        // A department whose kind is not 1 keeps its result out of the queue once the entry names
        // a doctor. An unknown department does not match this test, so its entry goes on to the
        // next one.
        if (dept && dept->kind != 1 && !a.DoctorUser.isEmpty()) continue;
        // Staff do not get rows for results of departments they belong to; the ids are compared
        // without regard to case.
        if (med.isStaff() && med.myDepts.contains(a.DeptId, Qt::CaseInsensitive)) continue;
        rows << a;
        ids << a.Id;
    }
    if (med.clinic.state == 2 && med.canBill()) {
        // One row per patient within this pass: someone with two finished appointments and a debt
        // appears once, with the first of them.
        QSet<QString> patients;
        for (const MedAppt& a : source) {
            if (a.Status != 3 || ids.contains(a.Id) || !queueHasFile(a)) continue;
            // Sums are doubles, so anything up to 0.005 counts as paid: 0.004 gives no row, 0.01
            // does. A patient missing from owed_ reads as 0.
            if (owed_.value(*a.PatientId, 0) <= 0.005 || patients.contains(*a.PatientId)) continue;
            patients << *a.PatientId;
            rows << a;
        }
    }
    return rows;
}

// Chooses the one action of a row; the first rule that matches wins, so the order of the tests is
// part of the result. The fields are the kind, the label key, whether the button is filled and
// whether it takes the success style. The empty action at the end means that no rule applied.
QuickAction MainPage::queueAction(const MedAppt& e) {
    const MedEssentials& med = AppSession::med();
    const QString user = AppSession::userName();
    const bool ready = queueResultReady(e, med);
    const bool referral = appt_rights::isReferral(e, med);
    const bool personal = !med.medical();
    // A debt is looked up only for a finished entry with a file, which also keeps the dereference
    // valid; for the others it is 0 and the pay rule cannot match.
    const double owes = e.Status == 3 && queueHasFile(e) ? owed_.value(*e.PatientId, 0) : 0;
    const bool movable = appt_rights::canMoveAppt(e, med, user);
    const bool mine = queueMine(e, med, user);
    // Telling the patient is for a user who is not medical and cannot work the ticket, and it
    // needs a phone number that is not blank. Without one, a ready result falls through to the
    // rule that opens the ticket.
    if (ready && !appt_rights::canWorkTicket(e, med, user) && personal && !e.Phone.trimmed().isEmpty())
        return {QuickActionKind::tell, QStringLiteral("qk.whatsApp"), true, false};
    // Must come before the rules below. Without this return, an open referral that the user cannot
    // work could still be offered the arrival or call-in step.
    if (referral && e.Status <= 2 && !appt_rights::canWorkTicket(e, med, user) && personal) return {};
    // The button is filled only for a ready result; a ticket that is merely open gets the quieter
    // style.
    if (ready || appt_rights::opensTicket(e, med))
        return {QuickActionKind::openTicket, QStringLiteral("tk.open"), ready, false};
    // Repeats the billing conditions of the third pass in queueRows, so a change to one of them
    // belongs in both places.
    if (e.Status == 3 && owes > 0.005 && med.clinic.state == 2 && med.canBill())
        return {QuickActionKind::pay, QStringLiteral("med.billPay"), true, true};
    if (e.Status == 0 && movable && med.canBook())
        return {QuickActionKind::arrived, QStringLiteral("dash.arrived"), true, false};
    // Stands before the call-in rule on purpose of order: a waiting entry that meets both gets the
    // visit button. Calling in is left for users without quick visits, for another doctor's entry,
    // or for a patient without a file.
    if (e.Status == 1 && main_quick::quickVisits() && mine && queueHasFile(e))
        return {QuickActionKind::startVisit, QStringLiteral("med.vNew"), true, false};
    if (e.Status == 1 && movable && med.canBook())
        return {QuickActionKind::callIn, QStringLiteral("med.apCall"), false, false};
    if (e.Status == 2 && main_quick::quickVisits() && mine && queueHasFile(e))
        return {QuickActionKind::openVisit, QStringLiteral("dash.openVisit"), false, false};
    return {};
}

// Builds the queue card: a heading with counters, then the rows. The counters run over the source
// list and not over the rows, so five finished entries with no result and no debt count as 5 and
// still add no row.
QWidget* MainPage::_quickQueue(bool isWide) {
    const QList<MedAppt> source = queueSource();
    const QList<MedAppt> rows = queueRows(source);
    auto* body = new QWidget;
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    auto* head = new QWidget;
    auto* headRow = new QHBoxLayout(head);
    headRow->setContentsMargins(0, 0, 0, 8);
    headRow->setSpacing(10);
    headRow->addWidget(new CatIcon(main_icons::queue, 2, 36, 10));
    auto* titles = new QWidget;
    auto* titleCol = new QVBoxLayout(titles);
    titleCol->setContentsMargins(0, 0, 0, 0);
    titleCol->addWidget(new KitText(L::t(QStringLiteral("qk.queue")), [] { return T::bold(16); }));
    auto* counters = new QWidget;
    auto* counterRow = new QHBoxLayout(counters);
    counterRow->setContentsMargins(0, 0, 0, 0);
    counterRow->setSpacing(10);
    // The pairs of status and icon stand in display order, which is not numeric: waiting (1), with
    // the doctor (2), booked (0), done (3).
    const QList<std::pair<int, int>> counted{{1, main_icons::waiting},
                                             {2, main_icons::withDoctor},
                                             {0, main_icons::booked},
                                             {3, main_icons::done}};
    for (const auto& [status, icon] : counted) {
        const int n = int(std::count_if(source.begin(), source.end(),
                                        [status](const MedAppt& a) { return a.Status == status; }));
        auto* counter = new QWidget;
        auto* c = new QHBoxLayout(counter);
        c->setContentsMargins(0, 0, 0, 0);
        c->setSpacing(3);
        c->addWidget(mainGlyph(icon, 14, [] { return C::muted(); }));
        c->addWidget(new KitText(QString::number(n), [] { return T::semi(13, C::muted()); }));
        counter->setObjectName(QStringLiteral("qkCount-") + QString::number(status));
        counter->setProperty("count", n);
        counterRow->addWidget(counter);
    }
    counterRow->addStretch(1);
    titleCol->addWidget(counters);
    headRow->addWidget(titles, 1);
    // An empty function from opener means there is nothing to open, and the button is then left
    // out.
    if (const std::function<void()> open = opener(main_screens::appts)) {
        auto* all = new Btn(L::t(QStringLiteral("qk.allAppts")), BtnKind::ghost);
        all->setObjectName(QStringLiteral("qkAllAppts"));
        all->setOnPressed(open);
        headRow->addWidget(all);
    }
    col->addWidget(head);
    if (rows.isEmpty()) {
        auto* empty = new KitText(L::t(QStringLiteral("qk.queueEmpty")), [] { return T::muted(); });
        empty->setObjectName(QStringLiteral("qkQueueEmpty"));
        col->addWidget(empty);
    } else {
        // At most 14 rows are shown on a wide page and 8 on a narrow one. Open entries come first
        // in the list, so with 6 open entries and 5 others a narrow page shows the 6 and only 2 of
        // the rest.
        for (const MedAppt& e : rows.mid(0, isWide ? 14 : 8)) col->addWidget(_quickRow(e, isWide));
    }
    auto* card = new CoatCard(body);
    card->setObjectName(QStringLiteral("qkQueue"));
    return card;
}

// Builds one row: time, name, pills, the action button and the menu button. e refers to an element
// of the caller's temporary list, so the colour function and the handlers copy what they need from
// it; capturing the reference would leave it dangling once the queue is built.
QWidget* MainPage::_quickRow(const MedAppt& e, bool isWide) {
    const MedEssentials& med = AppSession::med();
    const bool ready = queueResultReady(e, med);
    const bool referral = appt_rights::isReferral(e, med);
    const double owes = e.Status == 3 && queueHasFile(e) ? owed_.value(*e.PatientId, 0) : 0;

    auto* time = new KitText(format::hm(e.StartAt), [status = e.Status] {
        return T::semi(13, status == 1 ? C::mean(0xFF3B4699) : status == 2 ? C::accentDeep() : C::muted());
    });
    time->setLtr(true);
    time->setAlignment(Qt::AlignCenter);
    const QColor tint = e.Status == 1   ? Cat::soft(2)
                        : e.Status == 2 ? C::tone(0xFFDDF0EC)
                                        : C::tone(0xFFF1F4F3);
    auto* timeBox = new CoatCard(
        time,
        CoatCardOptions{QMargins(0, 0, 0, 0), QColor(Qt::transparent), tint, 0, 8, QMargins(), false, {}});
    timeBox->setFixedSize(56, 30);
    timeBox->setObjectName(QStringLiteral("qkTime"));

    QString name = e.PatientName;
    // A patient without a file is marked in the name itself.
    if (!queueHasFile(e)) name += QStringLiteral("  · ") + L::t(QStringLiteral("med.apUnreg"));
    auto* nameText = new KitText(name, [] { return T::semi(14.5); });
    nameText->setWrap(false);

    QList<QWidget*> pills;
    if (e.Status == 1) {
        const int wait = main_rules::minutesSince(e.ArrivedAt, Clock::now());
        pills << dash::catPill(
            wait < 1 ? L::t(QStringLiteral("med.apS1")) : L::f(QStringLiteral("dash.waitMin"), {wait}), 2,
            std::nullopt, QStringLiteral("qkWait"));
    }
    if (e.Status == 2) pills << dash::catPill(appt_rights::statusText(e, med), referral ? 7 : 0);
    if (e.Status == 0) pills << dash::plainPill(L::t(QStringLiteral("med.apK.") + e.Kind));
    if (ready)
        pills << dash::catPill(L::t(QStringLiteral("qk.resultReady")), 3, std::nullopt,
                               QStringLiteral("qkReady"));
    // The done pill gives way to the ready pill, so a finished entry shows one of the two.
    if (e.Status == 3 && !ready) pills << dash::catPill(L::t(QStringLiteral("med.apS3")), 8);
    // This pill depends on the debt alone, while the pay button also needs the clinic's state and
    // the billing right. A row can therefore show a sum without offering payment.
    if (e.Status == 3 && owes > 0.005)
        pills << dash::catPill(format::n0(owes), 5, std::nullopt, QStringLiteral("qkOwed"));
    // The doctor's name helps only where there are several doctors. It is left out for referrals,
    // which show their department instead, and for finished entries.
    if (!referral && med.doctors.size() >= 2 && !e.DoctorName.isEmpty() && e.Status != 3)
        pills << dash::catPill(e.DoctorName, 1, std::nullopt, QStringLiteral("qkDoctor"));
    if (referral) pills << dash::catPill(med.deptName(e.DeptId), 3, std::nullopt, QStringLiteral("qkDept"));
    auto* pillBox = new QWidget;
    auto* flow = new FlowLayout(pillBox, 6, 6);
    for (QWidget* p : pills) flow->addWidget(p);

    const QuickAction action = queueAction(e);
    Btn* button = nullptr;
    // Stays empty when the action's screen or handler is not available. The test after the switch
    // then leaves the button out, so a row never gets a button that does nothing.
    std::function<void()> run;
    switch (action.kind) {
        case QuickActionKind::arrived:
            run = [this, e] {
                start([this, e]() { return _qMove(e, 1); }, QStringLiteral("QuickHome.Move"));
            };
            break;
        case QuickActionKind::callIn:
            run = [this, e] {
                start([this, e]() { return _qMove(e, 2); }, QStringLiteral("QuickHome.Move"));
            };
            break;
        // Starting and opening a visit share one path; _startNext later tells them apart by the
        // entry's status.
        case QuickActionKind::startVisit:
        case QuickActionKind::openVisit:
            if (main_screens::hasAction(QStringLiteral("startVisit")))
                run = [this, e] {
                    start([this, e]() { return _qStart(e); }, QStringLiteral("QuickHome.Start"));
                };
            break;
        case QuickActionKind::openTicket:
            run = opener(main_screens::ticket, {{QStringLiteral("id"), e.Id}});
            break;
        case QuickActionKind::tell:
            if (main_screens::hasAction(QStringLiteral("tellResult")))
                run = [this, e] {
                    // The inner lambda is itself a coroutine and still reads e and this through
                    // its closure after the wait. start therefore has to keep the closure alive
                    // until the task ends. self is a local of the coroutine and lives in its
                    // frame.
                    start(
                        [this, e]() -> QCoro::Task<> {
                            QPointer<MainPage> self(this);
                            QCoro::Task<bool> telling = main_screens::run(QStringLiteral("tellResult"), this,
                                                                          {{QStringLiteral("id"), e.Id}});
                            const bool sent = co_await telling;
                            // A told result leaves the results-ready rows.
                            if (!self || !sent) co_return;
                            told_.insert(e.Id);
                            rebuild();
                        },
                        QStringLiteral("QuickHome.Tell"));
                };
            break;
        case QuickActionKind::pay:
            // This branch tests PatientId itself before it dereferences it, rather than relying on
            // the rule that chose the action.
            if (main_screens::hasAction(QStringLiteral("quickFlow")) && e.PatientId)
                run = [this, e] {
                    start(
                        [this, e]() -> QCoro::Task<> {
                            QPointer<MainPage> self(this);
                            const QString owner = LocalStore::owner();
                            QCoro::Task<bool> paying =
                                main_screens::run(QStringLiteral("quickFlow"), this,
                                                  {{QStringLiteral("flow"), QStringLiteral("pay")},
                                                   {QStringLiteral("patientId"), *e.PatientId}});
                            // The page reloads whatever the flow returns, unlike the menu action
                            // below, which reloads only after a reported change.
                            co_await paying;
                            if (!self || _left(owner)) co_return;
                            QCoro::Task<> loading = _load();
                            co_await loading;
                        },
                        QStringLiteral("QuickHome.Pay"));
                };
            break;
        case QuickActionKind::none:
            break;
    }
    if (run) {
        // Success outranks filled: the pay action sets both flags and gets the success style.
        button = new Btn(L::t(action.label), action.success  ? BtnKind::success
                                             : action.filled ? BtnKind::primary
                                                             : BtnKind::ghost);
        button->setHeight(42);
        button->setObjectName(QStringLiteral("qkAct-") + e.Id);
        button->setOnPressed(run);
        if (isWide) button->setFixedWidth(176);
    }
    // The appointment's own sheet of moves; its changes reload the page while the user is the same.
    RoundBtn* more = nullptr;
    if (main_screens::hasAction(QStringLiteral("apptActions"))) {
        more = new RoundBtn(
            main_icons::more,
            [this, e] {
                start(
                    [this, e]() -> QCoro::Task<> {
                        QPointer<MainPage> self(this);
                        const QString owner = LocalStore::owner();
                        QCoro::Task<bool> acting = main_screens::run(QStringLiteral("apptActions"), this,
                                                                     {{QStringLiteral("id"), e.Id}});
                        const bool changed = co_await acting;
                        // The order matters: self is tested before the member call _left. An
                        // unchanged entry skips the reload.
                        if (!self || !changed || _left(owner)) co_return;
                        QCoro::Task<> loading = _load();
                        co_await loading;
                    },
                    QStringLiteral("QuickHome.Actions"));
            },
            34, 18);
        more->setTip(L::t(QStringLiteral("med.menu")));
        more->setObjectName(QStringLiteral("qkMore-") + e.Id);
    }

    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("qkRow-") + e.Id);
    auto* outer = new QVBoxLayout(row);
    outer->setContentsMargins(0, 8, 0, 8);
    outer->setSpacing(6);
    auto* first = new QHBoxLayout;
    first->setSpacing(10);
    first->addWidget(timeBox, 0, Qt::AlignTop);
    // The wide row keeps everything on one line, with the pills under the name. The narrow one
    // moves the pills and the action button to a second line and leaves the menu button beside the
    // name.
    if (isWide) {
        auto* texts = new QVBoxLayout;
        texts->setSpacing(4);
        texts->addWidget(nameText);
        texts->addWidget(pillBox);
        first->addLayout(texts, 1);
        if (button) first->addWidget(button);
        if (more) first->addWidget(more);
        outer->addLayout(first);
    } else {
        first->addWidget(nameText, 1);
        if (more) first->addWidget(more);
        outer->addLayout(first);
        auto* second = new QHBoxLayout;
        // 66 is the 56 px of the time box plus the 10 px spacing of the first line, so the pills
        // start under the name. A change to either number has to be made here too.
        second->setContentsMargins(66, 0, 0, 0);
        second->addWidget(pillBox, 1);
        if (button) second->addWidget(button);
        outer->addLayout(second);
    }
    return row;
}

// Moves an entry forward to the given status. The row may be old by the time it is pressed, so the
// entry is read again and the stored status decides.
QCoro::Task<> MainPage::_qMove(MedAppt entry, int status) {
    QPointer<MainPage> self(this);
    QCoro::Task<std::optional<MedAppt>> reading = MedStore::getAppt(entry.Id);
    std::optional<MedAppt> now = co_await reading;
    if (!self) co_return;
    // The status only ever goes up here. If the row shows 0 but the stored entry is already at 2,
    // pressing "arrived" (1) saves nothing, and the reload brings the row up to date.
    if (now && now->Status < status) {
        // Has to run before the status is overwritten, as it tests the old one. An arrival time
        // already recorded is kept.
        if (now->Status == 0 && !now->ArrivedAt) now->ArrivedAt = Clock::now();
        now->Status = status;
        // Saving and the follow-up use no member of the page, so self is tested again only after
        // both.
        QCoro::Task<> saving = MedStore::saveAppt(*now);
        co_await saving;
        QCoro::Task<> following = after_save::followUp(QStringLiteral("QuickHome.Move"));
        co_await following;
    }
    if (!self) co_return;
    QCoro::Task<> loading = _load();
    co_await loading;
}

// Reads the patient's record, which _startNext needs, and then follows the same path as the
// next-patient card. It stops quietly when the entry has no file or the record is not found.
QCoro::Task<> MainPage::_qStart(MedAppt entry) {
    QPointer<MainPage> self(this);
    if (!queueHasFile(entry)) co_return;
    QCoro::Task<std::optional<MedPatient>> reading = MedStore::get(*entry.PatientId);
    const std::optional<MedPatient> patient = co_await reading;
    if (!self || !patient) co_return;
    QCoro::Task<> starting = _startNext(entry, *patient);
    co_await starting;
}
