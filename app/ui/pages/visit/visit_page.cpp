/*
 * Runs the visit editor from opening to leaving. The constructor draws a waiting state and starts
 * load, which reads the visit or sets up a new one, fills the form through fillFromVisit and then
 * shows the cards. The header, body and bar are rebuilt from the members by redraw, so a change
 * goes into the members first and is drawn afterwards. The coroutines hold a QPointer to the page
 * and test it after waiting, because the page can be gone by then.
 */
#include "ui/pages/visit/visit_page.h"

#include <QEvent>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

#include "core/env/clock.h"
#include "core/l10n/l10n.h"
#include "core/log/crash.h"
#include "core/log/uncaught.h"
#include "data/local/app_session.h"
#include "data/records/med_templates.h"
#include "data/store/frequent.h"
#include "data/store/med_store.h"
#include "nuv_ui/cards/bottom_bar.h"
#include "nuv_ui/theme/look.h"
#include "ui/nav/dialogs.h"
#include "ui/nav/nav.h"
#include "ui/pages/attachments/attachments_controller.h"
#include "ui/pages/visit/visit_billing.h"
#include "ui/pages/visit/visit_rules.h"
#include "ui/parts/clinic_header.h"
#include "ui/parts/fold_all_button.h"
#include "ui/parts/fold_group.h"
#include "ui/parts/page_parts.h"

VisitPage::VisitPage(MedPatient patient, std::optional<QString> visitId, bool openDevices, QWidget* parent)
    : PageFrame(parent),
      patient_(std::move(patient)),
      visitId_(std::move(visitId)),
      openDevices_(openDevices) {
    setObjectName(QStringLiteral("visitPage"));
    fold_ = new FoldGroup(QStringLiteral("visit"), this);
    billing_ = new VisitBilling(this);
    form_ = VisitForm::of(visit_);
    // The visit is still empty here, so the form takes its date and time from the clock until load
    // fills it.
    const QDateTime opened = Clock::now();
    form_.date = opened.date();
    form_.time = QTime(opened.time().hour(), opened.time().minute());
    barHolder_ = new QWidget;
    auto* holderBox = new QVBoxLayout(barHolder_);
    holderBox->setContentsMargins(0, 0, 0, 0);
    setFooter(new BottomBar(barHolder_, QMargins(16, 10, 16, 10)));
    followCopies();
    redraw();
    QPointer<VisitPage> self(this);
    // The pointer is a parameter, not a capture: parameters are copied into the coroutine's frame,
    // while captures would go with the lambda at the end of this statement.
    Uncaught::spawn([](QPointer<VisitPage> page) -> QCoro::Task<> {
        auto remembering = page->fold_->load();
        co_await remembering;
        // While the visit is still loading, the redraw at the end of load shows the remembered
        // folds anyway.
        if (page && !page->loading_) page->redraw();
    }(self));
    Uncaught::spawn(load());
}

bool VisitPage::medical() const {
    return AppSession::med().medical();
}

QCoro::Task<> VisitPage::load() {
    QPointer<VisitPage> self(this);
    const MedEssentials& med = AppSession::med();
    std::exception_ptr failure;
    std::optional<MedVisit> found;
    QString visitId;
    QList<MedVisit> recent;
    try {
        if (visitId_) {
            auto reading = MedStore::getVisit(*visitId_);
            found = co_await reading;
            if (!self) co_return;
        }
        // These visits serve only to find the previous measured one, so they are read only for a
        // user who sees medical data.
        if (!patient_.Id.isEmpty() && med.medical()) {
            auto listing = MedStore::visitsForPatient(patient_.Id, 12);
            recent = co_await listing;
            // Left while reading: nothing is left to attach the attachments to.
            if (!self) co_return;
        }
        // The attachments of this visit, under the id a new visit gets.
        visitId = found ? found->Id : MedStore::newId();
        // A controller left by an earlier run is replaced, and the event loop deletes it.
        if (att_) att_->deleteLater();
        att_ = new AttachmentsController(patient_.Id, visitId, std::nullopt, this);
        auto attaching = att_->load();
        co_await attaching;
    } catch (...) {
        // The exception is kept so that it is handled below, after the check that the page still
        // exists.
        failure = std::current_exception();
    }
    if (!self) co_return;
    // A store that cannot be read is told with a way to try again, never an endless spinner.
    if (failure) {
        Crash::log(failure, QStringLiteral("Visit.Load"));
        loadError_ = Crash::describe(failure);
        loading_ = false;
        redraw();
        co_return;
    }
    loadError_.reset();
    stored_ = found.has_value();
    // Connected only after its own loading, so changes signalled meanwhile ask for no extra
    // redraw.
    connect(att_, &AttachmentsController::changed, this, [this] { redrawSoon(); });
    if (found) {
        visit_ = *found;
    } else {
        // An id that is not stored is a new visit: cancelling one that never existed would store it.
        visit_ = MedVisit();
        // The id is the one the attachments controller was given, so attachments and visit belong
        // together from the start.
        visit_.Id = visitId;
        visit_.CreatedAt = visit_.VisitDate = Clock::now();
        visit_.PatientId = patient_.Id;
        visit_.Template = MedTemplates::forSpecialty(med.doctor.specialty);
        visit_.DoctorName = med.doctor.fullName;
        visit_.DoctorUser = AppSession::userName();
    }
    fillFromVisit();
    if (med.medical()) prevVisit_ = visit_rules::previousMeasured(recent, visit_.Id);
    // viewOnly_ was set by fillFromVisit just above, so this test must come after it.
    const bool frequent = !viewOnly_ && med.medical();
    if (frequent) {
        const QString scope = AppSession::clinicScope(), user = AppSession::userName();
        // These calls do not wait, so the first drawing can already show what they give;
        // refreshFrequent brings the awaited lists later.
        if (auto dx = Frequent::diagnosesNow(scope, user)) freqDx_ = *dx;
        if (auto rx = Frequent::drugsNow(scope, user)) freqDrugs_ = *rx;
    }
    loading_ = false;
    if (openDevices_ && !viewOnly_) fold_->reveal(QStringLiteral("devices"));
    redraw();
    if (stored_) copyShown();
    if (openDevices_ && !viewOnly_) {
        // The zero timer lets the event loop run once after the redraw before the devices are
        // shown. The device choice opens only when the clinic has devices listed.
        QTimer::singleShot(0, this, [self] {
            if (!self) return;
            self->showDevices();
            if (!AppSession::med().devices.isEmpty()) Uncaught::spawn(self->addDevice());
        });
    }
    if (frequent) Uncaught::spawn(refreshFrequent());
}

QCoro::Task<> VisitPage::refreshFrequent() {
    QPointer<VisitPage> self(this);
    const QString scope = AppSession::clinicScope(), user = AppSession::userName();
    std::exception_ptr failure;
    Frequent::DxList dx;
    Frequent::RxList rx;
    try {
        // Both are called before either is awaited, so the two counts can run side by side.
        auto dxCounting = Frequent::diagnoses(scope, user);
        auto rxCounting = Frequent::drugs(scope, user);
        dx = co_await dxCounting;
        rx = co_await rxCounting;
    } catch (...) {
        failure = std::current_exception();
    }
    // A failure is only logged: the lists already shown stay and the editor goes on working.
    if (failure) {
        Crash::log(failure, QStringLiteral("Visit.Frequent"));
        co_return;
    }
    if (!self || !dx || !rx) co_return;
    const auto sameDx = [](const QList<MedDx>& a, const QList<MedDx>& b) {
        if (a.size() != b.size()) return false;
        // Entries are compared place by place, so the same ones in another order count as a
        // change.
        for (int i = 0; i < a.size(); ++i)
            if (a[i].toJson() != b[i].toJson()) return false;
        return true;
    };
    const auto sameRx = [](const QList<MedRxLine>& a, const QList<MedRxLine>& b) {
        if (a.size() != b.size()) return false;
        for (int i = 0; i < a.size(); ++i)
            if (a[i].toJson() != b[i].toJson()) return false;
        return true;
    };
    // Equal lists end here, which spares the user a rebuild of all cards in the middle of typing.
    if (sameDx(freqDx_, *dx) && sameRx(freqDrugs_, *rx)) co_return;
    freqDx_ = *dx;
    freqDrugs_ = *rx;
    redraw();
}

void VisitPage::fillFromVisit() {
    origStatus_ = visit_.Status;
    viewOnly_ = visit_rules::viewOnly(visit_.Status, AppSession::med().canTreat);
    tplValues_ = OJson::object();
    if (!visit_.TemplateJson.trimmed().isEmpty()) {
        // With exceptions switched off, malformed text gives a discarded value that is no object.
        // Such text, like a list or a plain number, leaves the template values an empty object.
        const OJson decoded = OJson::parse(visit_.TemplateJson.toStdString(), nullptr, false);
        if (decoded.is_object()) tplValues_ = decoded;
    }
    fill();
}

void VisitPage::fill() {
    const auto& all = MedTemplates::all();
    // A template id that is not found falls back to the first template, so the list must not be
    // empty.
    tplIndex_ = 0;
    for (int i = 0; i < all.size(); ++i)
        if (all[i].id == visit_.Template) tplIndex_ = i;
    form_ = VisitForm::of(visit_);
    fields_ = visit_template::build(all[tplIndex_], tplValues_);
    buildPlan();
}

QString VisitPage::templateName(int index) const {
    const auto& all = MedTemplates::all();
    return index >= 0 && index < all.size() ? all[index].shownName() : QString();
}

void VisitPage::redrawSoon() {
    // Several requests before the timer fires end in one redraw.
    if (redrawQueued_) return;
    redrawQueued_ = true;
    QPointer<VisitPage> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self) return;
        // Cleared before the redraw, so a request made during it queues another one.
        self->redrawQueued_ = false;
        self->redraw();
    });
}

void VisitPage::redraw() {
    // Both widths are remembered as drawn, for resizeEvent to compare with.
    drawnNarrow_ = look::isNarrow(this);
    drawnWide_ = historyWide();
    const QString title = L::t(visitId_ ? QStringLiteral("med.vTitle") : QStringLiteral("med.vNew"));
    QList<QWidget*> actions;
    if (historyShown() && !drawnWide_) actions << historyButton();
    actions << new FoldAllButton(fold_);
    setHeader(new ClinicHeader(title, std::nullopt, actions));
    // Read before setBody replaces the column this position belongs to.
    const int kept = scroll_ ? scroll_->verticalScrollBar()->value() : 0;
    if (loading_) {
        auto* wait = new QWidget;
        auto* box = new QVBoxLayout(wait);
        box->addStretch(1);
        box->addWidget(page_parts::busyBar(QStringLiteral("visitLoading")));
        box->addStretch(1);
        setBody(wait);
    } else if (loadError_) {
        setBody(failedBody());
    } else {
        setBody(cards());
        if (scroll_) keepScroll(scroll_->verticalScrollBar(), kept);
    }
    refreshBar();
}

void VisitPage::keepScroll(QScrollBar* bar, int value) {
    bar->setValue(value);
    if (bar->value() == value) return;
    // A column just built has no height until its layout runs, so the old place does not exist yet:
    // go back to it as the range grows, until it is reached or the user scrolls.
    auto growing = std::make_shared<QMetaObject::Connection>();
    // Both handlers share the two connections, so whichever finishes first can drop the pair.
    auto moved = std::make_shared<QMetaObject::Connection>();
    *growing = connect(bar, &QScrollBar::rangeChanged, bar, [bar, value, growing, moved](int, int max) {
        // The bar limits the value to its range. For a place of 600, a range up to 400 moves it to
        // 400 and keeps waiting; a range up to 900 reaches 600 and ends the waiting.
        bar->setValue(value);
        if (max < value) return;
        disconnect(*growing);
        disconnect(*moved);
    });
    *moved = connect(bar, &QAbstractSlider::actionTriggered, bar, [growing, moved] {
        // This signal comes from user actions and not from setValue, so the restoring above does
        // not stop itself.
        disconnect(*growing);
        disconnect(*moved);
    });
}

void VisitPage::resizeEvent(QResizeEvent* e) {
    PageFrame::resizeEvent(e);
    // Only crossing one of the two width limits needs a rebuild; other size changes are left to
    // the layouts.
    if (look::isNarrow(this) != drawnNarrow_ || historyWide() != drawnWide_) redrawSoon();
}

void VisitPage::changeEvent(QEvent* e) {
    if (e->type() == QEvent::LanguageChange) redrawSoon();
    PageFrame::changeEvent(e);
}

void VisitPage::leave() {
    // The check for the top page keeps this from closing a page that was opened above the editor.
    if (auto* nav = qobject_cast<Nav*>(parentWidget()); nav && nav->top() == this) nav->pop();
}

QCoro::Task<bool> VisitPage::allowPop() {
    // Work under way holds the page even when nothing was edited, so this test comes first.
    if (busy_) co_return false;
    if (!edited_ || viewOnly_ || loading_ || loadError_) co_return true;
    QPointer<VisitPage> self(this);
    dialogs::ConfirmOptions options;
    options.yes = L::t(QStringLiteral("med.vSaveDraft"));
    options.no = L::t(QStringLiteral("qk.discard"));
    auto asking =
        dialogs::confirm(this, L::t(visitId_ ? QStringLiteral("med.vTitle") : QStringLiteral("med.vNew")),
                         L::t(QStringLiteral("qk.leaveAsk")), options);
    const bool keep = co_await asking;
    if (!self) co_return false;
    // Declining the draft lets the page go, and the edits with it.
    if (!keep) co_return true;
    // The save closes the screen itself once the draft is stored.
    Uncaught::spawn(save(false));
    co_return false;
}
