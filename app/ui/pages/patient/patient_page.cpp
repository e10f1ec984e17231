/*
 * Reads a patient record and its related lists, copies the record into editable members, and draws
 * the whole body anew from those members after a change. The constructor starts load(), which
 * fills the form first, makes some cards while the lists are still read, and clears loading_
 * before the first real body. loadVisits() later refreshes the lists without touching the form.
 * The page can be destroyed during an await, so the coroutines hold a QPointer and test it before
 * they use members again.
 */
#include "ui/pages/patient/patient_page.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

#include "core/env/clock.h"
#include "core/l10n/l10n.h"
#include "core/log/uncaught.h"
#include "core/rules/med_regions.h"
#include "data/local/app_session.h"
#include "data/records/appt_rights.h"
#include "data/records/lab.h"
#include "data/store/med_store.h"
#include "nuv_ui/cards/bottom_bar.h"
#include "nuv_ui/controls/btn.h"
#include "nuv_ui/controls/field.h"
#include "sync/sync_service.h"
#include "ui/pages/attachments/attachments_controller.h"
#include "ui/pages/patient/patient_lists.h"
#include "ui/parts/clinic_header.h"
#include "ui/parts/fold_all_button.h"
#include "ui/parts/fold_group.h"
#include "ui/parts/page_parts.h"
#include "ui/parts/sync_ended.h"

PatientPage::PatientPage(std::optional<QString> patientId, std::optional<QString> focus, QWidget* parent)
    : PageFrame(parent), patientId_(std::move(patientId)), focus_(std::move(focus)) {
    setObjectName(QStringLiteral("patientPage"));
    const QDate today = Clock::now().date();
    // Counting days from the first of the month keeps the date valid: on 29 February 2024 this
    // gives 1 February 1994 plus 28 days, which is 1 March 1994, where a plain 29 February 1994
    // would be invalid.
    birth_ = QDate(today.year() - 30, today.month(), 1).addDays(today.day() - 1);
    fold_ = new FoldGroup(QStringLiteral("patient"), this);
    save_ = new Btn(QString(), BtnKind::primary);
    save_->setHeight(46);
    save_->setFullWidth(true);
    footer_ = new BottomBar(save_, QMargins(16, 10, 16, 10));
    setFooter(footer_);
    // Until the form is filled the page is its header over a bar across the middle of the rest.
    footer_->hide();
    // Needs fold_, which the fold-all button is given, just as redrawFooter() needs save_; both
    // are made above.
    redrawHeader();
    redrawFooter();
    followCopies();
    setBody(page_parts::listLoadingBody(QStringLiteral("patientLoading")));
    // The cards and the fold-all button follow the remembered states themselves once they are read.
    Uncaught::spawn(fold_->load());
    // A QCoro task runs at once up to its first suspension, so for a new patient without a
    // guardian the form is already filled and drawn when this call returns.
    Uncaught::spawn(load());
    // The file's visits and tickets follow what came from the other desks, as the main page does;
    // the form itself stays as the user is editing it.
    connect(SyncService::pulled(), &PulledFeed::pulled, this, [this](const PullCounts& counts) {
        // The four counts are added, so one change of any of these kinds is enough.
        if (counts.visits + counts.appointments + counts.results + counts.attachments >= 1 && isVisible())
            Uncaught::spawn(loadVisits());
    });
    connect(new SyncEnded(this), &SyncEnded::ended, this, [this] {
        if (isVisible()) Uncaught::spawn(loadVisits());
    });
}

PatientPage::~PatientPage() {
    // Early cards still waiting in early_ are in no layout yet, so the page deletes them itself.
    dropEarlyCards();
}

void PatientPage::changeEvent(QEvent* e) {
    if (e->type() == QEvent::LanguageChange) {
        // Early cards carry texts of the old language. Once dropped, they are made again by
        // column() when loading ends.
        dropEarlyCards();
        redrawHeader();
        redrawFooter();
        if (!loading_) rebuild();
    }
    PageFrame::changeEvent(e);
}

PatientIdRow PatientPage::newIdRow(const QString& country) const {
    PatientIdRow row;
    row.ident.Country = country;
    row.ident.IdType = 1;
    row.countryIx = patient_lists::countryIx(country);
    // Position 0 of idTypes() is type 1, so this has to agree with the IdType set above.
    row.typeIx = 0;
    return row;
}

void PatientPage::addBlankIdRow() {
    const QString clinicCountry = AppSession::med().clinic.country;
    // A clinic country that is empty or not two characters long falls back to "SY".
    ids_ << newIdRow(clinicCountry.size() == 2 ? clinicCountry : QStringLiteral("SY"));
}

QCoro::Task<> PatientPage::load() {
    QPointer<PatientPage> self(this);
    // The lists need only the id: asked for with the record, the worker reads them straight after it
    // while this thread fills the form and makes the cards that need none of them.
    std::optional<QCoro::Task<>> readingAttachments;
    std::optional<RelatedReads> relating;
    if (patientId_) {
        // QCoro tasks start when they are called, so the record, the attachments and the lists are
        // all under way before the first co_await. `relating` stays in this coroutine's frame
        // because takeVisits() and takeResults() work on it by reference.
        auto reading = MedStore::get(*patientId_);
        readingAttachments.emplace(loadAttachments(*patientId_));
        relating.emplace(readRelated(*patientId_));
        std::optional<MedPatient> found = co_await reading;
        if (!self) co_return;
        if (found) {
            patient_ = std::move(*found);
        } else {
            // A record gone meanwhile: the page is a new file's, with none of the old one's lists.
            att_->deleteLater();
            att_ = nullptr;
        }
    }
    fill(patient_);
    // Has to follow fill(), which clears ids_ and would remove the blank row again.
    if (patient_.Idents.isEmpty()) addBlankIdRow();
    if (isNew()) {
        for (const char* key : {"ids", "identity", "contact"}) fold_->reveal(QString::fromLatin1(key));
    }
    // Revealed before any card is made, so that none is made twice.
    if (focus_) fold_->reveal(*focus_);
    // Stays as the shown name when there is no guardian or the guardian's record is not found.
    guardianName_ = L::t(QStringLiteral("med.noGuardian"));
    std::optional<QCoro::Task<std::optional<MedPatient>>> readingGuardian;
    if (guardianId_) readingGuardian.emplace(MedStore::get(*guardianId_));
    // Cards whose header and body come from the record alone; the others wait for their lists.
    if (stored())
        makeEarlyCards({QStringLiteral("safety"), QStringLiteral("ids"), QStringLiteral("identity"),
                        QStringLiteral("contact"), QStringLiteral("insurance"), QStringLiteral("other")});
    // stored() is false when the id led to no record; no lists are taken then.
    if (relating && stored()) {
        co_await *readingAttachments;
        if (!self) co_return;
        auto takingVisits = takeVisits(*relating);
        if (!co_await takingVisits) co_return;
        // Made while the results are still read.
        makeEarlyCards({QStringLiteral("visits"), QStringLiteral("devices")});
        auto takingResults = takeResults(*relating);
        if (!co_await takingResults) co_return;
    }
    // Asked for after the lists, so it is answered after them.
    if (readingGuardian) {
        const std::optional<MedPatient> guardian = co_await *readingGuardian;
        if (!self) co_return;
        if (guardian) guardianName_ = guardian->Name;
    }
    // Cleared before rebuild(), which returns at once while it is set, and which also gives the
    // save button its action through redrawFooter().
    loading_ = false;
    footer_->show();
    rebuild();
    copyShown();
    if (focus_) {
        // Queued, because the card has its final place only after the new column has been laid
        // out.
        QMetaObject::invokeMethod(
            this,
            [self] {
                if (self) self->scrollToFocus();
            },
            Qt::QueuedConnection);
    }
}

void PatientPage::fill(const MedPatient& p) {
    name_ = p.Name;
    nameEn_ = p.NameEn;
    father_ = p.FatherName;
    mother_ = p.MotherName;
    // Keeps the value usable as a position in the three-entry gender picker: 7 becomes 2 and -1
    // becomes 0.
    gender_ = std::clamp(p.Gender, 0, 2);
    hasBirth_ = p.BirthDate.has_value();
    // Without a birth date birth_ keeps its earlier day, so the date control still has a valid one
    // when it is switched on.
    if (p.BirthDate) birth_ = p.BirthDate->date();
    phone_ = p.Phone;
    phone2_ = p.Phone2;
    countryIx_ = patient_lists::countryIx(p.Country);
    // A stored region is kept only if it belongs to the country; otherwise one is sought from the
    // city text, which may find none.
    region_ = MedRegions::isValid(p.Country, p.Region) ? std::optional<QString>(p.Region)
                                                       : MedRegions::match(p.Country, p.City);
    city_ = p.City;
    address_ = p.Address;
    bloodIx_ = patient_lists::bloodIx(p.BloodType);
    guardianId_ = p.GuardianId;
    relation_ = p.GuardianRelation;
    deceased_ = p.IsDeceased;
    notes_ = p.Notes;
    safety_.clear();
    for (const MedSafetyItem& item : p.Safety) safety_ << MedSafetyItem{item.Kind, item.Text, item.Code};
    covers_.clear();
    for (const InsCover& c : p.Covers) covers_ << InsCover::fromJson(c.toJson());
    ids_.clear();
    for (const MedPatientIdent& ident : p.Idents) {
        PatientIdRow row;
        row.ident = ident;
        row.countryIx = patient_lists::countryIx(ident.Country);
        row.typeIx = patient_lists::typeIx(ident.IdType);
        // The typed number is kept apart from ident.Number, which still holds the stored one while
        // the user edits.
        row.number = ident.Number;
        ids_ << row;
    }
}

QCoro::Task<> PatientPage::loadAttachments(const QString& id) {
    // The controller is made once and reused by later refreshes, so its signal is connected once.
    // A change reported during loading draws nothing, as rebuild() returns early then.
    if (!att_) {
        att_ = new AttachmentsController(id, {}, {}, this);
        connect(att_, &AttachmentsController::changed, this, &PatientPage::rebuildLater);
    }
    return att_->load();
}

QCoro::Task<> PatientPage::loadVisits() {
    if (patient_.Id.isEmpty()) co_return;
    QPointer<PatientPage> self(this);
    // Both calls start their reads before the first await, so the attachments and the lists are
    // read side by side.
    auto loadingAttachments = loadAttachments(patient_.Id);
    RelatedReads reads = readRelated(patient_.Id);
    co_await loadingAttachments;
    if (!self) co_return;
    auto takingVisits = takeVisits(reads);
    if (!co_await takingVisits) co_return;
    auto takingResults = takeResults(reads);
    if (!co_await takingResults) co_return;
    rebuildLater();
}

PatientPage::RelatedReads PatientPage::readRelated(const QString& id) {
    const MedEssentials& med = AppSession::med();
    // The initialisers follow the member order of RelatedReads. The latest results are requested
    // only for medical or staff users; for others the optional stays empty and takeResults()
    // stores an empty map.
    RelatedReads reads{MedStore::visitsForPatient(id), MedStore::ticketsForPatient(id),
                       MedStore::ticketsWithResults(id), std::nullopt, MedStore::labHistory(id)};
    if (med.medical() || med.isStaff()) reads.results.emplace(MedStore::latestResults(id));
    return reads;
}

QCoro::Task<bool> PatientPage::takeVisits(RelatedReads& reads) {
    QPointer<PatientPage> self(this);
    QList<MedVisit> visits = co_await reads.visits;
    const QList<MedAppt> tickets = co_await reads.tickets;
    // Nothing is assigned before this test, so visits_ and tickets_ change together and a
    // destroyed page is not written to.
    if (!self) co_return false;
    const MedEssentials& med = AppSession::med();
    tickets_.clear();
    for (const MedAppt& t : tickets)
        if (appt_rights::isReferral(t, med)) tickets_ << t;
    visitCount_ = 0;
    lastVisit_.reset();
    for (const MedVisit& v : visits) {
        // Visits with status 2 stay in visits_ but count neither here nor for the last day: three
        // visits, one of them with status 2, give a count of 2.
        if (v.Status == 2) continue;
        ++visitCount_;
        const QDate day = v.VisitDate.date();
        if (!lastVisit_ || day > *lastVisit_) lastVisit_ = day;
    }
    visits_ = std::move(visits);
    co_return true;
}

QCoro::Task<bool> PatientPage::takeResults(RelatedReads& reads) {
    QPointer<PatientPage> self(this);
    QSet<QString> resulted = co_await reads.resulted;
    QMap<QString, MedResult> results;
    if (reads.results) results = co_await *reads.results;
    const QList<LabEntry> history = co_await reads.labs;
    if (!self) co_return false;
    resulted_ = std::move(resulted);
    results_ = std::move(results);
    labs_ = Lab::series(history);
    co_return true;
}

void PatientPage::redrawHeader() {
    const QString title =
        L::t(isNew() ? QStringLiteral("med.newPatient") : QStringLiteral("med.patientFile"));
    setHeader(new ClinicHeader(title, std::nullopt, {new FoldAllButton(fold_)}));
}

void PatientPage::redrawFooter() {
    if (AppSession::med().canCards()) {
        save_->setObjectName(QStringLiteral("patientSave"));
        save_->setLabel(L::t(QStringLiteral("med.save")));
        QPointer<PatientPage> self(this);
        // While linking or loading the button keeps its label but does nothing. rebuild() calls
        // this function again, which restores the action.
        if (linking_ || loading_)
            save_->setOnPressed({});
        else
            save_->setOnPressed([self] {
                if (self) Uncaught::spawn(self->save());
            });
    } else {
        save_->setObjectName(QStringLiteral("patientViewOnly"));
        save_->setLabel(L::t(QStringLiteral("med.viewOnly")));
        save_->setOnPressed({});
    }
}

// The widget writes each edit straight into `slot`, held by reference, so `slot` must be a member
// of the page and not a local. Typing does not redraw the body. The key becomes the object name by
// which restoreView() finds the field again, so it must be unique on the page. Anything but
// maxLines == 1 gives an Area, which does not receive the options.
Field* PatientPage::field(QString& slot, const QString& key, FieldOptions options) {
    auto* f = options.maxLines == 1 ? new Field(slot, options) : new Area(slot);
    f->setObjectName(key);
    connect(f, &Field::changed, this, [&slot](const QString& text) { slot = text; });
    return f;
}

void PatientPage::rebuildLater() {
    // Several requests before the event loop runs again end in one redraw. The delay also lets a
    // control finish its own callback before the redraw replaces it.
    if (redrawQueued_) return;
    redrawQueued_ = true;
    QPointer<PatientPage> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self && self->redrawQueued_) self->rebuild();
        },
        Qt::QueuedConnection);
}

void PatientPage::rebuild() {
    // A redraw asked for earlier is this one: the body is made once for both.
    redrawQueued_ = false;
    if (loading_) return;
    // A body made just before this one has not been scrolled back yet: its place is the one to keep.
    const int scrolled = keptScroll_ ? *keptScroll_ : scroll_ ? scroll_->verticalScrollBar()->value() : 0;
    QString focusKey;
    int cursor = -1;
    // Focus sits on a widget inside the Field, so the walk goes up to the enclosing Field. The
    // cursor stays -1 for a field without a single-line editor.
    QWidget* focused = QApplication::focusWidget();
    if (focused && isAncestorOf(focused)) {
        for (QWidget* w = focused; w && w != this; w = w->parentWidget()) {
            if (auto* f = qobject_cast<Field*>(w)) {
                focusKey = f->objectName();
                if (f->line()) cursor = f->line()->cursorPosition();
                break;
            }
        }
    }
    // column() points scroll_ at the new area, so the old scroll position had to be read before
    // this call.
    QWidget* body = column();
    setBody(body);
    redrawFooter();
    restoreView(scrolled, focusKey, cursor);
}

void PatientPage::restoreView(int scrolled, const QString& focusKey, int cursor) {
    QPointer<PatientPage> self(this);
    QPointer<QScrollArea> area = scroll_;
    if (!focusKey.isEmpty()) {
        if (auto* f = findChild<Field*>(focusKey)) {
            f->editor()->setFocus();
            if (f->line() && cursor >= 0) f->line()->setCursorPosition(cursor);
        }
    }
    if (!area || scrolled == 0) return;
    // If the page stood at 400 and is redrawn twice in a row, the second body finds the bar at 0
    // but takes 400 from here.
    keptScroll_ = scrolled;
    // The new column has its height only once laid out.
    QMetaObject::invokeMethod(
        this,
        [self, area, scrolled] {
            if (area) area->verticalScrollBar()->setValue(scrolled);
            // A callback for an area already replaced leaves the value for the newer one still to
            // come.
            if (self && self->scroll_ == area) self->keptScroll_.reset();
        },
        Qt::QueuedConnection);
}

void PatientPage::scrollToFocus() {
    if (!focusCard_ || !scroll_ || !focusCard_->isVisible()) return;
    QWidget* inner = scroll_->widget();
    // A card near the end cannot reach the top: at 1500 with a maximum of 1200 the target is 1200.
    const int target =
        std::min(focusCard_->mapTo(inner, QPoint(0, 0)).y(), scroll_->verticalScrollBar()->maximum());
    // Owned by the scroll area, so a redraw that deletes the area ends the animation too.
    auto* move = new QPropertyAnimation(scroll_->verticalScrollBar(), "value", scroll_);
    move->setDuration(250);
    move->setEasingCurve(QEasingCurve::OutCubic);
    move->setEndValue(target);
    move->start(QAbstractAnimation::DeleteWhenStopped);
}
