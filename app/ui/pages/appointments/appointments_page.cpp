#include "ui/pages/appointments/appointments_page.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "core/l10n/l10n.h"
#include "core/log/uncaught.h"
#include "core/text/format.h"
#include "data/local/app_session.h"
#include "nuv_ui/controls/btn.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/controls/list_row.h"
#include "nuv_ui/theme/c.h"
#include "sync/pulled_feed.h"
#include "sync/sync_service.h"
#include "ui/pages/send_dept/send_dept_rules.h"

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
    if (body_) {
        // A row's tap may still be on the stack: the old body leaves the page now, and goes later.
        body_->hide();
        body_->setParent(nullptr);
        body_->deleteLater();
    }
    auto* body = new QWidget;
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(16, 12, 16, 12);
    col->setSpacing(8);
    if (!embedded_) {
        auto* head = new QHBoxLayout;
        auto* title = new KitText(format::ymd(day_), [] { return T::bold(18, C::ink()); });
        title->setObjectName(QStringLiteral("apptDay"));
        head->addWidget(title, 1);
        if (AppSession::med().canBook()) {
            auto* walkIn = new Btn(L::t(QStringLiteral("med.apWalkIn")), BtnKind::ghost);
            walkIn->setObjectName(QStringLiteral("apptWalkIn"));
            walkIn->setOnPressed([this] { start([this] { return _new(true); }); });
            auto* book = new Btn(L::t(QStringLiteral("med.apBook")));
            book->setObjectName(QStringLiteral("apptBook"));
            book->setOnPressed([this] { start([this] { return _new(false); }); });
            head->addWidget(walkIn);
            head->addWidget(book);
        }
        col->addLayout(head);
    }
    col->addWidget(dayList(), 1);
    box_->addWidget(body);
    body_ = body;
}

QWidget* AppointmentsPage::dayList() {
    auto* area = new QScrollArea;
    area->setObjectName(QStringLiteral("apptList"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    auto* list = new QWidget;
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(2);
    for (const MedAppt& a : _shown()) {
        ListRowParts parts;
        parts.title = a.PatientName;
        parts.titleStyle = [] { return T::semi(14, C::ink()); };
        parts.subtitle = format::hm(a.StartAt) + QStringLiteral(" · ") + send_dept::apptStatusText(a);
        parts.subtitleStyle = [] { return T::reg(12.5, C::muted()); };
        const MedAppt tapped = a;
        parts.onTap = [this, tapped] { start([this, tapped] { return _act(tapped); }); };
        auto* row = new ListRow(parts);
        row->setObjectName(QStringLiteral("apptRow-") + a.Id);
        rows->addWidget(row);
    }
    rows->addStretch();
    area->setWidget(list);
    return area;
}
