// PatientPage: the shared registry: a search by document number verified by a code or the birth
// date, opening by patient card, issuing a new card, linking a stored file, and opening this clinic's
// existing file. No registry or card value or reply is written to a log here.
#include "core/l10n/l10n.h"
#include "core/log/crash.h"
#include "core/log/uncaught.h"
#include "core/rules/med_id_rules.h"
#include "data/local/app_session.h"
#include "data/store/med_store.h"
#include "net/api_client.h"
#include "net/server_message.h"
#include "sync/sync_service.h"
#include "ui/nav/dialogs.h"
#include "ui/nav/nav.h"
#include "ui/pages/patient/patient_lists.h"
#include "ui/pages/patient/patient_page.h"
#include "ui/pages/print/print_page.h"
#include "ui/parts/request_outcome.h"

namespace {

// Carries a patient page through its exchanges with the registry. Each entry point
// (registryLookup, cardLookup, issueCard) first asks registryBlock whether it may start, then
// sends its requests through registryCall, which reports failures itself. A lookup that succeeds
// ends either in openLocal, when the reply names a local file, or in useRegistryRecord, which
// fills an unsaved page or has linkStored merge and save a stored one. The page can close during
// any co_await, so the self pointer is tested before members are used again.
bool patientRegSessionLost(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const SessionLostException&) {
        return true;
    } catch (...) {
        return false;
    }
}

// Only the JSON value true counts.
bool patientRegFound(const Js& reply) {
    const OJson found = reply[QStringLiteral("found")];
    return found.is_boolean() && found.get<bool>();
}

}  // namespace

// Gives the text that explains why the action can't start, or nullopt when it may. The order
// decides which reason is shown: a local-only session comes before being offline, and the registry
// permission is looked at last and only if the caller needs it.
std::optional<QString> PatientPage::registryBlock(bool needRegistry, const QString& offlineKey) const {
    if (auto reason = AppSession::localOnlyReason()) return reason;
    if (AppSession::offline()) return L::t(offlineKey);
    if (needRegistry && !AppSession::med().registryAllowed) return L::t(QStringLiteral("med.regNotAllowed"));
    return std::nullopt;
}

// Returns a reply only when it was accepted. On nullopt the user has already been told, or the
// page is gone, so callers just stop without a message of their own. The parameters are taken by
// value because the coroutine outlives the caller's temporaries.
QCoro::Task<std::optional<Js>> PatientPage::registryCall(QString title, QString offlineKey,
                                                         std::function<QCoro::Task<Js>()> call) {
    QPointer<PatientPage> self(this);
    Js reply;
    // Kept for later because co_await is not allowed inside a catch handler, and the alert below
    // has to be awaited.
    std::exception_ptr failure;
    try {
        auto asking = call();
        reply = co_await asking;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return std::nullopt;
    QString alertTitle = L::t(QStringLiteral("error"));
    QString message;
    if (failure && patientRegSessionLost(failure)) {
        message = L::t(QStringLiteral("svc.sessionLost"));
    } else if (failure && request_outcome::isNetwork(failure)) {
        SyncService::wentOffline();
        alertTitle = title;
        message = L::t(offlineKey);
    } else if (failure) {
        message = Crash::describe(failure);
    } else if (!request_outcome::accepted(reply)) {
        message = request_outcome::refusalText(reply, QStringLiteral("svc.unexpected"));
    } else {
        co_return reply;
    }
    auto telling = dialogs::alert(this, alertTitle, message);
    co_await telling;
    co_return std::nullopt;
}

// Runs in stages: check the rows, ask about each document until one gives a usable match, then
// open the local file or have the user prove the patient's identity before the record is revealed.
QCoro::Task<> PatientPage::registryLookup() {
    QPointer<PatientPage> self(this);
    const QString title = L::t(QStringLiteral("med.regLookup"));
    const QString offline = QStringLiteral("med.regOffline");
    if (auto reason = registryBlock(true, offline)) {
        auto telling = dialogs::alert(this, title, *reason);
        co_await telling;
        co_return;
    }
    QList<int> rows;
    bool faulty = false;
    for (int i = 0; i < ids_.size(); ++i) {
        if (ids_[i].number.trimmed().isEmpty()) continue;
        rows << i;
        // The loop goes on after a fault because validate also writes the message on its row, and
        // the rebuild below then shows them all together.
        if (validate(ids_[i])) faulty = true;
    }
    if (rows.isEmpty() || faulty) {
        rebuild();
        auto telling = dialogs::alert(this, title, L::t(QStringLiteral("med.regNeedId")));
        co_await telling;
        co_return;
    }
    // The rows as they are now: the form may change while a request is out.
    QList<MedPatientIdent> docs;
    for (int i : rows)
        docs << MedPatientIdent{{},
                                {},
                                patient_lists::countryAt(ids_[i].countryIx),
                                patient_lists::typeAt(ids_[i].typeIx),
                                MedIdRules::normalize(ids_[i].number)};
    std::optional<Js> used;
    bool ownFile = false;
    for (const MedPatientIdent& d : docs) {
        auto asking = registryCall(title, offline,
                                   [d] { return ApiClient::registryLookup(d.Country, d.IdType, d.Number); });
        const std::optional<Js> reply = co_await asking;
        // A failed request ends the whole search, not just this document; going on could raise one
        // alert per row.
        if (!self || !reply) co_return;
        if (!patientRegFound(*reply)) continue;
        // A match on the page's own file doesn't end the search. With patient_.Id "A", a first
        // reply with localId "A" sets ownFile, and a second with an empty localId is taken as
        // used. A new page has no file of its own, so its first match is taken.
        if (isNew() || patient_.Id.isEmpty() || reply->s(QStringLiteral("localId")) != patient_.Id) {
            used = reply;
            break;
        }
        ownFile = true;
    }
    if (!used) {
        auto telling = dialogs::alert(
            this, title, L::t(ownFile ? QStringLiteral("med.regLinked") : QStringLiteral("med.regNotFound")));
        co_await telling;
        co_return;
    }
    const QString localId = used->s(QStringLiteral("localId"));
    if (!localId.isEmpty()) {
        auto opening = openLocal(title, localId);
        co_await opening;
        co_return;
    }
    // A year below 1 is shown as "?", so a zero doesn't appear as a birth year.
    const long long year = used->i(QStringLiteral("birthYear"));
    const QString text =
        L::f(QStringLiteral("med.regFound"),
             {used->s(QStringLiteral("masked")), year < 1 ? QStringLiteral("?") : QString::number(year)}) +
        QLatin1Char('\n') + L::t(QStringLiteral("med.verifyCardHint"));
    // The position in this list is what the choice is read by: 0 is the birth date and 1 the code.
    // The code is offered only with SMS enabled, so another way must not take its place at 1.
    QStringList ways{L::t(QStringLiteral("med.verifyDob"))};
    if (AppSession::med().smsEnabled) {
        QString byPhone = L::t(QStringLiteral("med.verifyOtp"));
        const QString hint = used->s(QStringLiteral("phoneHint"));
        if (!hint.isEmpty()) byPhone += QStringLiteral(" (…") + hint + QLatin1Char(')');
        ways << byPhone;
    }
    auto choosing = dialogs::actionSheet(this, text, ways);
    const std::optional<int> way = co_await choosing;
    if (!self || !way || *way < 0) co_return;
    const QString ref = used->s(QStringLiteral("ref"));
    QString method;
    std::optional<QString> answer;
    dialogs::PromptOptions o;
    if (*way == 1) {
        // The code has to be sent before it can be asked for; if sending fails, no prompt appears.
        auto sending = registryCall(title, offline, [ref] { return ApiClient::registryOtp(ref); });
        const std::optional<Js> sent = co_await sending;
        if (!self || !sent) co_return;
        o.keyboard = KeyboardKind::number;
        o.maxLength = 6;
        o.obscure = true;
        auto asking = dialogs::prompt(this, L::t(QStringLiteral("med.verifyOtp")),
                                      L::t(QStringLiteral("med.otpPrompt")), o);
        answer = co_await asking;
        method = QStringLiteral("otp");
    } else {
        o.placeholder = QStringLiteral("yyyy-MM-dd");
        o.maxLength = 10;
        auto asking = dialogs::prompt(this, L::t(QStringLiteral("med.verifyDob")),
                                      L::t(QStringLiteral("med.dobPrompt")), o);
        answer = co_await asking;
        method = QStringLiteral("dob");
    }
    if (!self || !answer || answer->trimmed().isEmpty()) co_return;
    const QString value = answer->trimmed();
    auto revealing = registryCall(
        title, offline, [ref, method, value] { return ApiClient::registryReveal(ref, method, value); });
    const std::optional<Js> revealed = co_await revealing;
    if (!self || !revealed) co_return;
    const OJson record = (*revealed)[QStringLiteral("patient")];
    // An accepted reply can still come without a patient object, so the refusal text is shown here
    // and nothing is filled in.
    if (!record.is_object()) {
        auto telling =
            dialogs::alert(this, L::t(QStringLiteral("error")),
                           request_outcome::refusalText(*revealed, QStringLiteral("svc.unexpected")));
        co_await telling;
        co_return;
    }
    auto taking = useRegistryRecord(title, record);
    co_await taking;
}

// The card number and PIN take the place of the search and the identity check, so the reply can
// bring the record straight away.
QCoro::Task<> PatientPage::cardLookup() {
    QPointer<PatientPage> self(this);
    const QString title = L::t(QStringLiteral("med.regByCard"));
    const QString offline = QStringLiteral("med.regOffline");
    if (auto reason = registryBlock(true, offline)) {
        auto telling = dialogs::alert(this, title, *reason);
        co_await telling;
        co_return;
    }
    dialogs::PromptOptions card;
    card.placeholder = QStringLiteral("TM-XXXXX-XXXXX");
    card.maxLength = 16;
    auto askingCard = dialogs::prompt(this, title, L::t(QStringLiteral("med.cardNoPrompt")), card);
    const std::optional<QString> cardNo = co_await askingCard;
    if (!self || !cardNo || cardNo->trimmed().isEmpty()) co_return;
    dialogs::PromptOptions pin;
    pin.keyboard = KeyboardKind::number;
    pin.maxLength = 6;
    pin.obscure = true;
    auto askingPin = dialogs::prompt(this, title, L::t(QStringLiteral("med.cardPinPrompt")), pin);
    const std::optional<QString> pinText = co_await askingPin;
    if (!self || !pinText || pinText->trimmed().isEmpty()) co_return;
    const QString number = cardNo->trimmed();
    const QString code = pinText->trimmed();
    auto asking =
        registryCall(title, offline, [number, code] { return ApiClient::registryCard(number, code); });
    const std::optional<Js> reply = co_await asking;
    if (!self || !reply) co_return;
    const QString localId = reply->s(QStringLiteral("localId"));
    if (!localId.isEmpty()) {
        // The card belongs to the file already on show; openLocal would close this page just to
        // open the same file again.
        if (stored() && localId == patient_.Id) {
            auto telling = dialogs::alert(this, title, L::t(QStringLiteral("med.regLinked")));
            co_await telling;
            co_return;
        }
        auto opening = openLocal(title, localId);
        co_await opening;
        co_return;
    }
    const OJson record = (*reply)[QStringLiteral("patient")];
    if (!record.is_object()) co_return;
    auto taking = useRegistryRecord(title, record);
    co_await taking;
}

// The registry permission is not asked for here, only a session that is online and not local-only.
// The number and PIN from the reply go straight to the print page and are not stored on this page.
QCoro::Task<> PatientPage::issueCard() {
    QPointer<PatientPage> self(this);
    const QString title = L::t(QStringLiteral("med.cardIssue"));
    const QString offline = QStringLiteral("med.needNet");
    if (auto reason = registryBlock(false, offline)) {
        auto telling = dialogs::alert(this, title, *reason);
        co_await telling;
        co_return;
    }
    auto asking = dialogs::confirm(this, title, L::t(QStringLiteral("med.cardIssueAsk")));
    const bool yes = co_await asking;
    if (!self || !yes) co_return;
    // Copied so that the request holds its own id and doesn't reach into the page while it runs.
    const QString id = patient_.Id;
    auto issuing = registryCall(title, offline, [id] { return ApiClient::cardIssue(id); });
    const std::optional<Js> reply = co_await issuing;
    if (!self || !reply) co_return;
    auto showing = dialogs::push(
        this, PrintPage::card(patient_, reply->s(QStringLiteral("cardNo")), reply->s(QStringLiteral("pin"))));
    co_await showing;
}

// A stored page keeps its own data and is merged and saved, while an unsaved one is replaced by
// the record. Errors that linkStored throws again are turned into an alert here.
QCoro::Task<> PatientPage::useRegistryRecord(QString title, OJson record) {
    QPointer<PatientPage> self(this);
    if (stored()) {
        std::exception_ptr failure;
        try {
            auto linking = linkStored(title, record);
            co_await linking;
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure && self) {
            auto telling = dialogs::alert(this, L::t(QStringLiteral("error")), Crash::describe(failure));
            co_await telling;
        }
        co_return;
    }
    takeFromRegistry(record);
    auto telling = dialogs::alert(this, title, L::t(QStringLiteral("med.regFilled")));
    co_await telling;
}

// Replaces the whole patient, including anything typed so far, and writes nothing to the store;
// the user still has to save.
void PatientPage::takeFromRegistry(const OJson& record) {
    MedPatient p = MedStore::patientFromServer(record);
    p.RegistryState = 1;
    patient_ = p;
    fill(patient_);
    rebuild();
}

// Takes just the birth date and the documents from the record, saves, syncs, then reads the file
// back to learn how the link turned out. The other fields stay as they are in the form.
QCoro::Task<> PatientPage::linkStored(QString title, OJson record) {
    QPointer<PatientPage> self(this);
    const MedPatient found = MedStore::patientFromServer(record);
    if (found.BirthDate) {
        hasBirth_ = true;
        birth_ = found.BirthDate->date();
    }
    // One shared document is enough to leave the rows alone. Country, type and number must all
    // agree, with the row's number normalized first.
    bool known = false;
    for (const MedPatientIdent& d : found.Idents)
        for (const PatientIdRow& r : ids_)
            if (patient_lists::countryAt(r.countryIx) == d.Country &&
                patient_lists::typeAt(r.typeIx) == d.IdType && MedIdRules::normalize(r.number) == d.Number)
                known = true;
    // Blank rows are dropped and the record's documents go after the filled ones: rows blank and A
    // with a record holding B become A, B.
    if (!known) {
        QList<PatientIdRow> kept;
        for (const PatientIdRow& r : ids_)
            if (!r.number.trimmed().isEmpty()) kept << r;
        for (const MedPatientIdent& d : found.Idents) {
            // A row holds positions in the pickers' lists, so a document whose country or type is
            // not listed there can't be shown and is skipped.
            if (!patient_lists::countries().contains(d.Country) ||
                !patient_lists::idTypes().contains(d.IdType))
                continue;
            PatientIdRow row = newIdRow(d.Country);
            row.typeIx = patient_lists::typeIx(d.IdType);
            row.number = d.Number;
            kept << row;
        }
        ids_ = kept;
    }
    // While this is set, onNewerCopy and takeStoredCopy stand back, so the save and sync below
    // don't reload the form midway. Each way out that still has a page must clear it.
    linking_ = true;
    rebuild();
    std::exception_ptr failure;
    std::optional<MedPatient> again;
    bool written = false;
    try {
        auto storing = store();
        written = co_await storing;
        // The sync runs only after a successful write, and the read comes after the sync so that
        // it sees what the sync changed in the file.
        if (written && self) {
            auto syncing = SyncService::trySync();
            co_await syncing;
            if (self) {
                auto reading = MedStore::get(patient_.Id);
                again = co_await reading;
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    // The flag is cleared before the error is thrown again; otherwise the page would stay in its
    // linking state and ignore newer copies.
    if (failure || !written) {
        linking_ = false;
        rebuild();
        if (failure) std::rethrow_exception(failure);
        co_return;
    }
    if (again) patient_ = *again;
    // Stays "later" unless the file read back is no longer dirty and has state 1 or 2. A file that
    // is still dirty gives "later" even with state 1, as does one that could not be read.
    QString outcome = QStringLiteral("med.regLinkLater");
    if (again && !again->Dirty && again->RegistryState == 1) outcome = QStringLiteral("med.regLinkDone");
    if (again && !again->Dirty && again->RegistryState == 2) outcome = QStringLiteral("med.regLinkStill");
    linking_ = false;
    rebuild();
    auto telling = dialogs::alert(this, title, L::t(outcome));
    co_await telling;
}

// Swaps this page for the one showing the local file. If the store has no such file, a message
// says so and this page stays open.
QCoro::Task<> PatientPage::openLocal(QString title, QString localId) {
    QPointer<PatientPage> self(this);
    auto reading = MedStore::get(localId);
    const std::optional<MedPatient> found = co_await reading;
    if (!self) co_return;
    if (!found) {
        auto telling = dialogs::alert(this, title, L::t(QStringLiteral("med.regOtherDoctor")));
        co_await telling;
        co_return;
    }
    // The file number is named only when another stored file is on show and the number is above 0.
    const QString message = stored() && found->FileNo > 0
                                ? L::f(QStringLiteral("med.regOtherFile"), {found->FileNo})
                                : L::t(QStringLiteral("med.regAlreadyHere"));
    auto telling = dialogs::alert(this, title, message);
    co_await telling;
    if (!self) co_return;
    auto* nav = qobject_cast<Nav*>(parentWidget());
    // The user may have moved on while the alert was up; popping then would take away whichever
    // page is on top instead of this one.
    if (!nav || nav->top() != this) co_return;
    nav->pop();
    // The pop can destroy this page, so the push runs in a coroutine of its own that uses nothing
    // from it. The lambda captures nothing and takes its values as parameters, because those are
    // copied into the coroutine's frame while captures would die with the temporary lambda.
    Uncaught::spawn([](QPointer<Nav> on, QString id) -> QCoro::Task<> {
        if (!on) co_return;
        auto showing = on->push(new PatientPage(id));
        co_await showing;
    }(nav, localId));
}
