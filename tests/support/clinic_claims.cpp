/*
 * Groups insured bills into numbered claim batches per clinic and company, and follows each batch
 * from draft through sent to closed. Creating a batch stamps its number on the chosen bills in
 * ClinicBills. Insurer payments and rejections are then kept in the batch, and a rejection also
 * updates the patient's part of the bill. The sums are worked out at each request from the current
 * bills, so batches hold visit ids and no claimed amounts. Handlers first check the user's claims
 * right, then take this class's lock, and may take the bills' lock inside it; that order must not
 * be reversed.
 */
#include "support/clinic_claims.h"

#include <QMap>
#include <QUuid>
#include <mutex>

#include "support/clinic_json.h"

namespace testing_support {

using namespace clinic_json;
using OJson = nlohmann::ordered_json;

namespace {

// What the insurer refused on one bill. The reject handler fills just one of the two amounts,
// either moved to the patient or written off by the clinic, and leaves the other 0.
struct Rejection {
    double moved = 0;
    double writtenOff = 0;
    QString note;
};

struct Batch {
    QString id;
    // Counted per clinic, and the value that the bills carry as their claim. It starts at 1
    // because a bill uses 0 for being in no batch.
    long long no = 0;
    QString compId;
    int status = 0;  // 0 not sent, 1 sent, 2 closed
    // The two timestamps are empty while their step has not happened or has been taken back.
    QString from, to, sentAt, closedAt;
    QStringList visits;
    // One entry per visit, so rejecting the same bill again replaces the earlier rejection.
    QMap<QString, Rejection> rejections;  // by visit id
    QList<OJson> pays;
};

}  // namespace

struct ClinicClaims::State {
    State(ClinicBills& bills, const ClinicReference& reference, ClinicOf members)
        : bills(bills), reference(reference), members(std::move(members)) {}

    ClinicBills& bills;
    const ClinicReference& reference;
    ClinicOf members;
    // Guards clinics and the batches in it. It is not recursive, so the helpers find, linesOf and
    // claimOf leave locking to their callers.
    mutable std::mutex lock;
    struct Clinic {
        QList<Batch> batches;
        long long nextNo = 1;
    };
    QMap<QString, Clinic> clinics;

    QString clinicOf(const ClinicRequest& request) const { return members(request.user).toLower(); }

    // The pointer leads into the list itself, so changes through it are kept. It is valid until
    // batches are added or removed and must not be used after the lock is released.
    static Batch* find(Clinic& c, const QString& id) {
        for (Batch& b : c.batches)
            if (b.id == id) return &b;
        return nullptr;
    }

    // Fetches the bills as they are now, in batch order, so a visit billed again after the batch
    // was made shows its new amounts. A visit without a bill is skipped.
    QList<ClinicBills::Bill> linesOf(const QString& clinic, const Batch& b) const {
        QList<ClinicBills::Bill> out;
        for (const QString& v : b.visits)
            if (const auto bill = bills.bill(clinic, v)) out.append(*bill);
        return out;
    }

    // Builds the summary of a batch, which the handlers also use for decisions. With 1000 claimed,
    // 700 paid, 100 moved and 80 written off, "rejected" is 180 and "remaining" 120.
    OJson claimOf(const QString& clinic, const Batch& b) const {
        double claimed = 0, paid = 0, moved = 0, off = 0;
        for (const auto& bill : linesOf(clinic, b)) claimed += bill.ins;
        for (const OJson& p : b.pays) paid += number(p, "amount");
        for (const Rejection& r : b.rejections) {
            moved += r.moved;
            off += r.writtenOff;
        }
        OJson c = OJson::object();
        c["id"] = str(b.id);
        c["no"] = b.no;
        c["compId"] = str(b.compId);
        c["status"] = b.status;
        c["from"] = str(b.from);
        c["to"] = str(b.to);
        // Counts the visits put into the batch, while "claimed" adds up the bills found for them.
        c["bills"] = b.visits.size();
        c["claimed"] = cents(claimed);
        c["paid"] = cents(paid);
        c["rejected"] = cents(moved + off);
        c["moved"] = cents(moved);
        c["writtenOff"] = cents(off);
        c["remaining"] = cents(claimed - paid - moved - off);
        c["sentAt"] = str(b.sentAt);
        c["closedAt"] = str(b.closedAt);
        return c;
    }

    ClinicReply create(const ClinicRequest& request) {
        const QString clinic = clinicOf(request);
        const QString compId = field(request, "compId").toLower();
        if (!reference.company(compId, clinic).is_object())
            return ClinicReply::refuse(QStringLiteral("Unknown company"));
        std::lock_guard guard(lock);
        Clinic& c = clinics[clinic];
        Batch b;
        b.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        // Deleting a batch does not give its number back, so a later batch cannot be mistaken for
        // it.
        b.no = c.nextNo++;
        b.compId = compId;
        b.from = field(request, "from");
        b.to = field(request, "to");
        // Takes the company's bills that are in no batch, have an insurer's part and fall between
        // both dates, the end days included. Days are compared as text, which works because
        // yyyy-MM-dd sorts by date. If nothing fits, an empty batch is still created.
        for (const auto& bill : bills.bills(clinic))
            if (bill.compId == compId && bill.claim == 0 && bill.ins > 0 && bill.day >= b.from &&
                bill.day <= b.to) {
                b.visits.append(bill.visitId);
                // Marking the bill keeps it out of the next batch. The loop walks a copy of the
                // bills, so changing the stored ones here does not disturb it.
                bills.setClaim(clinic, bill.visitId, b.no);
            }
        c.batches.append(b);
        return ClinicReply::ok({{"id", str(b.id)}});
    }

    // Moves a batch between its states: 0 not sent, 1 sent, 2 closed. An unknown action and a
    // known one in the wrong state both reach the last branch, which refuses and changes nothing.
    ClinicReply act(const ClinicRequest& request) {
        const QString clinic = clinicOf(request);
        const QString act = field(request, "act");
        std::lock_guard guard(lock);
        Clinic& c = clinics[clinic];
        Batch* b = find(c, field(request, "id"));
        if (!b) return ClinicReply::refuse(QStringLiteral("Unknown batch"));
        // Payments can be removed again, but a rejection entry stays, even with an amount of 0.
        // Once a bill has been rejected, its batch can no longer be unsent.
        const bool touched = !b->pays.isEmpty() || !b->rejections.isEmpty();
        if (act == QLatin1String("send") && b->status == 0) {
            b->status = 1;
            b->sentAt = isoNow();
        } else if (act == QLatin1String("unsend") && b->status == 1 && !touched) {
            b->status = 0;
            b->sentAt.clear();
        } else if (act == QLatin1String("close") && b->status == 1 &&
                   claimOf(clinic, *b)["remaining"].get<double>() == 0) {
            // Reached just when the remaining sum is exactly 0. A batch with 50 still open stays
            // sent, and so does one overpaid by 50, whose remaining sum is -50.
            b->status = 2;
            b->closedAt = isoNow();
        } else if (act == QLatin1String("reopen") && b->status == 2) {
            b->status = 1;
            b->closedAt.clear();
        } else if (act == QLatin1String("delete") && b->status == 0) {
            // Sets the bills free for another batch. No payments or rejections are lost here: both
            // need a sent batch, and a batch that has any cannot return to not sent.
            for (const QString& v : b->visits) bills.setClaim(clinic, v, 0);
            // Copied first because removing the batch destroys the text that the comparison reads.
            // After the removal b no longer points to a valid batch.
            const QString gone = b->id;
            c.batches.removeIf([&gone](const Batch& e) { return e.id == gone; });
        } else {
            return ClinicReply::refuse(QStringLiteral("Not possible in this state"));
        }
        return ClinicReply::ok();
    }

    // Records a payment from the insurer on a sent batch. It does not compare the amount with what
    // is still open, so "remaining" can drop below 0.
    ClinicReply pay(const ClinicRequest& request) {
        const QString clinic = clinicOf(request);
        const QString payId = field(request, "payId");
        bool numeric = false;
        const double amount = field(request, "amount").toDouble(&numeric);
        std::lock_guard guard(lock);
        Batch* b = find(clinics[clinic], field(request, "id"));
        if (!b) return ClinicReply::refuse(QStringLiteral("Unknown batch"));
        // The same payment again (a reply that never arrived) is recorded once.
        for (const OJson& p : b->pays)
            if (text(p, "id") == payId) return ClinicReply::ok();
        // Checked after the search for a repeat, so a payment sent again still succeeds when the
        // batch has been closed in between.
        if (b->status != 1) return ClinicReply::refuse(QStringLiteral("The batch is not sent"));
        if (payId.isEmpty() || !numeric || amount <= 0)
            return ClinicReply::refuse(QStringLiteral("Bad payment"));
        // The date is the one the client gives, not the time of recording, and it decides in which
        // month the overview counts the payment.
        b->pays.append(OJson{{"id", str(payId)},
                             {"ref", str(field(request, "reference"))},
                             {"note", str(field(request, "note"))},
                             {"date", str(field(request, "date"))},
                             {"by", str(request.user)},
                             {"amount", amount}});
        return ClinicReply::ok();
    }

    // Takes a payment off a sent batch; a closed one has to be reopened first. An id that is not
    // found also answers ok, so sending the removal twice does no harm.
    ClinicReply payRemove(const ClinicRequest& request) {
        std::lock_guard guard(lock);
        Batch* b = find(clinics[clinicOf(request)], field(request, "id"));
        if (!b || b->status != 1) return ClinicReply::refuse(QStringLiteral("Unknown batch"));
        const QString payId = field(request, "payId");
        b->pays.removeIf([&](const OJson& p) { return text(p, "id") == payId; });
        return ClinicReply::ok();
    }

    // Records what the insurer refused for one bill of a sent batch, replacing an earlier
    // rejection of that bill.
    ClinicReply reject(const ClinicRequest& request) {
        const QString clinic = clinicOf(request);
        const QString visitId = field(request, "visitId");
        const double amount = cents(fieldNumber(request, "amount"));
        const bool toPatient = field(request, "toPatient") == QLatin1String("1");
        std::lock_guard guard(lock);
        Batch* b = find(clinics[clinic], field(request, "id"));
        if (!b || b->status != 1) return ClinicReply::refuse(QStringLiteral("The batch is not sent"));
        if (!b->visits.contains(visitId))
            return ClinicReply::refuse(QStringLiteral("The bill is not in the batch"));
        // Starts from zeros, so the amount stands in one place only. If 100 was moved to the
        // patient and the bill is then rejected with 60 as a write-off, moved becomes 0 and
        // writtenOff 60.
        Rejection r;
        (toPatient ? r.moved : r.writtenOff) = amount;
        r.note = field(request, "note");
        b->rejections.insert(visitId, r);
        // Called for write-offs as well: the 0 then removes an amount moved to the patient
        // earlier. Without it the patient would go on owing that sum.
        bills.setMoved(clinic, visitId, r.moved);
        return ClinicReply::ok();
    }

    // Gives one batch with its bills and payments, or the bills as CSV text when "csv" is "1".
    // Both forms are built in the same loop, so they list the same bills in the same order.
    ClinicReply claim(const ClinicRequest& request) {
        const QString clinic = clinicOf(request);
        std::lock_guard guard(lock);
        Batch* b = find(clinics[clinic], field(request, "id"));
        if (!b) return ClinicReply::refuse(QStringLiteral("Unknown batch"));
        const OJson head = claimOf(clinic, *b);
        OJson lines = OJson::array();
        QString csv = QStringLiteral("Visit,File,Date,Gross,Claimed\r\n");
        for (const auto& bill : linesOf(clinic, *b)) {
            // A bill without a rejection gets the default entry, with zero amounts and an empty
            // note.
            const Rejection r = b->rejections.value(bill.visitId);
            lines.push_back({{"visitId", str(bill.visitId)},
                             {"patient", ""},
                             {"fileNo", 0},
                             {"at", str(bill.day)},
                             {"memberNo", str(bill.memberNo)},
                             {"services", ""},
                             {"gross", bill.gross},
                             {"patientShare", bill.total()},
                             {"claimed", bill.ins},
                             {"apprNeed", false},
                             {"approval", str(bill.approvalNo)},
                             {"moved", r.moved},
                             {"writtenOff", r.writtenOff},
                             {"note", str(r.note)}});
            // The first arg call fills visit id and day together, the next two gross and insurer's
            // part. The File column stays empty, hence the two commas in a row.
            csv +=
                QStringLiteral("%1,,%2,%3,%4\r\n").arg(bill.visitId, bill.day).arg(bill.gross).arg(bill.ins);
        }
        // The CSV reply has "claim" at its top level, whereas the full reply below puts it inside
        // "data".
        if (field(request, "csv") == QLatin1String("1"))
            return ClinicReply::ok({{"claim", head}, {"csv", str(csv)}});
        OJson pays = OJson::array();
        for (const OJson& p : b->pays) pays.push_back(p);
        return ClinicReply::ok({{"data", {{"claim", head}, {"lines", lines}, {"pays", pays}}}});
    }

    // Adds up what the insurers owe the clinic, in total and per company. Owed is the insured part
    // not yet in a batch plus the remaining sum of sent batches: 300 unclaimed and 500 waiting
    // make 800.
    ClinicReply overview(const ClinicRequest& request) {
        const QString clinic = clinicOf(request);
        std::lock_guard guard(lock);
        const Clinic& c = clinics[clinic];
        QMap<QString, std::pair<double, double>> owed;  // company -> unclaimed, waiting
        double unclaimed = 0, waiting = 0, paidMonth = 0;
        int unclaimedBills = 0, waitingClaims = 0;
        for (const auto& bill : bills.bills(clinic)) {
            // Bills in a batch are left out here, as their money is counted through the batch.
            // Those in a batch not yet sent are therefore in neither sum until it is sent.
            if (bill.compId.isEmpty() || bill.claim != 0 || bill.ins <= 0) continue;
            owed[bill.compId].first += bill.ins;
            unclaimed += bill.ins;
            ++unclaimedBills;
        }
        OJson open = OJson::array();
        const QString month = QDate::currentDate().toString(QStringLiteral("yyyy-MM"));
        for (const Batch& b : c.batches) {
            const OJson head = claimOf(clinic, b);
            // Stands before the status check so that payments on closed batches count for the
            // month too.
            for (const OJson& p : b.pays)
                if (text(p, "date").startsWith(month)) paidMonth += number(p, "amount");
            if (b.status != 1) continue;
            open.push_back(head);
            // The remaining sum and not the claimed one, so payments and rejections have already
            // been taken off.
            owed[b.compId].second += number(head, "remaining");
            waiting += number(head, "remaining");
            ++waitingClaims;
        }
        OJson companies = OJson::array();
        for (auto it = owed.cbegin(); it != owed.cend(); ++it) {
            const OJson company = reference.company(it.key());
            QString oldest;
            // Finds the earliest sending time among the company's sent batches by comparing the
            // timestamps as text. It stays empty when the company has unclaimed bills but no sent
            // batch.
            for (const Batch& b : c.batches)
                if (b.compId == it.key() && b.status == 1 && (oldest.isEmpty() || b.sentAt < oldest))
                    oldest = b.sentAt;
            companies.push_back({{"id", str(it.key())},
                                 {"name", company.value("name", "")},
                                 {"nameEn", company.value("nameEn", "")},
                                 {"owed", cents(it->first + it->second)},
                                 {"unclaimed", cents(it->first)},
                                 {"waiting", cents(it->second)},
                                 {"oldestSent", str(oldest)}});
        }
        OJson data = {{"owed", cents(unclaimed + waiting)},
                      {"companies", companies},
                      {"open", open},
                      {"unclaimed", cents(unclaimed)},
                      {"unclaimedBills", unclaimedBills},
                      {"waiting", cents(waiting)},
                      {"waitingClaims", waitingClaims},
                      {"paidMonth", cents(paidMonth)}};
        return ClinicReply::ok({{"data", data}});
    }

    // The reader of this path takes "months" and "claims" inside "data", as the other claims paths.
    ClinicReply company(const ClinicRequest& request) {
        const QString clinic = clinicOf(request);
        const QString compId = field(request, "compId").toLower();
        std::lock_guard guard(lock);
        // Keyed by the yyyy-MM text, so the months come out oldest first.
        QMap<QString, OJson> months;
        for (const auto& bill : bills.bills(clinic)) {
            if (bill.compId != compId || bill.claim != 0 || bill.ins <= 0) continue;
            const QString key = bill.day.left(7);
            OJson& m = months[key];
            // Looking up a new month puts a null value into the map, and that marks the first bill
            // of the month. The entry then gets its range and zero counters, which the lines below
            // need before they can add to them.
            if (m.is_null()) {
                const QDate first = QDate::fromString(key + QStringLiteral("-01"), Qt::ISODate);
                // The last day is found by going one month on and one day back, which gives the
                // 29th for February in a leap year and carries December over the year's end.
                m = {{"month", str(key)},
                     {"from", str(first.toString(Qt::ISODate))},
                     {"to", str(first.addMonths(1).addDays(-1).toString(Qt::ISODate))},
                     {"bills", 0},
                     {"amount", 0.0},
                     {"noApproval", 0}};
            }
            m["bills"] = m["bills"].get<int>() + 1;
            m["amount"] = cents(m["amount"].get<double>() + bill.ins);
            // Counts the bills that would go into a claim without an approval number.
            if (bill.approvalNo.isEmpty()) m["noApproval"] = m["noApproval"].get<int>() + 1;
        }
        OJson monthList = OJson::array();
        for (const OJson& m : months) monthList.push_back(m);
        OJson claims = OJson::array();
        // Includes batches in all three states, so drafts and closed claims are listed beside the
        // sent ones.
        for (const Batch& b : clinics[clinic].batches)
            if (b.compId == compId) claims.push_back(claimOf(clinic, b));
        return ClinicReply::ok({{"data", {{"months", monthList}, {"claims", claims}}}});
    }
};

ClinicClaims::ClinicClaims(ClinicServer& server, ClinicBills& bills, const ClinicReference& reference,
                           std::function<QString(const QString& userName)> clinicOf)
    : state_(std::make_unique<State>(bills, reference, std::move(clinicOf))) {
    State* s = state_.get();
    using Answer = ClinicReply (State::*)(const ClinicRequest&);
    // Sending the paths through one table gives them the same rights check in the loop below, so a
    // new path added here cannot miss it.
    const std::pair<const char*, Answer> paths[] = {
        {"Med/Claims", &State::overview},
        {"Med/ClaimsCompany", &State::company},
        {"Med/Claim", &State::claim},
        {"Med/ClaimCreate", &State::create},
        {"Med/ClaimAct", &State::act},
        {"Med/ClaimPay", &State::pay},
        {"Med/ClaimPayRemove", &State::payRemove},
        {"Med/ClaimReject", &State::reject},
    };
    // Each handler copies the method pointer, since the table is gone when the constructor
    // returns. The state pointer stays in use, so no request may arrive after this object is
    // destroyed.
    for (const auto& [path, answer] : paths)
        server.handle(QString::fromLatin1(path), [s, answer](const ClinicRequest& r) {
            // Checked before anything is read or changed: a refused user changes nothing.
            if (!s->reference.mayClaim(r.user)) return ClinicReply::refuse(ClinicReference::noClaimsRight());
            return (s->*answer)(r);
        });
}

ClinicClaims::~ClinicClaims() = default;

// Gives the same summaries as the handlers, in the order the batches were created, but without a
// check of rights. An unknown clinic gives an empty list and is not created by asking.
QList<nlohmann::ordered_json> ClinicClaims::batches(const QString& clinic) const {
    std::lock_guard guard(state_->lock);
    QList<OJson> out;
    for (const Batch& b : state_->clinics.value(clinic.toLower()).batches)
        out.append(state_->claimOf(clinic.toLower(), b));
    return out;
}

// Returns a copy of the batch's payments in the order they were recorded. An unknown batch gives
// the same empty list as a batch without payments.
QList<nlohmann::ordered_json> ClinicClaims::payments(const QString& clinic, const QString& batchId) const {
    std::lock_guard guard(state_->lock);
    for (const Batch& b : state_->clinics.value(clinic.toLower()).batches)
        if (b.id == batchId) return b.pays;
    return {};
}

}  // namespace testing_support
