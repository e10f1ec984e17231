#include "support/clinic_records.h"

#include <QCryptographicHash>
#include <QMap>
#include <algorithm>
#include <array>
#include <map>
#include <mutex>
#include <stdexcept>

#include "support/clinic_json.h"

namespace testing_support {

using namespace clinic_json;
using OJson = nlohmann::ordered_json;

namespace {

constexpr int familyCount = 5;

// What the feed calls each family: its list, its cursor field and its new-cursor member.
struct FeedNames {
    const char* list;
    const char* since;
    const char* max;
};
constexpr std::array<FeedNames, familyCount> feedNames{{
    {"patients", "since", "maxStamp"},
    {"visits", "sinceVisits", "maxVisitStamp"},
    {"attachments", "sinceAttach", "maxAttachStamp"},
    {"appointments", "sinceAppt", "maxApptStamp"},
    {"results", "sinceResult", "maxResultStamp"},
}};

struct Stored {
    OJson row;      // as the feed gives it, "ServerStamp" included
    OJson payload;  // the last payload saved, to recognise a repeat
    OJson ack;      // the members of the reply to that payload
};

long long stampOf(const OJson& row) {
    return whole(row, "ServerStamp");
}

// The stored rows of one family of one clinic, by id and in stamp order, so that a page of the feed
// costs what it returns rather than a scan and sort of every row. Stamps are unique: each comes from
// the one rising server stamp.
class StampedRows {
  public:
    const Stored* find(const QString& id) const {
        const auto it = byId_.find(id);
        return it == byId_.end() ? nullptr : &it->second;
    }
    // Stores the row of `id`, replacing an earlier one; its "ServerStamp" places it in the feed.
    void store(const QString& id, Stored stored) {
        if (const auto earlier = byId_.find(id); earlier != byId_.end())
            byStamp_.erase(stampOf(earlier->second.row));
        byStamp_[stampOf(stored.row)] = id;
        byId_.insert_or_assign(id, std::move(stored));
    }
    // Changes the stored record of `id` and gives its row `stamp`; false when there is none.
    bool restamp(const QString& id, long long stamp, const std::function<void(Stored&)>& change) {
        const auto it = byId_.find(id);
        if (it == byId_.end()) return false;
        byStamp_.erase(stampOf(it->second.row));
        change(it->second);
        it->second.row["ServerStamp"] = stamp;
        byStamp_[stamp] = id;
        return true;
    }
    // The first `limit` rows stamped after `since`, in stamp order; `more` tells whether any is left.
    QList<const OJson*> after(long long since, qsizetype limit, bool& more) const {
        QList<const OJson*> out;
        auto it = byStamp_.upper_bound(since);
        for (; it != byStamp_.end() && out.size() < limit; ++it) out.append(&byId_.at(it->second).row);
        more = it != byStamp_.end();
        return out;
    }
    // The highest stamp of the family; 0 when it has no row.
    long long top() const { return byStamp_.empty() ? 0 : byStamp_.rbegin()->first; }
    // Every stored record with what recognises a repeat, in stamp order.
    OJson saved() const {
        OJson out = OJson::array();
        for (const auto& [stamp, id] : byStamp_) {
            const Stored& s = byId_.at(id);
            out.push_back({{"row", s.row}, {"payload", s.payload}, {"ack", s.ack}});
        }
        return out;
    }
    QList<OJson> all() const {
        QList<OJson> out;
        out.reserve(static_cast<qsizetype>(byStamp_.size()));
        for (const auto& [stamp, id] : byStamp_) out.append(byId_.at(id).row);
        return out;
    }

  private:
    std::map<QString, Stored> byId_;
    std::map<long long, QString> byStamp_;
};

struct Clinic {
    std::array<StampedRows, familyCount> families;
    QMap<QString, QByteArray> files;
    QMap<QString, long long> queues;   // day and department -> last queue number given
    QMap<QString, long long> doctors;  // user name -> uid
    long long nextFileNo = 1;
};

// When the record first reached the server.
OJson createdAt(const OJson& earlier) {
    return earlier.is_object() && earlier.contains("CreatedAt") ? earlier["CreatedAt"] : OJson(str(isoNow()));
}

OJson without(OJson object, std::initializer_list<const char*> keys) {
    for (const char* k : keys) object.erase(k);
    return object;
}

// The interface language the request's "tw-lang" cookie names: "ar", "en" or "fr" ("ar" otherwise,
// as the application's own default).
QString langOf(const ClinicRequest& request) {
    const QByteArray cookies = request.header("Cookie").value_or(QByteArray());
    for (const QByteArray& part : cookies.split(';')) {
        const QByteArray pair = part.trimmed();
        if (!pair.startsWith("tw-lang=")) continue;
        const QString lang = QString::fromLatin1(pair.mid(8)).toLower();
        if (lang == QLatin1String("en") || lang == QLatin1String("fr")) return lang;
    }
    return QStringLiteral("ar");
}

// The refusal of an edit made from a copy older than the stored record, in the request's language.
QString changedElsewhere(const ClinicRequest& request, Family family, const QString& patientName) {
    const QString lang = langOf(request);
    const bool visit = family == Family::Visits;
    const QString name = QStringLiteral("«") + patientName + QStringLiteral("»");
    // French sets its quotation marks apart with no-break spaces.
    const QString frName = QStringLiteral("«\u00A0") + patientName + QStringLiteral("\u00A0»");
    if (lang == QLatin1String("en"))
        return (visit ? QStringLiteral("Not saved: the visit of %1 was changed on another device")
                      : QStringLiteral("Not saved: the patient file of %1 was changed on another device"))
            .arg(name);
    if (lang == QLatin1String("fr"))
        return (visit
                    ? QStringLiteral("Non enregistré : la visite de %1 a été modifiée sur un autre appareil")
                    : QStringLiteral(
                          "Non enregistré : le dossier patient de %1 a été modifié sur un autre appareil"))
            .arg(frName);
    return (visit ? QStringLiteral("لم تُحفظ: زيارة %1 عُدّلت على جهاز آخر")
                  : QStringLiteral("لم يُحفظ: ملف المريض %1 عُدّل على جهاز آخر"))
        .arg(name);
}

}  // namespace

struct ClinicRecords::State {
    ClinicOf members;
    mutable std::mutex lock;
    QMap<QString, Clinic> clinics;  // by lower-cased clinic code
    long long stamp = 0;
    int pageSize = 200;
    QString epoch = QStringLiteral("E1");
    int syncSeconds = 30;

    QString clinicOf(const ClinicRequest& request) const { return members(request.user).toLower(); }
    Clinic& clinic(const QString& code) { return clinics[code.toLower()]; }
    const Clinic* find(const QString& code) const {
        const auto it = clinics.constFind(code.toLower());
        return it == clinics.cend() ? nullptr : &*it;
    }
    StampedRows& family(const QString& code, Family f) {
        return clinic(code).families[static_cast<size_t>(f)];
    }
    long long next() { return ++stamp; }

    // A save of a record: a repeat of the last payload of that id gets the same reply and changes
    // nothing; an edit made from an older copy than the stored one (`stale`, given the payload and
    // the stored row) is refused and changes nothing; any other payload is built into the stored row
    // by `build` (given the earlier row, null for a new record), stamped, and answered with `ackOf`
    // of the new row.
    ClinicReply save(
        const ClinicRequest& request, Family f,
        const std::function<OJson(const OJson& payload, const OJson& earlier)>& build,
        const std::function<OJson(const OJson& row)>& ackOf,
        const std::function<std::optional<QString>(const OJson& payload, const OJson& stored)>& stale) {
        const OJson payload = request.json();
        if (!payload.is_object()) return ClinicReply::refuse(QStringLiteral("Bad record"));
        const QString id = text(payload, "Id");
        if (id.isEmpty()) return ClinicReply::refuse(QStringLiteral("Missing Id"));
        std::lock_guard guard(lock);
        auto& records = family(clinicOf(request), f);
        const Stored* earlier = records.find(id);
        if (earlier && earlier->payload == payload) return ClinicReply::ok(earlier->ack);
        if (earlier && stale)
            if (const std::optional<QString> refusal = stale(payload, earlier->row))
                return ClinicReply::refuse(*refusal);
        OJson row = build(payload, earlier ? earlier->row : OJson());
        row["Id"] = str(id);
        row["ServerStamp"] = next();
        OJson ack = ackOf(row);
        ack["stamp"] = row["ServerStamp"];
        records.store(id, Stored{std::move(row), payload, ack});
        return ClinicReply::ok(ack);
    }

    OJson patientRow(const ClinicRequest& request, const OJson& payload, const OJson& earlier) {
        OJson row = without(payload, {"BaseStamp"});
        // A payload may leave the policies out; the server keeps the ones it has.
        if (!row.contains("Covers"))
            row["Covers"] =
                earlier.is_object() && earlier.contains("Covers") ? earlier["Covers"] : OJson::array();
        const long long kept = whole(earlier, "FileNo");
        row["FileNo"] = kept > 0 ? kept : clinic(clinicOf(request)).nextFileNo++;
        // Linked to the shared registry once an identity document is known.
        const auto idents = row.find("Idents");
        row["RegistryState"] = idents != row.end() && idents->is_array() && !idents->empty() ? 1 : 0;
        row["CreatedAt"] = createdAt(earlier);
        row["UpdatedAt"] = str(isoNow());
        return row;
    }

    OJson visitRow(const ClinicRequest& request, const OJson& payload, const OJson& earlier) {
        OJson row = without(payload, {"BaseVersion", "Reason"});
        // The server keeps the device uses as the JSON text its feed sends back, "DevicesJson".
        if (const auto devices = row.find("Devices"); devices != row.end()) {
            const std::string text =
                devices->is_array() && !devices->empty() ? devices->dump() : std::string();
            row.erase(devices);
            row["DevicesJson"] = text;
        }
        Clinic& c = clinic(clinicOf(request));
        const QString doctor = request.user.toLower();
        if (!c.doctors.contains(doctor)) c.doctors.insert(doctor, c.doctors.size() + 1);
        row["DoctorUid"] = c.doctors.value(doctor);
        row["DoctorUser"] = str(request.user);
        row["DoctorName"] = str(request.user);
        row["Version"] = (earlier.is_object() ? whole(earlier, "Version") : 0) + 1;
        row["CancelReason"] = whole(payload, "Status") == 2 ? str(text(payload, "Reason")) : "";
        row["CreatedAt"] = createdAt(earlier);
        row["UpdatedAt"] = str(isoNow());
        // A prescription gets the code a pharmacy checks it by.
        auto rx = row.find("Rx");
        if (rx != row.end() && rx->is_object()) {
            const auto lines = rx->find("Lines");
            if (lines != rx->end() && lines->is_array() && !lines->empty())
                (*rx)["VerifyCode"] = str(QString::number(100000 + (stamp + 1) * 7919 % 900000));
        }
        keepBill(row, earlier);
        return row;
    }

    OJson apptRow(const ClinicRequest& request, const OJson& payload, const OJson& earlier) {
        OJson row = payload;
        long long queueNo = earlier.is_object() ? whole(earlier, "QueueNo") : 0;
        const long long status = whole(payload, "Status");
        // Arrival (waiting, called in, done) takes the next number of the day's queue.
        if (queueNo == 0 && status >= 1 && status <= 3) {
            const QString day = text(payload, "StartAt").left(10);
            const QString key = day + u'|' + text(payload, "DeptId").toLower();
            queueNo = ++clinic(clinicOf(request)).queues[key];
            row["QueueDate"] = str(day + QStringLiteral("T00:00:00"));
        } else if (earlier.is_object()) {
            row["QueueDate"] = earlier.value("QueueDate", OJson());
        }
        row["QueueNo"] = queueNo;
        keepBill(row, earlier);
        return row;
    }

    OJson resultRow(const ClinicRequest& request, const OJson& payload, const OJson& earlier) {
        OJson row = payload;
        // The sheet travels as an object and is kept as the JSON text the result rows hold.
        if (const auto lab = row.find("Lab"); lab != row.end() && (lab->is_object() || lab->is_array()))
            *lab = lab->dump();
        const Stored* ticket = family(clinicOf(request), Family::Appts).find(text(payload, "ApptId"));
        row["PatientId"] = ticket ? ticket->row.value("PatientId", OJson("")) : OJson("");
        row["DeptId"] = ticket ? ticket->row.value("DeptId", OJson("")) : OJson("");
        row["CreatedBy"] = str(request.user);
        row["CreatedByName"] = str(request.user);
        row["CreatedAt"] = createdAt(earlier);
        return row;
    }

    OJson attachmentRow(const ClinicRequest& request, const OJson& payload, const OJson& earlier) {
        const QByteArray bytes = QByteArray::fromBase64(text(payload, "Data").toLatin1());
        clinic(clinicOf(request)).files.insert(text(payload, "Id"), bytes);
        OJson row = without(payload, {"Data"});
        row["SizeBytes"] = bytes.size();
        row["Sha256"] = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toStdString();
        row["Removed"] = earlier.is_object() ? earlier.value("Removed", OJson(0)) : OJson(0);
        row["CreatedBy"] = str(request.user);
        return row;
    }

    // A patient edit whose base stamp is not the stored stamp started from a copy that another device
    // has changed since.
    std::optional<QString> stalePatient(const ClinicRequest& request, const OJson& payload,
                                        const OJson& stored) {
        if (whole(payload, "BaseStamp") == stampOf(stored)) return std::nullopt;
        return changedElsewhere(request, Family::Patients, text(payload, "Name"));
    }

    // The same for a visit, by its version: the server's own bill and payment changes restamp a
    // visit without a new version, and do not make an edit stale.
    std::optional<QString> staleVisit(const ClinicRequest& request, const OJson& payload,
                                      const OJson& stored) {
        if (whole(payload, "BaseVersion") == whole(stored, "Version")) return std::nullopt;
        const QString patientId = text(payload, "PatientId");
        const Stored* patient = family(clinicOf(request), Family::Patients).find(patientId);
        const QString name = patient ? text(patient->row, "Name") : QString();
        return changedElsewhere(request, Family::Visits, name.isEmpty() ? patientId : name);
    }

    // The bill columns belong to the server's bill, not to the device's save.
    static void keepBill(OJson& row, const OJson& earlier) {
        for (const char* column : {"BillIid", "BillTotal", "Paid", "BillIns", "BillGross", "BillMoved",
                                   "BillComp", "BillApproval", "BillClaim"}) {
            row.erase(column);
            if (earlier.is_object() && earlier.contains(column)) row[column] = earlier[column];
        }
    }

    ClinicReply changes(const ClinicRequest& request) {
        std::lock_guard guard(lock);
        const QString sent = field(request, "epoch");
        const bool reset = !sent.isEmpty() && sent != epoch;
        OJson reply = OJson::object();
        reply["reset"] = reset;
        bool more = false;
        std::array<long long, familyCount> maxes{};
        for (size_t f = 0; f < familyCount; ++f) {
            const long long since = reset ? 0 : field(request, feedNames[f].since).toLongLong();
            bool left = false;
            QList<const OJson*> newer;
            long long top = 0;
            if (const Clinic* c = find(clinicOf(request))) {
                newer = c->families[f].after(since, pageSize, left);
                top = c->families[f].top();
            }
            OJson list = OJson::array();
            for (const OJson* row : newer) list.push_back(*row);
            more = more || left;
            // With nothing newer the cursor stays, unless the server holds less than the device was
            // given (restored or started afresh): then its own last stamp says so.
            maxes[f] = list.empty() ? std::min(since, top) : stampOf(list.back());
            reply[feedNames[f].list] = std::move(list);
        }
        for (size_t f = 0; f < familyCount; ++f) reply[feedNames[f].max] = maxes[f];
        reply["epoch"] = str(epoch);
        reply["syncSeconds"] = syncSeconds;
        reply["more"] = more;
        return ClinicReply::ok(reply);
    }

    ClinicReply attachGet(const ClinicRequest& request) {
        std::lock_guard guard(lock);
        const Clinic* c = find(clinicOf(request));
        const QString id = field(request, "id");
        if (!c || !c->files.contains(id)) return ClinicReply::refuse(QStringLiteral("Attachment not found"));
        OJson members = OJson::object();
        members["data"] = c->files.value(id).toBase64().toStdString();
        return ClinicReply::ok(members);
    }

    ClinicReply attachRemove(const ClinicRequest& request) {
        std::lock_guard guard(lock);
        auto& records = family(clinicOf(request), Family::Attachments);
        const QString id = field(request, "id");
        if (!records.find(id)) return ClinicReply::refuse(QStringLiteral("Attachment not found"));
        records.restamp(id, next(), [](Stored& s) { s.row["Removed"] = 1; });
        return ClinicReply::ok();
    }
};

ClinicRecords::ClinicRecords(ClinicServer& server, ClinicOf clinicOf) : state_(std::make_unique<State>()) {
    State* s = state_.get();
    s->members = std::move(clinicOf);
    using Staleness = std::optional<QString> (State::*)(const ClinicRequest&, const OJson&, const OJson&);
    const auto saving = [s](Family f, auto build, auto ackOf, Staleness stale = nullptr) {
        return [s, f, build, ackOf, stale](const ClinicRequest& request) {
            std::function<std::optional<QString>(const OJson&, const OJson&)> staleness;
            if (stale)
                staleness = [&](const OJson& payload, const OJson& stored) {
                    return (s->*stale)(request, payload, stored);
                };
            return s->save(
                request, f,
                [&](const OJson& payload, const OJson& earlier) { return build(request, payload, earlier); },
                ackOf, staleness);
        };
    };
    server.handle(
        QStringLiteral("Med/PatientSave"),
        saving(
            Family::Patients,
            [s](const ClinicRequest& r, const OJson& p, const OJson& e) { return s->patientRow(r, p, e); },
            [](const OJson& row) {
                OJson ack = OJson::object();
                ack["fileNo"] = row["FileNo"];
                ack["registryState"] = row["RegistryState"];
                return ack;
            },
            &State::stalePatient));
    server.handle(
        QStringLiteral("Med/VisitSave"),
        saving(
            Family::Visits,
            [s](const ClinicRequest& r, const OJson& p, const OJson& e) { return s->visitRow(r, p, e); },
            [](const OJson& row) {
                OJson ack = OJson::object();
                ack["version"] = row["Version"];
                const auto rx = row.find("Rx");
                ack["verifyCode"] =
                    rx != row.end() && rx->is_object() ? rx->value("VerifyCode", OJson()) : OJson();
                return ack;
            },
            &State::staleVisit));
    server.handle(QStringLiteral("Med/ApptSave"), saving(
                                                      Family::Appts,
                                                      [s](const ClinicRequest& r, const OJson& p,
                                                          const OJson& e) { return s->apptRow(r, p, e); },
                                                      [](const OJson& row) {
                                                          OJson ack = OJson::object();
                                                          ack["queueNo"] = row["QueueNo"];
                                                          return ack;
                                                      }));
    const auto stampOnly = [](const OJson&) { return OJson::object(); };
    server.handle(QStringLiteral("Med/ResultSave"), saving(
                                                        Family::Results,
                                                        [s](const ClinicRequest& r, const OJson& p,
                                                            const OJson& e) { return s->resultRow(r, p, e); },
                                                        stampOnly));
    server.handle(
        QStringLiteral("Med/AttachSave"),
        saving(
            Family::Attachments,
            [s](const ClinicRequest& r, const OJson& p, const OJson& e) { return s->attachmentRow(r, p, e); },
            stampOnly));
    server.handle(QStringLiteral("Med/Changes"), [s](const ClinicRequest& r) { return s->changes(r); });
    server.handle(QStringLiteral("Med/AttachGet"), [s](const ClinicRequest& r) { return s->attachGet(r); });
    server.handle(QStringLiteral("Med/AttachRemove"),
                  [s](const ClinicRequest& r) { return s->attachRemove(r); });
}

ClinicRecords::~ClinicRecords() = default;

void ClinicRecords::setPageSize(int rows) {
    std::lock_guard guard(state_->lock);
    state_->pageSize = std::max(1, rows);
}

void ClinicRecords::setEpoch(const QString& epoch) {
    std::lock_guard guard(state_->lock);
    state_->epoch = epoch;
}

void ClinicRecords::setSyncSeconds(int seconds) {
    std::lock_guard guard(state_->lock);
    state_->syncSeconds = seconds;
}

long long ClinicRecords::put(const QString& clinic, Family family, OJson row) {
    std::lock_guard guard(state_->lock);
    const QString id = text(row, "Id");
    row["ServerStamp"] = state_->next();
    const long long stamp = stampOf(row);
    state_->family(clinic, family).store(id, Stored{std::move(row), OJson(), OJson()});
    return stamp;
}

bool ClinicRecords::update(const QString& clinic, Family family, const QString& id,
                           const std::function<void(OJson&)>& change) {
    std::lock_guard guard(state_->lock);
    auto& records = state_->family(clinic, family);
    if (!records.find(id)) return false;
    // The last payload stays known: a device that sends it again did not get the reply to a save that
    // the server had taken before this change, and gets that reply again.
    return records.restamp(id, state_->next(), [&change](Stored& s) { change(s.row); });
}

QList<OJson> ClinicRecords::rows(const QString& clinic, Family family) const {
    std::lock_guard guard(state_->lock);
    const Clinic* c = state_->find(clinic);
    return c ? c->families[static_cast<size_t>(family)].all() : QList<OJson>();
}

std::optional<OJson> ClinicRecords::row(const QString& clinic, Family family, const QString& id) const {
    std::lock_guard guard(state_->lock);
    const Clinic* c = state_->find(clinic);
    if (!c) return std::nullopt;
    const Stored* stored = c->families[static_cast<size_t>(family)].find(id);
    if (!stored) return std::nullopt;
    return stored->row;
}

long long ClinicRecords::stamp() const {
    std::lock_guard guard(state_->lock);
    return state_->stamp;
}

QByteArray ClinicRecords::attachmentData(const QString& clinic, const QString& id) const {
    std::lock_guard guard(state_->lock);
    const Clinic* c = state_->find(clinic);
    return c ? c->files.value(id) : QByteArray();
}

namespace {

OJson countsOf(const QMap<QString, long long>& map) {
    OJson out = OJson::object();
    for (auto it = map.cbegin(); it != map.cend(); ++it) out[str(it.key())] = it.value();
    return out;
}

QMap<QString, long long> countsFrom(const OJson& object) {
    QMap<QString, long long> out;
    for (const auto& [key, value] : object.items())
        out.insert(QString::fromStdString(key), value.get<long long>());
    return out;
}

}  // namespace

OJson ClinicRecords::saved() const {
    std::lock_guard guard(state_->lock);
    OJson clinics = OJson::object();
    for (auto it = state_->clinics.cbegin(); it != state_->clinics.cend(); ++it) {
        const Clinic& c = it.value();
        OJson families = OJson::array();
        for (const StampedRows& rows : c.families) families.push_back(rows.saved());
        OJson files = OJson::object();
        for (auto f = c.files.cbegin(); f != c.files.cend(); ++f)
            files[str(f.key())] = f.value().toBase64().toStdString();
        clinics[str(it.key())] = {{"families", families},
                                  {"files", files},
                                  {"queues", countsOf(c.queues)},
                                  {"doctors", countsOf(c.doctors)},
                                  {"nextFileNo", c.nextFileNo}};
    }
    return {{"stamp", state_->stamp}, {"epoch", str(state_->epoch)}, {"clinics", clinics}};
}

void ClinicRecords::restore(const OJson& kept) {
    QMap<QString, Clinic> clinics;
    try {
        for (const auto& [code, c] : kept.at("clinics").items()) {
            Clinic clinic;
            const OJson& families = c.at("families");
            for (size_t f = 0; f < familyCount; ++f)
                for (const OJson& s : families.at(f))
                    clinic.families[f].store(text(s.at("row"), "Id"),
                                             Stored{s.at("row"), s.at("payload"), s.at("ack")});
            for (const auto& [id, bytes] : c.at("files").items())
                clinic.files.insert(
                    QString::fromStdString(id),
                    QByteArray::fromBase64(QByteArray::fromStdString(bytes.get<std::string>())));
            clinic.queues = countsFrom(c.at("queues"));
            clinic.doctors = countsFrom(c.at("doctors"));
            clinic.nextFileNo = c.at("nextFileNo").get<long long>();
            clinics.insert(QString::fromStdString(code), std::move(clinic));
        }
    } catch (const nlohmann::json::exception& e) {
        throw std::runtime_error(std::string("the kept records cannot be read: ") + e.what());
    }
    std::lock_guard guard(state_->lock);
    state_->clinics = std::move(clinics);
    state_->stamp = whole(kept, "stamp");
    if (const QString epoch = text(kept, "epoch"); !epoch.isEmpty()) state_->epoch = epoch;
}

void ClinicRecords::setAttachmentData(const QString& clinic, const QString& id, const QByteArray& bytes) {
    std::lock_guard guard(state_->lock);
    state_->clinic(clinic).files.insert(id, bytes);
}

}  // namespace testing_support
