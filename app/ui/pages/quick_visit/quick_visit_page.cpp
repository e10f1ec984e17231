/*
 * Runs the quick visit screen from opening to leaving. load() reads the stored visit or starts a
 * new one and draws it, then loadExtras() adds the frequent lists, earlier values and working
 * hours when they arrive. Edits live in the cards and in working copies such as charges_ and
 * rxLines_; collect() must merge them into visit_ before store() saves it. The flags loading_,
 * loadError_ and busy_ hold back actions that need a visit in place and no save under way. Most
 * changes go through redrawSoon(), and redraw() rebuilds only the parts that need it.
 */
#include "ui/pages/quick_visit/quick_visit_page.h"

#include <QEvent>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantMap>
#include <exception>

#include "core/env/clock.h"
#include "core/l10n/l10n.h"
#include "core/log/crash.h"
#include "core/log/uncaught.h"
#include "data/local/app_session.h"
#include "data/records/med_templates.h"
#include "data/store/frequent.h"
#include "data/store/med_store.h"
#include "nuv_ui/cards/bottom_bar.h"
#include "nuv_ui/controls/btn.h"
#include "nuv_ui/controls/round_btn.h"
#include "sync/sync_service.h"
#include "ui/nav/dialogs.h"
#include "ui/nav/nav.h"
#include "ui/pages/consent/consent_page.h"
#include "ui/pages/quick_visit/quick_dx_card.h"
#include "ui/pages/quick_visit/quick_fees.h"
#include "ui/pages/quick_visit/quick_rx_card.h"
#include "ui/parts/after_save.h"
#include "ui/parts/clinic_header.h"
#include "ui/parts/page_parts.h"
#include "ui/parts/pressure_pair.h"
#include "ui/parts/record_watch.h"
#include "ui/quick/quick_mode.h"

namespace {

// Marks a page result as a handover. A draft or a close leaves with a plain bool, which turns into
// an empty map, so handoverOf() can tell the two apart.
const char* const kQvHandover = "qvFull";
constexpr int kQvConsentGlyph = 57685;  // "gesture"
// Seconds of service use counted back from today's midnight.
constexpr qint64 kQvUseWindow = 7776000;

}  // namespace

QuickVisitPage::QuickVisitPage(MedPatient patient, std::optional<QString> visitId, QWidget* parent)
    : PageFrame(parent),
      patient_(std::move(patient)),
      visitId_(std::move(visitId)),
      printChip_(QuickMode::print()),
      payChip_(QuickMode::pay()) {
    setObjectName(QStringLiteral("quickVisit"));
    barHolder_ = new QWidget;
    auto* holderBox = new QVBoxLayout(barHolder_);
    holderBox->setContentsMargins(0, 0, 0, 0);
    setFooter(new BottomBar(barHolder_, QMargins(16, 10, 16, 10)));
    // Must come before load(), which calls copyShown() for a stored visit and so needs the watch
    // and the bar it creates.
    followCopies();
    // A QCoro task runs at once up to its first wait. Without a visit id load() has none, so
    // loading_ is already false when this line is done and the redraw below is skipped.
    Uncaught::spawn(load());
    // A new visit is in place at once: the screen is then built once, ready, with no waiting state.
    if (loading_) redraw();
}

// Has three outcomes: an empty outer value means the result is no handover, an empty inner value
// means a handover with no visit stored, and an inner id names the stored visit.
std::optional<std::optional<QString>> QuickVisitPage::handoverOf(const QVariant& result) {
    const QVariantMap m = result.toMap();
    if (!m.contains(QString::fromLatin1(kQvHandover))) return std::nullopt;
    const QVariant id = m.value(QString::fromLatin1(kQvHandover));
    if (id.isNull()) return std::optional<QString>();
    return std::optional<QString>(id.toString());
}

// Measures the whole window, not this page, so the layout does not depend on how much room the
// page itself was given.
bool QuickVisitPage::wide() const {
    const QWidget* w = window();
    return w && w->width() >= kWideFrom;
}

QCoro::Task<> QuickVisitPage::load() {
    QPointer<QuickVisitPage> self(this);
    const MedEssentials& med = AppSession::med();
    std::exception_ptr failure;
    std::optional<MedVisit> found;
    try {
        // Only an existing visit leads to a wait; for a new one the function runs straight through
        // to the drawing.
        if (visitId_) {
            auto reading = MedStore::getVisit(*visitId_);
            found = co_await reading;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    loading_ = false;
    if (failure) {
        // A visit that could not be read is no visit to store: only leaving is left.
        Crash::log(failure, QStringLiteral("QuickVisit.Load"));
        loadError_ = Crash::describe(failure);
        redraw();
        co_return;
    }
    if (found) {
        visit_ = *found;
    } else {
        visit_ = MedVisit();
        visit_.Id = MedStore::newId();
        // Both times come from one clock reading, so they are identical on a new visit.
        visit_.CreatedAt = visit_.VisitDate = Clock::now();
        visit_.PatientId = patient_.Id;
        visit_.Template = MedTemplates::forSpecialty(med.doctor.specialty);
        visit_.DoctorName = med.doctor.fullName;
        visit_.DoctorUser = AppSession::userName();
    }
    // Needs visit_ in place, because it copies the working values out of it and builds the cards
    // around it. The redraw has to follow, as it shows those cards.
    fillFromVisit();
    redraw();
    // A new visit has no stored copy yet, so there is nothing for the watch to compare with until
    // the first save.
    if (found) copyShown();
    Uncaught::spawn(loadExtras());
}

// Runs again each time fillFromVisit() takes over a copy, so object names and connections are set
// up here for every new pair of cards.
void QuickVisitPage::makeCards() {
    dxCard_ = new QuickDxCard(visit_, wide(), this);
    dxCard_->setObjectName(QStringLiteral("qvDxCard"));
    rxCard_ = new QuickRxCard(patient_, visit_, wide(), this);
    rxCard_->setObjectName(QStringLiteral("qvRxCard"));
    connect(dxCard_, &QuickDxCard::edited, this, [this] {
        // Diagnosis edits go into visit_ at once, and hasContent() relies on that when it reads
        // visit_.Dx. Prescription edits stop at rxLines_ and reach the visit in collect().
        dxCard_->writeInto(visit_);
        touch();
    });
    connect(rxCard_, &QuickRxCard::edited, this, [this] {
        rxLines_ = rxCard_->lines();
        touch();
    });
}

// Fetches what is helpful but not needed to work, so the screen is usable before it finishes. A
// failure is logged without an alert, and whatever was set before it stays.
QCoro::Task<> QuickVisitPage::loadExtras() {
    QPointer<QuickVisitPage> self(this);
    const MedEssentials& med = AppSession::med();
    const QString slug = AppSession::clinicScope(), user = AppSession::userName();
    const QString visitId = visit_.Id, patientId = patient_.Id;
    std::exception_ptr failure;
    try {
        // All five reads are started before the first wait, so they overlap instead of queueing
        // one behind the other.
        auto listing = MedStore::visitsForPatient(patientId, 12);
        auto drugs = Frequent::drugs(slug, user);
        auto diagnoses = Frequent::diagnoses(slug, user);
        auto lastRx = MedStore::lastRx(patientId, visitId);
        auto hours = WorkHours::forClinic(med.hours, slug, med.clinic.country);
        const QList<MedVisit> recent = co_await listing;
        const Frequent::RxList rx = co_await drugs;
        const Frequent::DxList dx = co_await diagnoses;
        const std::optional<MedRx> last = co_await lastRx;
        const WorkHours worked = co_await hours;
        // One test is enough for the five waits above, since their results went into locals only.
        if (!self) co_return;
        lastMeasured_ = QuickVitals::lastMeasured(recent, visitId);
        // An empty result leaves the list the page already has.
        if (rx) myDrugs_ = *rx;
        if (dx) myDx_ = *dx;
        lastRx_ = last;
        hours_ = worked;
        if (dxCard_) dxCard_->setFrequent(myDx_);
        if (rxCard_) {
            rxCard_->setFrequent(myDrugs_);
            rxCard_->setLastRx(lastRx_);
        }
        // Goes back 90 days from today's midnight: on 31 March of a common year this gives 31
        // December.
        const QDate since = QDateTime(Clock::now().date(), QTime(0, 0)).addSecs(-kQvUseWindow).date();
        auto counting = MedStore::serviceUse(slug, since);
        const QHash<long long, long long> use = co_await counting;
        if (!self) co_return;
        serviceUse_ = use;
        if (fu_.days > 0) {
            auto planning = planFollowUp();
            co_await planning;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) Crash::log(failure, QStringLiteral("QuickVisit.Extras"));
    if (!self) co_return;
    // Set after a failure too. From now on takeStoredCopy() hands the lists held here to the new
    // cards it makes, which would otherwise start without them.
    extrasDone_ = true;
    showPrevious();
    redraw();
}

// Brings visit_ level with the screen. Callers run numbersRead() first and store() after; a save
// without this step would miss charges, vitals and prescription lines.
void QuickVisitPage::collect() {
    vitals_.writeInto(visit_);
    if (dxCard_) dxCard_->writeInto(visit_);
    if (rxCard_) rxLines_ = rxCard_->lines();
    visit_.Charges = charges_;
    visit_.FollowUp = fu_.day(visit_.VisitDate);
    // No lines means no prescription at all, not an empty one. An existing prescription keeps its
    // id and has only its lines replaced; a new id is made just for the first lines.
    if (rxLines_.isEmpty()) {
        visit_.Rx.reset();
    } else {
        if (!visit_.Rx) visit_.Rx = MedRx(MedStore::newId());
        visit_.Rx->Lines = rxLines_;
    }
}

// Reads the working copies, so it does not depend on collect(). Text made of spaces counts as
// empty; one charge, one prescription line or a follow-up day is enough for true. full() uses it
// to avoid storing a blank new visit.
bool QuickVisitPage::hasContent() const {
    const QuickVitals& v = vitals_;
    for (const QString* typed : {&v.bpSys, &v.bpDia, &v.pulse, &v.temp, &v.weight})
        if (!typed->trimmed().isEmpty()) return true;
    return !rxLines_.isEmpty() || !charges_.isEmpty() || !visit_.Dx.isEmpty() ||
           !v.complaint.trimmed().isEmpty() || fu_.day(visit_.VisitDate).has_value();
}

double QuickVisitPage::total() const {
    return MedCharge::totalOf(charges_);
}

// Saves visit_ with status 1 for closed or 0 for a draft. It does not gather edits itself, and a
// failed save is thrown on to the caller.
QCoro::Task<> QuickVisitPage::store(int status) {
    QPointer<QuickVisitPage> self(this);
    const MedEssentials& med = AppSession::med();
    visit_.Status = status;
    visit_.Reason = QString();
    if (visit_.DoctorName.isEmpty()) visit_.DoctorName = med.doctor.fullName;
    // The signed-in user is filled in only at version 0, so a later save by someone else does not
    // make them the doctor of a visit that names none.
    if (visit_.DoctorUser.isEmpty() && visit_.Version == 0) visit_.DoctorUser = AppSession::userName();
    // Held so that the page's own save is not handled as a copy from elsewhere. A failure has to
    // release the watch again; success goes through copyShown(true), which takes the stored state
    // as the new base.
    watch_->hold();
    std::exception_ptr failure;
    try {
        auto storing = MedStore::saveVisit(visit_);
        co_await storing;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (self) watch_->release();
        std::rethrow_exception(failure);
    }
    if (self) copyShown(true);
}

// Gives true at once when there is no unreadable number, and otherwise names the text in an alert
// and gives false. Callers must still test their page pointer, since the page can go away while
// the alert is open.
QCoro::Task<bool> QuickVisitPage::numbersRead() {
    const std::optional<QString> unread = vitals_.unreadNumber();
    if (!unread) co_return true;
    auto telling =
        dialogs::alert(this, L::t(QStringLiteral("warn")), L::f(QStringLiteral("lab.badNumber"), {*unread}));
    co_await telling;
    co_return false;
}

void QuickVisitPage::touch() {
    dirty_ = true;
    redrawSoon();
}

QCoro::Task<> QuickVisitPage::takeConsent() {
    if (loading_) co_return;
    QCoro::Task<bool> taking = consent_page::takeConsent(this, patient_, AppSession::userName());
    co_await taking;
}

// Clears dirty_ first, so no question about unsaved changes is left to ask. The page pops itself
// only while it is on top; otherwise the pop would remove some other page.
void QuickVisitPage::leaveWith(const QVariant& result) {
    dirty_ = false;
    if (auto* nav = qobject_cast<Nav*>(parentWidget()); nav && nav->top() == this) nav->pop(result);
}

// Answers whether the navigator may remove the page. A page without unsaved edits gets true. With
// edits the user chooses between draft and discard, and either way leaveWith() does the pop, so
// the answer is false to prevent a second one. A failed check or a running save also gives false,
// and the page stays.
QCoro::Task<bool> QuickVisitPage::allowPop() {
    if (busy_) co_return false;
    if (!dirty_ || loading_ || loadError_) co_return true;
    QPointer<QuickVisitPage> self(this);
    dialogs::ConfirmOptions options;
    options.yes = L::t(QStringLiteral("med.vSaveDraft"));
    options.no = L::t(QStringLiteral("qk.discard"));
    auto asking = dialogs::confirm(this, L::t(QStringLiteral("med.vNew")),
                                   L::t(QStringLiteral("qk.leaveAsk")), options);
    const bool keep = co_await asking;
    if (!self) co_return false;
    if (keep) {
        auto checking = numbersRead();
        if (!co_await checking || !self) co_return false;
        collect();
        // Changing the pressure keeps the user on the page with the draft still unsaved.
        auto askingPressure = pressure_pair::mayStore(this, visit_.BpSys, visit_.BpDia);
        const bool pressureKept = co_await askingPressure;
        if (!self || !pressureKept) co_return false;
        auto storing = store(0);
        co_await storing;
        auto following = after_save::followUp(QStringLiteral("QuickVisit.Draft"));
        co_await following;
        if (!self) co_return false;
    }
    leaveWith(keep);
    co_return false;
}

// Leaves with the visit id, so the work can go on in the full screen.
QCoro::Task<> QuickVisitPage::full() {
    if (busy_ || loading_ || loadError_) co_return;
    QPointer<QuickVisitPage> self(this);
    auto checking = numbersRead();
    if (!co_await checking || !self) co_return;
    collect();
    // A visit that was opened by id is kept even if it was emptied here. A new one without content
    // is not stored, and the handover then carries a null id.
    const bool keep = hasContent() || visitId_.has_value();
    if (keep) {
        auto askingPressure = pressure_pair::mayStore(this, visit_.BpSys, visit_.BpDia);
        const bool pressureKept = co_await askingPressure;
        if (!self || !pressureKept) co_return;
        // A closed visit stays closed through the handover; anything else is stored as a draft.
        auto storing = store(visit_.Status == 1 ? 1 : 0);
        co_await storing;
        auto counting = SyncService::refreshPending();
        co_await counting;
        if (!self) co_return;
    }
    QVariantMap handover;
    handover.insert(QString::fromLatin1(kQvHandover), keep ? QVariant(visit_.Id) : QVariant());
    leaveWith(handover);
}

// Joins requests: three edits within one event lead to one redraw. The zero timer also lets the
// handler of a tapped chip finish before the redraw can replace that chip.
void QuickVisitPage::redrawSoon() {
    if (redrawQueued_) return;
    redrawQueued_ = true;
    QPointer<QuickVisitPage> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self) return;
        // Cleared before drawing, so a change made during the redraw can queue another one.
        self->redrawQueued_ = false;
        self->redraw();
    });
}

void QuickVisitPage::redraw() {
    // Read once at the start, so cards, header and body are all drawn for the same width.
    drawnWide_ = wide();
    if (dxCard_) dxCard_->setWide(drawnWide_);
    if (rxCard_) rxCard_->setWide(drawnWide_);
    if (headerFor_ != std::pair(drawState(), drawnWide_) || languageChanged_) redrawHeader();
    if (loading_) {
        auto* wait = new QWidget;
        auto* box = new QVBoxLayout(wait);
        box->addStretch(1);
        box->addWidget(page_parts::busyBar(QStringLiteral("qvLoading")));
        box->addStretch(1);
        setBody(wait);
    } else if (loadError_) {
        setBody(failedBody());
    } else if (bodyWide_ != drawnWide_ || languageChanged_ || !scroll_) {
        // A rebuilt body would start at the top, so the scroll position is carried over. The
        // rebuild happens on a change of layout or language, on the first drawing, and after
        // fillFromVisit() has reset bodyWide_; otherwise the cards are just refreshed.
        const int kept = scroll_ ? scroll_->verticalScrollBar()->value() : 0;
        bodyWide_ = drawnWide_;
        setBody(body());
        if (scroll_) scroll_->verticalScrollBar()->setValue(kept);
    } else {
        refreshCards();
    }
    // Cleared only after the header and body tests above, which both read it.
    languageChanged_ = false;
    refreshBar();
}

void QuickVisitPage::redrawHeader() {
    const bool ready = !loading_ && !loadError_;
    // Records what the header was drawn for; redraw() compares against it and leaves the header
    // alone while state and width are the same.
    headerFor_ = std::pair(drawState(), drawnWide_);
    const QString title = L::t(visitId_ ? QStringLiteral("med.vTitle") : QStringLiteral("med.vNew"));
    QPointer<QuickVisitPage> self(this);
    auto* fullBtn = new Btn(L::t(QStringLiteral("qk.visitFull")), BtnKind::ghost);
    fullBtn->setObjectName(QStringLiteral("qvFull"));
    // Without a visit in place there is nothing to hand over.
    if (ready)
        fullBtn->setOnPressed([self] {
            if (self) Uncaught::spawn(self->full());
        });
    else
        fullBtn->setOnPressed({});
    // The patient is known before the visit is read, so only the read itself holds consent back.
    auto* consentBtn = new RoundBtn(kQvConsentGlyph);
    if (!loading_)
        consentBtn->setOnTap([self] {
            if (self) Uncaught::spawn(self->takeConsent());
        });
    consentBtn->setEnabled(!loading_);
    consentBtn->setObjectName(QStringLiteral("qvConsent"));
    consentBtn->setTip(L::t(QStringLiteral("consent.take")));
    std::optional<QString> subtitle;
    // Only the narrow layout names the patient in the header.
    if (!drawnWide_) subtitle = patient_.Name;
    setHeader(new ClinicHeader(title, subtitle, {consentBtn, fullBtn}));
}

void QuickVisitPage::resizeEvent(QResizeEvent* e) {
    PageFrame::resizeEvent(e);
    // Acts only when the window crosses the width limit, so dragging its edge does not redraw at
    // each step.
    if (wide() != drawnWide_) redrawSoon();
}

void QuickVisitPage::changeEvent(QEvent* e) {
    if (e->type() == QEvent::LanguageChange) {
        // Texts are fixed when widgets are built, so the flag makes the next redraw build header
        // and body again even at the same width.
        languageChanged_ = true;
        redrawSoon();
    }
    PageFrame::changeEvent(e);
}
