// PatientDashPage: the frame (bar, loading, the three states), the body's layout in columns and the
// access getters.
#include "ui/pages/patient_dash/patient_dash_page.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <exception>

#include "core/env/clock.h"
#include "core/l10n/l10n.h"
#include "core/log/crash.h"
#include "core/log/uncaught.h"
#include "data/local/app_session.h"
#include "nuv_ui/cards/deep_band.h"
#include "nuv_ui/controls/btn.h"
#include "nuv_ui/controls/fade_in_once.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/controls/round_btn.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/on_deep.h"
#include "nuv_ui/theme/text_styles.h"
#include "sync/sync_service.h"
#include "ui/nav/dialogs.h"
#include "ui/pages/patient_dash/dash_rules.h"
#include "ui/parts/header_row.h"
#include "ui/parts/page_parts.h"
#include "ui/parts/sync_ended.h"
#include "ui/quick/quick_mode.h"

namespace {

constexpr int kDashEditGlyph = 58313;     // "edit"
constexpr int kDashConsentGlyph = 57685;  // "gesture"
constexpr int kDashFileGlyph = 59507;     // "description"

// Stacks the items in order and hands them to the new widget, which then owns them. The closing
// stretch keeps them at the top if the column is given extra height. An empty list still gives a
// valid, empty column.
QWidget* dashColumn(const QList<QWidget*>& items, int spacing) {
    auto* w = new QWidget;
    auto* col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(spacing);
    for (QWidget* item : items) col->addWidget(item);
    col->addStretch(1);
    return w;
}

}  // namespace

PatientDashPage::PatientDashPage(QString patientId, QWidget* parent)
    : QWidget(parent), patientId_(std::move(patientId)) {
    setObjectName(QStringLiteral("patientDash"));
    root_ = new QVBoxLayout(this);
    root_->setContentsMargins(0, 0, 0, 0);
    root_->setSpacing(0);
    // Drawn once before reading, so the bar and the waiting state are in place while the first
    // reload() runs. reload() then calls redraw() again with the result.
    redraw();
    Uncaught::spawn(reload());
    // What came from the other desks (an arrival, a closed visit, a result) shows here as it shows on
    // the main page; a page under another screen reads again when it comes back.
    connect(SyncService::pulled(), &PulledFeed::pulled, this, [this](const PullCounts& counts) {
        // A pull that brought nothing, with a total of 0, causes no read, and neither does a pull
        // while the page is hidden.
        if (counts.total() >= 1 && isVisible()) Uncaught::spawn(reload());
    });
    // An explicit sync (another screen's save, "sync now") pulls as well, and says so only at its end.
    connect(new SyncEnded(this), &SyncEnded::ended, this, [this] {
        if (isVisible()) Uncaught::spawn(reload());
    });
}

bool PatientDashPage::medical() const {
    return AppSession::med().medical();
}
bool PatientDashPage::staff() const {
    return AppSession::med().isStaff();
}
// The narrower of the medical rights: staff are left out even when medical() holds for them.
// seesAllergies() is wider and lets staff in, so a staff user gets the allergy strip but neither
// the clinical parts nor the visits.
bool PatientDashPage::seesClinical() const {
    return medical() && !staff();
}
bool PatientDashPage::seesAllergies() const {
    return medical() || staff();
}
bool PatientDashPage::seesVisits() const {
    return !staff();
}
// Needs roles in any case, and then either departments of the user's own or at least one referral
// in the summary. Before the first successful read referrals() is empty, so only the departments
// count.
bool PatientDashPage::seesReferrals() const {
    const MedEssentials& med = AppSession::med();
    return med.hasRoles() && (!med.depts.isEmpty() || !referrals().isEmpty());
}
// Worked out again on each call from the current summary and session, and empty while there is no
// summary, so callers need no check of their own.
QList<MedAppt> PatientDashPage::referrals() const {
    return summary_ ? dash_rules::referrals(*summary_, AppSession::med()) : QList<MedAppt>{};
}
// Built on the same filtered list as referrals(), so the amount follows what this user's referrals
// are. It is 0 while there is no summary.
double PatientDashPage::due() const {
    return summary_ ? dash_rules::due(*summary_, referrals()) : 0;
}
// The day is taken from Clock at each call. A page left open past midnight moves to the new day at
// its next redraw, not by itself.
std::optional<MedAppt> PatientDashPage::todayAppt() const {
    if (!summary_) return std::nullopt;
    return dash_rules::todayAppt(*summary_, AppSession::med(), Clock::now().date());
}
std::optional<MedAppt> PatientDashPage::nextAppt() const {
    if (!summary_) return std::nullopt;
    return dash_rules::nextAppt(*summary_, AppSession::med(), Clock::now().date());
}

// Reads the patient again and redraws. Several reads may overlap, so each takes a number from
// generation_ and only the latest one may change the page. Everything after the co_await must
// allow for the page having been destroyed meanwhile.
QCoro::Task<> PatientDashPage::reload() {
    QPointer<PatientDashPage> self(this);
    const int mine = ++generation_;
    std::exception_ptr failure;
    std::optional<PatientSummary> read;
    try {
        // The task is held in a named local, so it lives in the coroutine's frame for as long as
        // it is awaited.
        auto loading = PatientSummary::load(patientId_);
        read = co_await loading;
    } catch (...) {
        // Kept for later instead of being handled here, so the check below covers failures too: an
        // outdated read that fails is dropped without a log entry or a message.
        failure = std::current_exception();
    }
    // A slower earlier read must not overwrite a newer one.
    if (!self || mine != generation_) co_return;
    // Set after a failure as well, otherwise redraw() would go on showing the busy bar.
    loaded_ = true;
    if (failure) {
        Crash::log(failure, QStringLiteral("PatientDash.Load"));
        // What was shown stays; a first read that fails says so instead of spinning.
        if (!summary_) error_ = Crash::describe(failure);
    } else {
        error_.reset();
        // An empty result without an exception is stored too. redraw() then shows "no match", even
        // if a patient was on the page before.
        summary_ = std::move(read);
    }
    redraw();
}

void PatientDashPage::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // Only a change in the number of columns needs a rebuild, as the layouts absorb other changes
    // of width. Without a summary nothing depends on the columns, and redraw() works them out
    // again anyway.
    if (summary_ && dash_rules::columns(width()) != columns_) redraw();
}

void PatientDashPage::changeEvent(QEvent* e) {
    // Texts are looked up with L::t while the widgets are built, so a new language needs new
    // widgets.
    if (e->type() == QEvent::LanguageChange) redraw();
    QWidget::changeEvent(e);
}

// Throws away the whole content and builds it again from loaded_, error_ and summary_. Pointers to
// widgets inside shown_ are dead after this call, so nothing should hold them across it.
void PatientDashPage::redraw() {
    int kept = 0;
    // The scroll position is read before the delete, since the scroll bar goes with the old
    // content. The area is found by name, which must match the one set below. Without old content
    // or an area the value is 0.
    if (auto* area = shown_ ? shown_->findChild<QScrollArea*>(QStringLiteral("dashScroll")) : nullptr)
        kept = area->verticalScrollBar()->value();
    // Deleting a child widget also takes it out of root_, so the layout holds one content widget
    // at a time. On the first call there is nothing to delete, which is harmless.
    delete shown_;
    shown_ = new QWidget;
    auto* col = new QVBoxLayout(shown_);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(bar());
    // Must be set before page() is called, because page() and grid() read columns_ rather than the
    // width.
    columns_ = dash_rules::columns(width());
    if (!loaded_) {
        auto* wait = new QWidget;
        auto* box = new QVBoxLayout(wait);
        box->addStretch(1);
        box->addWidget(page_parts::busyBar(QStringLiteral("dashLoading")));
        box->addStretch(1);
        col->addWidget(wait, 1);
    } else if (!summary_) {
        // No summary after a finished read has two meanings: a stored error, shown in the danger
        // colour, or no such patient, shown muted. The lambda keeps only the bool, so it does not
        // depend on error_ later.
        const bool failed = error_.has_value();
        auto* text = new KitText(failed ? L::t(QStringLiteral("error")) + QStringLiteral(": ") + *error_
                                        : L::t(QStringLiteral("med.noMatch")),
                                 [failed] { return T::reg(14, failed ? C::danger() : C::muted()); });
        text->setObjectName(failed ? QStringLiteral("dashError") : QStringLiteral("dashNoMatch"));
        text->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        auto* holder = new QWidget;
        auto* box = new QVBoxLayout(holder);
        box->setContentsMargins(24, 24, 24, 24);
        box->addStretch(1);
        box->addWidget(text);
        box->addStretch(1);
        col->addWidget(holder, 1);
    } else {
        auto* area = new QScrollArea;
        area->setObjectName(QStringLiteral("dashScroll"));
        area->setFrameShape(QFrame::NoFrame);
        area->setWidgetResizable(true);
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area->setWidget(new FadeInOnce(page(*summary_)));
        col->addWidget(area, 1);
        area->verticalScrollBar()->setValue(kept);
    }
    root_->addWidget(shown_);
}

QWidget* PatientDashPage::bar() {
    QList<QWidget*> actions;
    // The bar is drawn in every state, but its buttons need a patient and appear only once there
    // is a summary.
    if (summary_) {
        const bool canCards = AppSession::med().canCards();
        if (canCards && !staff()) {
            QPointer<PatientDashPage> self(this);
            auto* consent = new RoundBtn(kDashConsentGlyph, [self] {
                // summary_ is tested again at the press, because a reload may have emptied it
                // since the button was built. The patient is read at that moment, so the consent
                // gets the latest data.
                if (self && self->summary_) Uncaught::spawn(self->consent(self->summary_->patient));
            });
            consent->setObjectName(QStringLiteral("dashConsent"));
            consent->setTip(L::t(QStringLiteral("consent.take")));
            actions << consent;
        }
        // One button for both kinds of user, with the same edit() behind it. The right to edit
        // cards only decides whether it is worded and drawn as editing or as opening the full
        // file.
        auto* edit = new Btn(L::t(canCards ? QStringLiteral("dash.edit") : QStringLiteral("dash.fullFile")),
                             BtnKind::ghost);
        edit->setObjectName(QStringLiteral("dashEdit"));
        edit->setIcon(canCards ? kDashEditGlyph : kDashFileGlyph);
        edit->setHeight(36);
        QPointer<PatientDashPage> self(this);
        edit->setOnPressed([self] {
            if (self) self->edit();
        });
        actions << edit;
    }
    auto* content = new OnDeep;
    auto* box = new QVBoxLayout(content);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(headerRow(L::t(QStringLiteral("med.patientFile")), std::nullopt, actions, true));
    auto* band = new DeepBand(content, QMargins(14, 11, 14, 11), 120, 70, -30);
    band->setObjectName(QStringLiteral("dashBar"));
    // The margins of 11 above and below leave 38 of the 60 for the row, enough for the edit
    // button's 36.
    band->setFixedHeight(60);
    return band;
}

QWidget* PatientDashPage::page(const PatientSummary& s) {
    const bool narrow = columns_ == 1;
    const int side = narrow ? 12 : 24, gap = narrow ? 12 : 18;
    auto* w = new QWidget;
    auto* col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(hero(s, narrow));
    auto* under = new QWidget;
    auto* box = new QVBoxLayout(under);
    box->setContentsMargins(side, 0, side, 24);
    box->setSpacing(0);
    // Each optional part brings its own space after it and the layout's spacing is 0, so a part
    // that is left out leaves no gap behind.
    const auto add = [box](QWidget* part, int after) {
        box->addWidget(part);
        box->addSpacing(after);
    };
    const MedEssentials& med = AppSession::med();
    if (QuickMode::on()) add(quickActions(s, narrow), gap);
    if (seesAllergies() && s.patient.hasAllergies()) add(allergyBand(s.patient), gap);
    if (s.patient.RegistryState == 2) add(registryDiffers(), gap);
    // The first visit card needs an empty visit list and the timeline below a filled one, so the
    // two never appear together.
    if (seesClinical() && s.visits.isEmpty() && med.canTreat) add(firstVisitCard(), 12);
    box->addWidget(grid(cards(s)));
    if (seesVisits() && !s.visits.isEmpty()) {
        // The grid is added without a space after it, so the gap is put in here, only when a
        // timeline follows.
        box->addSpacing(gap);
        box->addWidget(timelineCard(s, columns_ == 3));
    }
    box->addStretch(1);
    col->addWidget(under, 1);
    return w;
}

// Spreads the three groups of cards over as many columns as columns_ says, keeping the order
// within each group. The gap chosen here serves both between the columns and between the cards in
// one.
QWidget* PatientDashPage::grid(const std::array<QList<QWidget*>, 3>& groups) {
    const auto& [first, second, third] = groups;
    QList<QList<QWidget*>> columns;
    int gap = 12;
    if (columns_ == 1) {
        columns = {first + second + third};
    } else if (columns_ == 2) {
        gap = 16;
        // The third group is split: its first two cards go under the first group, the rest under
        // the second. With five cards that is two and three. With one card, mid(2) is empty and
        // the second column gets only its own group.
        columns = {first + third.mid(0, 2), second + third.mid(2)};
    } else {
        gap = 18;
        columns = {first, second, third};
    }
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("dashGrid"));
    auto* row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(gap);
    for (qsizetype i = 0; i < columns.size(); ++i) {
        QWidget* c = dashColumn(columns[i], gap);
        c->setObjectName(QStringLiteral("dashColumn-") + QString::number(i));
        // Equal stretch gives the columns the same share of the width, and the top alignment keeps
        // a short column from being centred beside a taller one.
        row->addWidget(c, 1, Qt::AlignTop);
    }
    return w;
}

namespace patient_dash_page {

// Shows the page through dialogs::push and finishes with the value that returns. The id is taken
// by value because the coroutine's frame then owns it, and it is moved on into the page.
QCoro::Task<QVariant> openPatient(QWidget* context, QString patientId) {
    QCoro::Task<QVariant> showing = dialogs::push(context, new PatientDashPage(std::move(patientId)));
    co_return co_await showing;
}

}  // namespace patient_dash_page
