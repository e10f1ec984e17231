/*
 * Carries a registration from sending to sign-in: the record is kept as one JSON text in the
 * protected secrets, a local offline session can be built from it, and a status check moves it
 * forward. The check reads the record, asks the service, merges and saves the reply, then either
 * signs in and removes the record or refreshes the pending session. Flags and a change counter sit
 * in one unlocked process-wide object, so calls are expected from a single thread. They are not
 * stored and start afresh with each run.
 */
#include "session/onboard.h"

#include "core/async/settled.h"
#include "core/l10n/l10n.h"
#include "core/log/crash.h"
#include "core/rules/user_names.h"
#include "data/local/app_session.h"
#include "data/local/local_store.h"
#include "data/local/secrets.h"
#include "net/api_client.h"
#include "session/creds.h"
#include "session/sign_in.h"
#include "sync/failure_kind.h"
#include "sync/sync_service.h"

namespace {

const QString kOnboardSecret = QStringLiteral("nuv-onboard");

struct OnboardMemory {
    long long changes = 0;
    bool approvedNow = false;
    bool checking = false;
};

OnboardMemory& onboardMemory() {
    static OnboardMemory m;
    return m;
}

// The count goes up before the notification, so a listener that reads changeCount() already sees
// the new value.
void raiseOnboardChanged() {
    ++onboardMemory().changes;
    Onboard::changed()->notify();
}

// The check's answer for every way it can end but a normal reply.
QString describeCheckFailure(std::exception_ptr failure) {
    // Being unreachable is an ordinary outcome and gets a plain message; any other failure is
    // logged before it is described to the user.
    if (failureKindOf(failure) == FailureKind::Network) return L::t(QStringLiteral("svc.unreach"));
    Crash::log(failure, QStringLiteral("Onboard.Check"));
    return Crash::describe(failure);
}

}  // namespace

Notifier* Onboard::changed() {
    static Notifier n;
    return &n;
}

long long Onboard::changeCount() {
    return onboardMemory().changes;
}

bool Onboard::approvedNow() {
    return onboardMemory().approvedNow;
}

void Onboard::setApprovedNow(bool on) {
    onboardMemory().approvedNow = on;
}

bool Onboard::checking() {
    return onboardMemory().checking;
}

QCoro::Task<std::optional<OnboardState>> Onboard::get() {
    QCoro::Task<std::optional<QString>> reading = Secrets::get(kOnboardSecret);
    const std::optional<QString> text = co_await reading;
    if (!text || text->isEmpty()) co_return std::nullopt;
    // Malformed text makes the parser throw, which ends as no record. A failure of the secrets
    // read above lies outside this block and reaches the caller.
    try {
        const OJson record = OJson::parse(text->toStdString());
        if (!record.is_object()) co_return std::nullopt;
        co_return OnboardState::fromJs(Js(record));
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
}

QCoro::Task<> Onboard::save(OnboardState record) {
    QCoro::Task<> writing = Secrets::set(kOnboardSecret, QString::fromStdString(record.toJson().dump()));
    co_await writing;
}

QCoro::Task<> Onboard::clear() {
    QCoro::Task<> removing = Secrets::remove(kOnboardSecret);
    co_await removing;
}

// Only a text of exactly 8 characters after trimming gets the hyphen: " ab12cd34 " becomes
// "AB12-CD34". An already hyphenated code has 9 and is merely trimmed and upper-cased.
QString Onboard::formatCode(const QString& text) {
    const QString code = text.trimmed().toUpper();
    return code.size() == 8 ? code.left(4) + QLatin1Char('-') + code.right(4) : code;
}

// Builds the session's essentials from the record alone, without asking the service. Kind 2 yields
// no doctor and no right to treat; the other kinds yield one doctor, the registrant.
MedEssentials Onboard::_essentials(const OnboardState& record) {
    const bool clinic = record.kind == 2;
    MedEssentials med;
    med.ok = true;
    med.registryAllowed = false;
    med.clinic.name = record.clinicName;
    med.clinic.privacy = 0;
    med.clinic.country = record.country;
    med.clinic.state = 1;
    med.clinic.note = record.note;
    med.clinic.joinCode.clear();
    med.doctor.isDoctor = !clinic;
    med.doctor.hasLicenseImage = !clinic;
    // Only a rejection shows through. State 2 still maps to 1, so an approved account whose
    // sign-in failed keeps appearing as pending.
    med.doctor.status = record.state == 3 ? 3 : 1;
    med.doctor.specialty = record.specialty;
    med.doctor.licenseNo = record.licenseNo;
    med.doctor.syndicate = record.syndicate;
    med.doctor.note = record.note;
    med.doctor.fullName = clinic ? QString() : record.fullName;
    med.canTreat = !clinic;
    if (!clinic) med.doctors << MedDoctorItem(record.userName, record.fullName, record.specialty, {}, 1);
    return med;
}

// Clearing comes first so that nothing set below is lost. The scope is derived from slug and user
// name, and the local store is switched to that owner before the essentials are set. The record is
// taken by value, so it outlives the suspension.
QCoro::Task<> Onboard::startPendingSession(OnboardState record) {
    AppSession::clear();
    AppSession::setPendingReg(true);
    AppSession::setOffline(true);
    OJson user = OJson::object();
    user["name"] = record.fullName.toStdString();
    user["userName"] = record.userName.toStdString();
    user["storeName"] = record.clinicName.toStdString();
    // Kinds 1 and 2 register their own clinic and administer it; kind 3 joins an existing one and
    // does not.
    user["isAdmin"] = record.kind != 3;
    OJson snapshot = OJson::object();
    snapshot["ok"] = true;
    snapshot["user"] = user;
    AppSession::setSnapshot(Js(snapshot));
    const QString scope = UserNames::scope(record.slug, record.userName);
    AppSession::setScope(scope);
    QCoro::Task<> selecting = LocalStore::useOwner(scope);
    co_await selecting;
    AppSession::setMed(_essentials(record));
}

void Onboard::installHooks() {
    SyncService::setRegistrationCheck([]() -> QCoro::Task<std::optional<QString>> {
        QCoro::Task<std::optional<QString>> checking = check();
        co_return co_await checking;
    });
}

// Every path after the flag is set must reach the reset near the end. An early co_return inside
// the try block would leave the flag on, and later checks would all return nothing. The test and
// the set have no suspension between them, so two calls on one thread cannot both pass.
QCoro::Task<std::optional<QString>> Onboard::check() {
    OnboardMemory& m = onboardMemory();
    if (m.checking) co_return std::nullopt;
    m.checking = true;
    std::optional<QString> answer;
    std::exception_ptr failure;
    try {
        QCoro::Task<std::optional<OnboardState>> reading = get();
        std::optional<OnboardState> record = co_await reading;
        if (record) {
            QCoro::Task<Js> asking = ApiClient::regStatus(record->regId, record->token);
            const Js reply = co_await asking;
            // A refused request leaves the stored record untouched; the service's message is
            // passed on, or a general one when it is missing or empty.
            if (!reply.b(QStringLiteral("ok"))) {
                const std::optional<QString> message = reply.message();
                answer = message && !message->isEmpty() ? *message : L::t(QStringLiteral("svc.unexpected"));
            } else {
                const int state = static_cast<int>(reply.i(QStringLiteral("state")));
                const QString note = reply.s(QStringLiteral("note"));
                // Compared before the record is overwritten, otherwise no change could be
                // detected.
                const bool changedNow = state != record->state || note != record->note;
                record->state = state;
                record->note = note;
                // An empty name or join code in the reply means keeping the stored one.
                if (!reply.s(QStringLiteral("clinicName")).isEmpty())
                    record->clinicName = reply.s(QStringLiteral("clinicName"));
                if (!reply.s(QStringLiteral("joinCode")).isEmpty())
                    record->joinCode = reply.s(QStringLiteral("joinCode"));
                // Saved before the sign-in is tried: if that fails, the record stays with state 2
                // and a later check can try again.
                QCoro::Task<> saving = save(*record);
                co_await saving;
                if (state == 2) {
                    QCoro::Task<std::optional<SavedCred>> readingCred = Creds::get();
                    const std::optional<SavedCred> saved = co_await readingCred;
                    if (!saved) {
                        answer = L::t(QStringLiteral("reg.credsLost"));
                    } else {
                        QCoro::Task<SignInResult> signingIn = SignIn::online(*saved);
                        const SignInResult signedIn = co_await signingIn;
                        if (signedIn.outcome == SignInOutcome::ok) {
                            // The record is removed only after a successful sign-in, and before
                            // listeners are told, so they find approvedNow() true and no record
                            // left.
                            QCoro::Task<> clearing = clear();
                            co_await clearing;
                            m.approvedNow = true;
                            raiseOnboardChanged();
                            answer = L::t(QStringLiteral("reg.approvedMsg"));
                        } else {
                            // If the failed sign-in left no session at all, the pending one is
                            // opened again so the user still has somewhere to work.
                            if (!AppSession::hasSession()) {
                                QCoro::Task<> opening = startPendingSession(*record);
                                co_await opening;
                            }
                            answer = signedIn.message;
                        }
                    }
                } else {
                    // The essentials are replaced before the notification, so listeners read the
                    // new state. Outside a pending session the record is saved but the session
                    // stays as it is.
                    if (AppSession::pendingReg()) {
                        AppSession::setMed(_essentials(*record));
                        if (changedNow) raiseOnboardChanged();
                    }
                    answer = L::t(state == 3 ? QStringLiteral("reg.rejectedShort")
                                             : QStringLiteral("reg.stillPending"));
                }
            }
        }
    } catch (...) {
        // Kept for later because co_await and the flag reset belong outside the handler; the
        // answer is formed once the flag is off.
        failure = std::current_exception();
    }
    m.checking = false;
    if (failure) co_return describeCheckFailure(failure);
    co_return answer;
}
