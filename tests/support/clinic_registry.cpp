/*
 * Plays a patient registry in memory and answers its lookup, code, reveal and card paths on a
 * ClinicServer. A lookup that finds an entry adds a numbered reference; the code and reveal steps
 * accept only such a reference, so a client must go through the lookup first. Cards take a path of
 * their own: a number and PIN open either an added entry or a clinic file for which a card was
 * issued. All of this lives in one State under one mutex, shared by the handlers and the methods
 * tests call.
 */
#include "support/clinic_registry.h"

#include <mutex>

namespace testing_support {

using OJson = nlohmann::ordered_json;

// The handler methods take the lock for their whole run. byRef does not, so it must be called with
// the lock held.
struct ClinicRegistry::State {
    mutable std::mutex lock;
    QList<Entry> entries;
    QList<int> refs;   // lookup reference n - 1 -> entry index
    QList<int> coded;  // references a code was sent for
    int sent = 0;
    struct Issued {
        QString patientId, cardNo, pin;
    };
    QList<Issued> issued;  // one valid card per file
    int cardsMade = 0;

    // Turns "ref-2" into the entry found by the second successful lookup, and gives null for a
    // wrong prefix, a non-number or a number out of range. The pointer leads into the entries
    // list, which add() may move, so it is good only while the lock is held.
    const Entry* byRef(const QString& ref) const {
        bool ok = false;
        const int n = ref.mid(4).toInt(&ok);
        if (!ref.startsWith(QLatin1String("ref-")) || !ok || n < 1 || n > refs.size()) return nullptr;
        return &entries[refs[n - 1]];
    }

    ClinicReply lookup(const ClinicRequest& r) {
        std::lock_guard guard(lock);
        const QString country = r.field(QStringLiteral("country")).value_or(QString());
        const int type = r.field(QStringLiteral("idType")).value_or(QString()).toInt();
        const QString number = r.field(QStringLiteral("number")).value_or(QString());
        for (int i = 0; i < entries.size(); ++i) {
            const Entry& e = entries[i];
            // Country, type and number must all match exactly, letter case included, and the first
            // entry that fits wins.
            if (e.country != country || e.idType != type || e.number != number) continue;
            // Added before the reply is built, so the new size is this lookup's number, counted
            // from 1. Looking the same person up twice gives two separate references.
            refs << i;
            return ClinicReply::ok({{"found", true},
                                    {"localId", e.localId.toStdString()},
                                    {"phoneHint", e.phoneHint.toStdString()},
                                    {"birthYear", e.birthYear},
                                    {"masked", e.masked.toStdString()},
                                    {"ref", QStringLiteral("ref-%1").arg(refs.size()).toStdString()}});
        }
        // Not finding anyone is a normal answer with "ok" true and the same members left empty, so
        // callers can read them either way.
        return ClinicReply::ok({{"found", false},
                                {"localId", ""},
                                {"phoneHint", ""},
                                {"birthYear", 0},
                                {"masked", ""},
                                {"ref", ""}});
    }

    ClinicReply otp(const ClinicRequest& r) {
        std::lock_guard guard(lock);
        const QString ref = r.field(QStringLiteral("ref")).value_or(QString());
        if (!byRef(ref)) return ClinicReply::refuse(QStringLiteral("Unknown lookup"));
        // The code is tied to this reference: a second lookup of the same patient needs a code
        // sent for it too.
        coded << ref.mid(4).toInt();
        ++sent;
        return ClinicReply::ok();
    }

    ClinicReply reveal(const ClinicRequest& r) {
        std::lock_guard guard(lock);
        const QString ref = r.field(QStringLiteral("ref")).value_or(QString());
        const Entry* e = byRef(ref);
        if (!e) return ClinicReply::refuse(QStringLiteral("Unknown lookup"));
        const QString method = r.field(QStringLiteral("method")).value_or(QString());
        const QString value = r.field(QStringLiteral("value")).value_or(QString());
        // With "otp" the value counts only if a code was sent for this reference; with "dob" it is
        // compared as text with the entry's birth date. Other methods fail. A passed check uses
        // nothing up, so the same code works again.
        const bool passed = method == QLatin1String("otp")
                                ? coded.contains(ref.mid(4).toInt()) && value == e->code
                                : method == QLatin1String("dob") && value == e->birthDate;
        if (!passed) return ClinicReply::refuse(QStringLiteral("The check did not match"));
        return ClinicReply::ok({{"patient", e->patient}});
    }

    ClinicReply card(const ClinicRequest& r) {
        std::lock_guard guard(lock);
        const QString cardNo = r.field(QStringLiteral("cardNo")).value_or(QString());
        const QString pin = r.field(QStringLiteral("pin")).value_or(QString());
        for (const Entry& e : entries)
            if (!e.cardNo.isEmpty() && e.cardNo == cardNo && e.pin == pin)
                return ClinicReply::ok({{"localId", e.localId.toStdString()}, {"patient", e.patient}});
        // A printed card may carry the "TM-" prefix and its dashes.
        QString bare = cardNo;
        // The prefix must go before the dashes, because it ends in one itself: "TM-K004-817-919"
        // becomes "K004-817-919" and then "K004817919", the form in which issued numbers are kept.
        if (bare.startsWith(QLatin1String("TM-"))) bare = bare.mid(3);
        bare.remove(QLatin1Char('-'));
        // An issued card opens the clinic's own file, so the reply names the file and leaves the
        // patient's record empty.
        for (const Issued& i : issued)
            if (i.cardNo == bare && i.pin == pin)
                return ClinicReply::ok(
                    {{"localId", i.patientId.toStdString()}, {"patient", OJson::object()}});
        return ClinicReply::refuse(QStringLiteral("Card or PIN not recognised"));
    }

    ClinicReply issue(const ClinicRequest& r) {
        std::lock_guard guard(lock);
        const QString patientId = r.field(QStringLiteral("patientId")).value_or(QString());
        if (patientId.isEmpty()) return ClinicReply::refuse(QStringLiteral("No patient"));
        // Must come before the new card is added, or that card would be removed along with the
        // earlier one.
        issued.removeIf([&](const Issued& i) { return i.patientId == patientId; });
        ++cardsMade;
        // Both values follow from the running count, so a test run gives the same cards each time.
        // The first card is 4810000 + 7919, padded to "K004817919", with PIN 135790 + 1111 =
        // "136901". The remainder keeps the PIN at 999998 or below, so it stays within six digits.
        const Issued card{
            patientId, QStringLiteral("K%1").arg(4810000 + cardsMade * 7919, 9, 10, QLatin1Char('0')),
            QStringLiteral("%1").arg(135790 + cardsMade * 1111 % 864209, 6, 10, QLatin1Char('0'))};
        issued << card;
        return ClinicReply::ok({{"cardNo", card.cardNo.toStdString()}, {"pin", card.pin.toStdString()}});
    }
};

ClinicRegistry::ClinicRegistry(ClinicServer& server) : state_(std::make_shared<State>()) {
    // Each handler holds a share of the State, so the server can go on answering these paths after
    // the ClinicRegistry itself is gone.
    const std::shared_ptr<State> s = state_;
    server.handle(QStringLiteral("Med/RegistryLookup"), [s](const ClinicRequest& r) { return s->lookup(r); });
    server.handle(QStringLiteral("Med/RegistryOtp"), [s](const ClinicRequest& r) { return s->otp(r); });
    server.handle(QStringLiteral("Med/RegistryReveal"), [s](const ClinicRequest& r) { return s->reveal(r); });
    server.handle(QStringLiteral("Med/RegistryCard"), [s](const ClinicRequest& r) { return s->card(r); });
    server.handle(QStringLiteral("Med/CardIssue"), [s](const ClinicRequest& r) { return s->issue(r); });
}

ClinicRegistry::~ClinicRegistry() = default;

void ClinicRegistry::add(Entry entry) {
    std::lock_guard guard(state_->lock);
    state_->entries << std::move(entry);
}

int ClinicRegistry::codesSent() const {
    std::lock_guard guard(state_->lock);
    return state_->sent;
}

// Looks only at issued cards; the card number of an entry given to add() is not found here.
QString ClinicRegistry::cardOf(const QString& patientId) const {
    std::lock_guard guard(state_->lock);
    for (const State::Issued& i : state_->issued)
        if (i.patientId == patientId) return i.cardNo;
    return {};
}

QString ClinicRegistry::pinOf(const QString& patientId) const {
    std::lock_guard guard(state_->lock);
    for (const State::Issued& i : state_->issued)
        if (i.patientId == patientId) return i.pin;
    return {};
}

}  // namespace testing_support
