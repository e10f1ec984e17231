/*
 * Answers billing, payment and cash requests from memory, with a separate set of bills and
 * payments for each clinic. The user name of a request leads to a lower-case clinic id, the visit
 * or ticket row comes from the shared records, and the resulting bill or payment is kept here
 * under one mutex. Bill changes are then written back into that row through writeRow, while a
 * payment writes just the paid sum. The public methods give tests and the claims code the same
 * state under the same lock. That lock is not recursive: paidOf, billMembers and writeRow count on
 * the caller holding it.
 */
#include "support/clinic_bills.h"

#include <QMap>
#include <mutex>

#include "support/clinic_json.h"

namespace testing_support {

using namespace clinic_json;
using OJson = nlohmann::ordered_json;

namespace {

// Adds up quantity times price less discount over the row's charges. A charge without "Qty" counts
// as one piece, and a row without a charge array totals 0. For example, quantity 2 at 150 with a
// discount of 50 gives 250.
double chargesTotal(const OJson& row) {
    double sum = 0;
    const auto charges = row.find("Charges");
    if (charges == row.end() || !charges->is_array()) return 0;
    // The discount is taken once per charge line, not once per piece.
    for (const OJson& c : *charges) sum += number(c, "Qty", 1) * number(c, "Price") - number(c, "Discount");
    return cents(sum);
}

// Finds the patient's policy by id, ignoring case. The result is a null JSON value when the
// patient has no cover list or none of the covers matches, so callers must cope with null.
OJson coverOf(const OJson& patient, const QString& coverId) {
    const auto covers = patient.find("Covers");
    if (covers == patient.end() || !covers->is_array()) return OJson();
    for (const OJson& c : *covers)
        if (text(c, "Id").compare(coverId, Qt::CaseInsensitive) == 0) return c;
    return OJson();
}

}  // namespace

// What the insurer rejected comes back on top of the patient's part, while ins itself stays as
// billed. With gross 1000, ins 800 and moved 100 the patient owes 300.
double ClinicBills::Bill::total() const {
    return cents(gross - ins + moved);
}

struct ClinicBills::State {
    State(ClinicRecords& records, const ClinicReference& reference, ClinicOf members)
        : records(records), reference(reference), members(std::move(members)) {}

    // Not const, unlike the reference data, because billing and paying write columns back into the
    // rows.
    ClinicRecords& records;
    const ClinicReference& reference;
    ClinicOf members;
    // Guards clinics. It stays held while the records are called, so code run from there must not
    // come back into the public methods of ClinicBills, or it would deadlock.
    mutable std::mutex lock;
    struct Clinic {
        QMap<QString, Bill> bills;  // by visit or ticket id
        // Keyed by payment id to recognise a repeated payment. The map sorts by that id, which is
        // why the order of arrival needs the separate list below; both must grow together.
        QMap<QString, OJson> pays;  // by payment id
        QList<QString> payOrder;    // payment ids as they came
        // Counted per clinic. A bill with iid 0 has no number yet, so numbering must start above
        // 0.
        long long nextIid = 1;
    };
    QMap<QString, Clinic> clinics;

    // Lower case here and in the public methods, so that one clinic written in two ways does not
    // end up with two sets of bills.
    QString clinicOf(const ClinicRequest& request) const { return members(request.user).toLower(); }

    // Summed afresh from the payments at each call, so there is no stored total that could drift
    // from them. Needs the lock held.
    double paidOf(const Clinic& c, const QString& visitId) const {
        double sum = 0;
        for (const OJson& p : c.pays)
            if (text(p, "visitId") == visitId) sum += number(p, "amount");
        return cents(sum);
    }

    // The visit or the ticket of that id.
    std::optional<std::pair<Family, OJson>> billable(const QString& clinic, const QString& id) const {
        // Visits are tried before tickets, so a visit wins should both have the same id. This
        // reads just the records and not clinics, so it works with or without the lock.
        for (Family f : {Family::Visits, Family::Appts})
            if (auto row = records.row(clinic, f, id)) return std::make_pair(f, *row);
        return std::nullopt;
    }

    // The bill columns of the visit or ticket row, as a device reads them from the feed.
    void writeRow(const QString& clinic, const Bill& b) {
        // Worked out before the update starts, so the callback has nothing to look up while the
        // records are changing the row. The bill's family decides which table is written.
        const double paid = paidOf(clinics[clinic], b.visitId);
        records.update(clinic, b.family, b.visitId, [&](OJson& row) {
            row["BillIid"] = b.iid;
            row["BillTotal"] = b.total();
            row["Paid"] = paid;
            row["BillIns"] = b.ins;
            row["BillGross"] = b.gross;
            row["BillMoved"] = b.moved;
            row["BillComp"] = str(b.compId);
            row["BillApproval"] = str(b.approvalNo);
            row["BillClaim"] = b.claim;
        });
    }

    // The members shared by the billing reply and the bill document. Here "total" is the patient's
    // part, not the gross sum; billDoc replaces it afterwards.
    OJson billMembers(const Clinic& c, const Bill& b) const {
        OJson m = OJson::object();
        m["iid"] = b.iid;
        m["total"] = b.total();
        m["paid"] = paidOf(c, b.visitId);
        m["ins"] = b.ins;
        m["gross"] = b.gross;
        m["moved"] = b.moved;
        m["compId"] = str(b.compId);
        m["approvalNo"] = str(b.approvalNo);
        m["claim"] = b.claim;
        return m;
    }

    // Billing again keeps the invoice number and takes the charges, cover and approval as they are now.
    ClinicReply visitBill(const ClinicRequest& request) {
        const QString clinic = clinicOf(request);
        const QString visitId = field(request, "visitId");
        const auto found = billable(clinic, visitId);
        if (!found) return ClinicReply::refuse(QStringLiteral("Unknown visit"));
        const auto& [family, row] = *found;
        // Locked from here to the end, so that two requests for one visit cannot both see it as
        // unbilled and take two invoice numbers.
        std::lock_guard guard(lock);
        Clinic& c = clinics[clinic];
        // A working copy: the stored bill if there is one, else an empty one. Invoice number,
        // claim batch and moved amount carry over from it, and a refusal further down leaves the
        // stored bill untouched and uses up no number.
        Bill b = c.bills.value(visitId);
        b.visitId = visitId;
        b.family = family;
        b.patientId = text(row, "PatientId");
        // The first ten characters of the date or time text are its yyyy-MM-dd part, which the
        // claims code compares as plain text.
        b.day = text(row, family == Family::Visits ? "VisitDate" : "StartAt").left(10);
        b.gross = chargesTotal(row);
        // Cleared first, so that billing again without a cover turns an insured bill back into one
        // the patient pays in full.
        b.ins = 0;
        b.compId.clear();
        b.memberNo.clear();
        const QString coverId = field(request, "coverId");
        if (!coverId.isEmpty()) {
            const OJson patient = records.row(clinic, Family::Patients, b.patientId).value_or(OJson());
            const OJson cover = coverOf(patient, coverId);
            const OJson company = reference.company(text(cover, "CompId"));
            if (!company.is_object()) return ClinicReply::refuse(QStringLiteral("Unknown insurance policy"));
            // With shareKind 1 the patient pays a fixed sum, otherwise a percentage. A numeric
            // share on the policy itself goes before the company's percentage, but has no effect
            // on a fixed share.
            const bool fixed = whole(company, "shareKind") == 1;
            const double pct = cover.contains("SharePct") && cover["SharePct"].is_number()
                                   ? number(cover, "SharePct")
                                   : number(company, "sharePct");
            // The fixed share is capped at the gross sum, so the insurer's part cannot turn
            // negative: a share of 300 on a bill of 200 leaves 200 for the patient and 0 for the
            // insurer. At 20 percent of 1000 the patient pays 200 and the insurer 800.
            const double patientPart =
                fixed ? std::min(b.gross, number(company, "shareFixed")) : cents(b.gross * pct / 100);
            b.ins = cents(b.gross - patientPart);
            // Lower case because the claims code compares company ids exactly, against ids it has
            // lowered itself.
            b.compId = text(company, "id").toLower();
            b.memberNo = text(cover, "MemberNo");
        }
        // A request without this field keeps the approval number already stored; one that sends it
        // replaces the number.
        if (const auto approval = request.field(QStringLiteral("approvalNo"))) b.approvalNo = *approval;
        // Taken after the last possible refusal, so refused requests leave no gaps in the
        // numbering.
        if (b.iid == 0) b.iid = c.nextIid++;
        c.bills.insert(visitId, b);
        writeRow(clinic, b);
        return ClinicReply::ok(billMembers(c, b));
    }

    // Records one payment for a visit or ticket and answers with the sum paid so far. No bill is
    // needed for it, as the payment hangs on the visit id alone.
    ClinicReply visitPay(const ClinicRequest& request) {
        const QString clinic = clinicOf(request);
        const QString payId = field(request, "payId");
        const QString visitId = field(request, "visitId");
        bool numeric = false;
        const double amount = field(request, "amount").toDouble(&numeric);
        if (payId.isEmpty() || !numeric) return ClinicReply::refuse(QStringLiteral("Bad payment"));
        const auto found = billable(clinic, visitId);
        std::lock_guard guard(lock);
        Clinic& c = clinics[clinic];
        // The same payment again (a reply that never arrived) is not paid twice.
        if (c.pays.contains(payId)) {
            // Answers for the visit of the first payment, whatever visit the repeat names. It
            // comes before the check for an unknown visit, so a retry still succeeds when the row
            // is gone. If 200 was added to 300, first call and repeat both answer 500.
            const QString paidFor = text(c.pays.value(payId), "visitId");
            return ClinicReply::ok({{"paid", paidOf(c, paidFor)}});
        }
        if (!found) return ClinicReply::refuse(QStringLiteral("Unknown visit"));
        OJson pay = OJson::object();
        pay["payId"] = str(payId);
        pay["visitId"] = str(visitId);
        pay["amount"] = amount;
        pay["note"] = str(field(request, "note"));
        pay["at"] = str(isoNow());
        pay["by"] = str(request.user);
        c.pays.insert(payId, pay);
        c.payOrder.append(payId);
        // Summed after the insert, so the new payment is included.
        const double paid = paidOf(c, visitId);
        records.update(clinic, found->first, visitId, [paid](OJson& row) { row["Paid"] = paid; });
        return ClinicReply::ok({{"paid", paid}});
    }

    ClinicReply billDoc(const ClinicRequest& request) {
        const QString clinic = clinicOf(request);
        const QString visitId = field(request, "visitId");
        const auto found = billable(clinic, visitId);
        std::lock_guard guard(lock);
        const Clinic& c = clinics[clinic];
        if (!found || !c.bills.contains(visitId))
            return ClinicReply::refuse(QStringLiteral("Not billed yet"));
        // A copy of the stored bill, so the sums are those of the last billing. The lines below
        // come from the row as it is now, and charges changed since then reach the sums when the
        // visit is billed again.
        const Bill b = c.bills.value(visitId);
        const OJson company = reference.company(b.compId);
        OJson lines = OJson::array();
        if (const auto charges = found->second.find("Charges");
            charges != found->second.end() && charges->is_array())
            for (const OJson& ch : *charges)
                lines.push_back(
                    {{"text", ch.value("Text", "")},
                     {"qty", number(ch, "Qty", 1)},
                     {"unit", number(ch, "Price")},
                     {"net", cents(number(ch, "Qty", 1) * number(ch, "Price") - number(ch, "Discount"))}});
        OJson doc = billMembers(c, b);
        doc["invNo"] = b.iid;
        doc["qr"] = str(QStringLiteral("NUV|%1|%2").arg(b.iid).arg(b.total()));
        doc["company"] = company.is_object() ? company.value("name", "") : "";
        doc["memberNo"] = str(b.memberNo);
        doc["plan"] = "";
        doc["currency"] = "SYP";
        // Must follow billMembers, which set "total" to the patient's part. In the document
        // "total" is the gross sum and "patientPart" holds what the patient owes.
        doc["total"] = b.gross;
        doc["patientPart"] = b.total();
        doc["shareText"] =
            company.is_object() ? str(QString::number(number(company, "sharePct")) + u'%') : "";
        doc["lines"] = lines;
        return ClinicReply::ok(doc);
    }

    ClinicReply cashDays(const ClinicRequest& request) {
        // Text that is not a number reads as 0 and is raised to 1, so today is always in the
        // answer.
        const int days = std::max(1, field(request, "days").toInt());
        std::lock_guard guard(lock);
        const Clinic& c = clinics[clinicOf(request)];
        OJson list = OJson::array();
        const QDate today = QDate::currentDate();
        // Runs from the oldest day to today: 3 days give back values 2, 1 and 0. A day without
        // payments still gets an entry, with zeros.
        for (int back = days - 1; back >= 0; --back) {
            const QString day = today.addDays(-back).toString(Qt::ISODate);
            double total = 0;
            int count = 0;
            for (const OJson& p : c.pays)
                if (text(p, "at").startsWith(day)) {
                    total += number(p, "amount");
                    ++count;
                }
            list.push_back({{"day", str(day)}, {"total", cents(total)}, {"count", count}});
        }
        return ClinicReply::ok({{"days", list}});
    }

    // The day's receipts in the order they were taken, numbered by that order within the clinic, with
    // the patient of the paid visit or ticket; the users' lines in name order.
    ClinicReply cashbox(const ClinicRequest& request) {
        const QString clinic = clinicOf(request);
        const QString day = field(request, "day");
        std::lock_guard guard(lock);
        const Clinic& c = clinics[clinic];
        OJson items = OJson::array();
        QMap<QString, std::pair<double, int>> byUser;
        double total = 0;
        // Walks the clinic's whole payment list and not just the day's part, because the position
        // is the receipt number. With five payments before this day, its first receipt is number
        // 6.
        for (qsizetype n = 0; n < c.payOrder.size(); ++n) {
            const OJson& p = c.pays[c.payOrder[n]];
            if (!text(p, "at").startsWith(day)) continue;
            OJson patient;
            // If the visit or its patient is gone, the receipt stays in the list with an empty
            // name and file number, so the totals still agree with the payments.
            if (const auto paid = billable(clinic, text(p, "visitId")))
                patient =
                    records.row(clinic, Family::Patients, text(paid->second, "PatientId")).value_or(OJson());
            items.push_back({{"at", p["at"]},
                             {"patient", str(patient.is_object() ? text(patient, "Name") : QString())},
                             {"fileNo", str(patient.is_object() ? text(patient, "FileNo") : QString())},
                             {"receipt", n + 1},
                             {"name", p["by"]},
                             {"note", p["note"]},
                             {"amount", p["amount"]}});
            total += number(p, "amount");
            auto& u = byUser[text(p, "by")];
            u.first += number(p, "amount");
            ++u.second;
        }
        OJson users = OJson::array();
        for (auto it = byUser.cbegin(); it != byUser.cend(); ++it)
            users.push_back({{"name", str(it.key())}, {"count", it->second}, {"total", cents(it->first)}});
        return ClinicReply::ok(
            {{"day", str(day)}, {"all", true}, {"total", cents(total)}, {"users", users}, {"items", items}});
    }

    ClinicReply insBillEdit(const ClinicRequest& request) {
        const QString clinic = clinicOf(request);
        const QString visitId = field(request, "visitId");
        std::lock_guard guard(lock);
        Clinic& c = clinics[clinic];
        if (!c.bills.contains(visitId)) return ClinicReply::refuse(QStringLiteral("Not billed yet"));
        // Taken over as sent, so an empty value clears the approval number. Invoice number and
        // amounts stay as they are.
        c.bills[visitId].approvalNo = field(request, "approvalNo");
        writeRow(clinic, c.bills[visitId]);
        return ClinicReply::ok();
    }

    // Changes one stored bill under the lock and writes its row again, for the setters below. It
    // returns false without calling apply when there is no such bill. As apply runs with the lock
    // held, it must not call the public methods.
    template <class Change>
    bool change(const QString& clinic, const QString& visitId, Change apply) {
        std::lock_guard guard(lock);
        Clinic& c = clinics[clinic.toLower()];
        if (!c.bills.contains(visitId)) return false;
        apply(c.bills[visitId]);
        writeRow(clinic.toLower(), c.bills[visitId]);
        return true;
    }
};

ClinicBills::ClinicBills(ClinicServer& server, ClinicRecords& records, const ClinicReference& reference,
                         std::function<QString(const QString& userName)> clinicOf)
    : state_(std::make_unique<State>(records, reference, std::move(clinicOf))) {
    // The handlers keep this plain pointer to the state, so the server must not pass them a
    // request once this object is destroyed.
    State* s = state_.get();
    server.handle(QStringLiteral("Med/VisitBill"), [s](const ClinicRequest& r) { return s->visitBill(r); });
    server.handle(QStringLiteral("Med/VisitPay"), [s](const ClinicRequest& r) { return s->visitPay(r); });
    server.handle(QStringLiteral("Med/BillDoc"), [s](const ClinicRequest& r) { return s->billDoc(r); });
    server.handle(QStringLiteral("Med/CashDays"), [s](const ClinicRequest& r) { return s->cashDays(r); });
    server.handle(QStringLiteral("Med/Cashbox"), [s](const ClinicRequest& r) { return s->cashbox(r); });
    server.handle(QStringLiteral("Med/InsBillEdit"),
                  [s](const ClinicRequest& r) { return s->insBillEdit(r); });
}

// Defined here, where State is complete, as the unique_ptr needs that to delete it.
ClinicBills::~ClinicBills() = default;

// Returns copies in the order of visit ids, not of invoice numbers. The claims code relies on them
// being copies when it changes bills while walking the list.
QList<ClinicBills::Bill> ClinicBills::bills(const QString& clinic) const {
    std::lock_guard guard(state_->lock);
    return state_->clinics.value(clinic.toLower()).bills.values();
}

std::optional<ClinicBills::Bill> ClinicBills::bill(const QString& clinic, const QString& visitId) const {
    std::lock_guard guard(state_->lock);
    // Binding to a member of the temporary clinic copy keeps that copy alive until the method
    // returns.
    const auto& bills = state_->clinics.value(clinic.toLower()).bills;
    if (!bills.contains(visitId)) return std::nullopt;
    return bills.value(visitId);
}

// In the order of arrival, the same order that numbers the receipts in the cash box.
QList<nlohmann::ordered_json> ClinicBills::payments(const QString& clinic) const {
    std::lock_guard guard(state_->lock);
    const auto c = state_->clinics.value(clinic.toLower());
    QList<OJson> out;
    for (const QString& id : c.payOrder) out.append(c.pays.value(id));
    return out;
}

bool ClinicBills::setClaim(const QString& clinic, const QString& visitId, long long claim) {
    return state_->change(clinic, visitId, [claim](Bill& b) { b.claim = claim; });
}

// Replaces the earlier moved amount rather than adding to it, so 0 takes the rejected sum off the
// patient again.
bool ClinicBills::setMoved(const QString& clinic, const QString& visitId, double moved) {
    return state_->change(clinic, visitId, [moved](Bill& b) { b.moved = cents(moved); });
}

}  // namespace testing_support
