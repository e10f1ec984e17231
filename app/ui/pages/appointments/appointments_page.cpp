#include "ui/pages/appointments/appointments_page.h"

#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "core/env/clock.h"
#include "core/log/uncaught.h"
#include "core/text/format.h"
#include "data/local/app_session.h"
#include "sync/pulled_feed.h"
#include "sync/sync_service.h"
#include "ui/pages/appointments/appointments_day_list.h"
#include "ui/pages/appointments/appointments_wide_desk.h"
#include "ui/pages/appointments/desk_queue.h"
#include "ui/pages/book/book_views.h"

AppointmentsPage::AppointmentsPage(bool embedded, std::optional<QString> startAction, QWidget* parent)
    : QWidget(parent), embedded_(embedded), startAction_(std::move(startAction)) {
    setObjectName(QStringLiteral("appointmentsPage"));
    day_ = format::today().date();
    month_ = QDate(day_.year(), day_.month(), 1);
    appts_ = std::make_shared<const QList<MedAppt>>();
    box_ = new QVBoxLayout(this);
    box_->setContentsMargins(0, 0, 0, 0);
    connect(SyncService::changed(), &Notifier::changed, this, [this] { onSync(); });
    connect(SyncService::pulled(), &PulledFeed::pulled, this, [this](const PullCounts& c) { onPulled(c); });
    // The first frame already shows the cached day and hours when the store has them.
    if (MedStore::DayList cached = MedStore::apptsForDayNow(AppSession::clinicScope(), day_)) {
        appts_ = std::move(cached);
        apptsDay_ = day_;
        loaded_ = true;
    }
    const MedEssentials& med = AppSession::med();
    hours_ = WorkHours::forClinicNow(med.hours, AppSession::clinicScope(), med.clinic.country);
    rebuild();
    start([this] { return _load(); });
}

AppointmentsPage::~AppointmentsPage() = default;

void AppointmentsPage::start(std::function<QCoro::Task<>()> job) {
    ++busy_;
    QPointer<AppointmentsPage> self(this);
    Uncaught::spawn(
        [](std::function<QCoro::Task<>()> work, QPointer<AppointmentsPage> page) -> QCoro::Task<> {
            std::exception_ptr failure;
            try {
                QCoro::Task<> running = work();
                co_await running;
            } catch (...) {
                failure = std::current_exception();
            }
            if (page) --page->busy_;
            if (failure) std::rethrow_exception(failure);
        }(std::move(job), self));
}

void AppointmentsPage::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (started_) return;
    started_ = true;
    if (!startAction_) return;
    const bool walkIn = *startAction_ == QLatin1String("walkIn");
    QPointer<AppointmentsPage> self(this);
    // After the first frame, so the dialog opens over the shown page.
    QTimer::singleShot(0, this, [self, walkIn] {
        if (self) self->start([self, walkIn] { return self->_new(walkIn); });
    });
}

void AppointmentsPage::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if ((width() >= kWideFrom) != wide_) rebuild();
}

void AppointmentsPage::rebuild() {
    ++rebuilds_;
    wide_ = width() >= kWideFrom;
    bar_ = nullptr;
    // The old body stays in the page while the new one builds, so that a grid whose input did not
    // change can move over instead of being built again.
    QWidget* body = embedded_ ? desk_queue::build(*this)
                    : wide_   ? appointments_wide_desk::build(*this)
                              : appointments_day_list::build(*this);
    if (body_) {
        // A row's tap may still be on the stack: the old body leaves the page now, and goes later.
        body_->hide();
        body_->setParent(nullptr);
        body_->deleteLater();
    }
    box_->addWidget(body);
    body_ = body;
}

void AppointmentsPage::attachScroll(QScrollBar* bar) {
    bar_ = bar;
    if (!bar) return;
    // A grid kept from the previous body brings its bar back: it is wired once.
    disconnect(bar, nullptr, this, nullptr);
    QPointer<AppointmentsPage> self(this);
    QPointer<QScrollBar> guarded(bar);
    // A new grid learns its height once laid out: the kept position applies as the range grows, and
    // only the user's own scrolling changes it.
    connect(bar, &QScrollBar::rangeChanged, this, [self, guarded] {
        if (self && guarded && guarded == self->bar_) self->applyScroll();
    });
    connect(bar, &QScrollBar::valueChanged, this, [self, guarded](int v) {
        if (self && guarded == self->bar_ && !self->applyingScroll_) self->scrollY_ = v;
    });
    applyScroll();
}

void AppointmentsPage::applyScroll() {
    applyingScroll_ = true;
    bar_->setValue(scrollY_);
    applyingScroll_ = false;
}

void AppointmentsPage::_toNow() {
    if (!hours_ || !bar_) return;
    QList<MedAppt> considered = *appts_;
    if (view_ == 1)
        if (const std::optional<QuickTarget> target = _weekTarget()) {
            considered.clear();
            for (const MedAppt& a : weekAppts_)
                if (book_views::apptIn(a, *target, AppSession::med())) considered << a;
        }
    scrollY_ = std::max(0, book_views::scrollToNowOffset(*hours_, day_, considered, Clock::now()));
    applyScroll();
}
