// PatientPage: the save checks, in their fixed order, and the write.
#include <QSet>
#include <algorithm>
#include <utility>

#include "core/l10n/l10n.h"
#include "core/log/crash.h"
#include "core/log/uncaught.h"
#include "core/rules/med_id_rules.h"
#include "core/rules/med_regions.h"
#include "data/local/app_session.h"
#include "data/store/med_store.h"
#include "sync/sync_service.h"
#include "ui/nav/dialogs.h"
#include "ui/nav/nav.h"
#include "ui/pages/patient/patient_lists.h"
#include "ui/pages/patient/patient_page.h"
#include "ui/pages/visit/open_visit.h"
#include "ui/parts/fold_group.h"
#include "ui/parts/record_watch.h"

namespace {

// Takes the form from the page's working members through the checks to the store, and closes the
// page when that succeeds. save() keeps a second run out and calls saveCore(), which waits for
// store() and goes on to the sync, the offer of a first visit and the closing only after a
// successful write. store() stops at the first check that fails and answers through refuse(), so
// the user sees one problem at a time. Exceptions are kept in an exception_ptr and dealt with
// after the catch block, because C++ does not allow co_await inside a handler.
bool patientHasArabicLetters(const QString& text) {
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.isLetter() && c.script() == QChar::Script_Arabic; });
}

// A new visit in the place of the closed editor, on the screen the working mode gives.
QCoro::Task<> patientStartVisit(QPointer<Nav> on, MedPatient patient) {
    // Works from the Nav and its own copy of the patient, because the page that started it has
    // already been popped.
    if (!on) co_return;
    auto opening = open_visit::openVisit(on, std::move(patient), std::nullopt);
    co_await opening;
}

}  // namespace

QCoro::Task<> PatientPage::save() {
    // A second press while a save is running, or a press while linking_ is set, is dropped without
    // a message.
    if (saving_ || linking_) co_return;
    QPointer<PatientPage> self(this);
    saving_ = true;
    std::exception_ptr failure;
    try {
        auto saving = saveCore();
        co_await saving;
    } catch (...) {
        failure = std::current_exception();
    }
    // Cleared before the exception goes on; otherwise a failed save would block every later one on
    // this page.
    if (self) saving_ = false;
    if (failure) std::rethrow_exception(failure);
}

QCoro::Task<> PatientPage::saveCore() {
    QPointer<PatientPage> self(this);
    // A brand-new file, noted before the write gives it an id.
    const bool first = isNew() && patient_.FileNo == 0 && visits_.isEmpty();
    auto storing = store();
    const bool written = co_await storing;
    // A refusal or a failed write has already been shown to the user by store(), so nothing more
    // is said here.
    if (!written || !self) co_return;
    std::exception_ptr failure;
    try {
        if (!AppSession::offline()) {
            // The sync is started but not awaited, so closing the page does not depend on it. The
            // lambda captures nothing and therefore needs nothing from the page.
            Crash::run(
                []() -> QCoro::Task<> {
                    QCoro::Task<SyncService::Outcome> syncing = SyncService::trySync();
                    co_await syncing;
                },
                QStringLiteral("PatientPage.Sync"));
        }
        bool visit = false;
        if (first && AppSession::med().canTreat) {
            auto asking = dialogs::confirm(this, L::t(QStringLiteral("med.save")),
                                           L::t(QStringLiteral("med.startVisitAsk")));
            visit = co_await asking;
            if (!self) co_return;
        }
        // The page closes, and the visit starts, only if it is still the top screen; something
        // opened above it meanwhile is left in place.
        auto* nav = qobject_cast<Nav*>(parentWidget());
        if (nav && nav->top() == this) {
            nav->pop(true);
            if (visit) Uncaught::spawn(patientStartVisit(nav, patient_));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // The record is already stored at this point: the alert concerns only the steps after the
    // write.
    if (failure && self) {
        auto telling = dialogs::alert(this, L::t(QStringLiteral("error")), Crash::describe(failure));
        co_await telling;
    }
}

// Opens the cards that hold the problem, rebuilds the page and waits for the alert to close. The
// result is false in every case, so store() can return it as its own.
QCoro::Task<bool> PatientPage::refuse(QStringList cards, const QString& message) {
    QPointer<PatientPage> self(this);
    for (const QString& key : cards) fold_->reveal(key);
    rebuild();
    auto telling = dialogs::alert(this, L::t(QStringLiteral("med.save")), message);
    co_await telling;
    co_return false;
}

QCoro::Task<bool> PatientPage::store() {
    QPointer<PatientPage> self(this);
    const QString name = name_.trimmed();
    // Counted after trimming: "A" between two blanks has size 1 and is refused, while two letters
    // pass.
    if (name.size() < 2) {
        auto refusing = refuse({QStringLiteral("identity")}, L::t(QStringLiteral("med.needName")));
        co_return co_await refusing;
    }
    if (patientHasArabicLetters(nameEn_)) {
        auto refusing = refuse({QStringLiteral("identity")}, L::t(QStringLiteral("med.nameEnLatin")));
        co_return co_await refusing;
    }
    for (const auto& [typed, label] : {std::pair{phone_, "med.phone"}, std::pair{phone2_, "med.phone2"}}) {
        if (MedIdRules::isPhoneText(typed)) continue;
        auto refusing = refuse({QStringLiteral("contact")},
                               L::f(QStringLiteral("lab.badNumber"), {L::t(QString::fromLatin1(label))}));
        co_return co_await refusing;
    }

    QList<MedPatientIdent> kept;
    QSet<QString> seen;
    for (int i = 0; i < ids_.size(); ++i) {
        // Blank rows are skipped, so they do not count as an identity number in the check after
        // the loop.
        if (ids_[i].number.trimmed().isEmpty()) continue;
        if (validate(ids_[i])) {
            auto refusing = refuse({QStringLiteral("ids")}, L::t(QStringLiteral("med.fixIds")));
            co_return co_await refusing;
        }
        PatientIdRow& row = ids_[i];
        row.ident.Country = patient_lists::countryAt(row.countryIx);
        row.ident.IdType = patient_lists::typeAt(row.typeIx);
        row.ident.Number = MedIdRules::normalize(row.number);
        // Identifies a document by country, type and normalized number, as in "XX/1/123". Two rows
        // that differ only in ways normalize() removes give the same key, and the second is
        // dropped without a message.
        const QString same = row.ident.Country + QLatin1Char('/') + QString::number(row.ident.IdType) +
                             QLatin1Char('/') + row.ident.Number;
        if (seen.contains(same)) continue;
        // Copied before the wait, because ids_ may change during the lookup and the reference to
        // its row would then be invalid.
        const MedPatientIdent ident = row.ident;
        // The patient's own Id goes along, so that saving a known patient again does not report
        // its own document as a duplicate.
        auto looking = MedStore::findByIdent(AppSession::clinicScope(), ident.Country, ident.IdType,
                                             ident.Number, patient_.Id);
        const std::optional<MedPatient> other = co_await looking;
        if (!self) co_return false;
        if (other) {
            auto refusing = refuse({QStringLiteral("ids")},
                                   L::f(QStringLiteral("med.dupId"), {ident.Number, other->Name}));
            co_return co_await refusing;
        }
        seen.insert(same);
        kept << ident;
    }
    if (kept.isEmpty() && !guardianId_) {
        auto refusing = refuse({QStringLiteral("ids"), QStringLiteral("guardian")},
                               L::t(QStringLiteral("med.needIdOrGuardian")));
        co_return co_await refusing;
    }

    // The form is written from a copy: a failed write leaves the rest of the record as it was loaded.
    MedPatient next = patient_;
    const QString country = patient_lists::countryAt(countryIx_);
    next.Name = name;
    next.NameEn = nameEn_.trimmed();
    next.FatherName = father_.trimmed();
    next.MotherName = mother_.trimmed();
    next.Gender = gender_;
    next.BirthDate = hasBirth_ ? std::optional<QDateTime>(QDateTime(birth_, QTime(0, 0))) : std::nullopt;
    next.Phone = MedIdRules::normalizePhone(phone_, country);
    next.Phone2 = MedIdRules::normalizePhone(phone2_, country);
    next.Country = country;
    next.City = city_.trimmed();
    // A region chosen by hand wins, even an empty one. Otherwise it is looked up from the country
    // and the trimmed city, and stays empty when nothing matches.
    next.Region = region_ ? *region_ : MedRegions::match(country, next.City).value_or(QString());
    next.Address = address_.trimmed();
    next.BloodType = patient_lists::bloodAt(bloodIx_);
    next.GuardianId = guardianId_;
    next.GuardianRelation = guardianId_ ? relation_.trimmed() : QString();
    next.IsDeceased = deceased_;
    next.Notes = notes_.trimmed();
    next.Idents = kept;
    next.Safety = safety_;
    next.Covers.clear();
    for (const InsCover& c : covers_) next.Covers << InsCover::fromJson(c.toJson());

    std::exception_ptr failure;
    watch_->hold();
    try {
        auto writing = MedStore::save(next);
        co_await writing;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (self) {
            watch_->release();
            // The Id given to the record stays, so that saving again writes the same record.
            patient_.Id = next.Id;
            patient_.CreatedAt = next.CreatedAt;
            auto telling = dialogs::alert(this, L::t(QStringLiteral("error")), Crash::describe(failure));
            co_await telling;
        }
        co_return false;
    }
    if (self) {
        // The page takes over the new values only after the write has succeeded; saveCore() then
        // hands this stored record to the first visit.
        patient_ = next;
        copyShown(true);
    }
    // Runs even if the page has closed during the write, since the record was stored all the same.
    auto recounting = SyncService::refreshPending();
    co_await recounting;
    co_return true;
}
