/*
 * Answers three requests of the test server from one State that the handlers and the ClinicStats
 * object share. "Med/Stats" fills the request's period start into the stored reply and attaches
 * the delay set for it. The two device requests keep no list of their own: they take the
 * essentials from ClinicReference, edit the devices and put the result back. The constructor
 * registers the handlers; setReply and setDelayFor change what later requests get.
 */
#include "support/clinic_stats.h"

#include <QHash>
#include <mutex>

#include "support/clinic_json.h"

namespace testing_support {

using namespace clinic_json;
using OJson = nlohmann::ordered_json;

// Each handler holds a shared_ptr to this, so it stays valid after the ClinicStats object is gone.
// The reference is a plain pointer and has to outlive the last device request.
struct ClinicStats::State {
    mutable std::mutex lock;
    OJson reply = OJson::parse(R"({"ok": true,
        "html": "<html><body><h1>Statistics from {from}</h1><p>Visits: 12</p></body></html>",
        "csv": "Visits,Patients\r\n12,9\r\n",
        "data": {"title": "Al-Noor Clinic", "practice": {"visits": 12, "patients": 9, "newPatients": 3,
            "codedVisits": 9, "appts": 20, "apptDone": 14, "apptNoShow": 4, "apptCancelled": 2, "avgWaitMin": 17.6,
            "followUpsKept": 3, "followUpsDue": 4,
            "byMonth": [{"key": "2024-01", "value": 3}, {"key": "2024-02", "value": 4, "suppressed": true},
                        {"key": "2024-03", "value": 5}],
            "topDx": [{"key": "E11", "label": "Type 2 diabetes", "value": 6}, {"key": "I10", "label": "Hypertension", "value": 3}],
            "topRx": [{"key": "Metformin 500 mg", "value": 5}],
            "topServices": [{"key": "1", "label": "Consultation", "value": 12, "amount": 240000}]}}})");
    QHash<QString, std::chrono::milliseconds> delays;
    ClinicReference* reference = nullptr;

    void editDevices(const std::function<void(OJson&)>& edit) {
        // This is a copy: an edit takes effect only through setEssentials below.
        OJson e = reference->essentials();
        // A missing or null list becomes an empty one, so an edit can loop and append without
        // checking.
        if (!e["devices"].is_array()) e["devices"] = OJson::array();
        edit(e["devices"]);
        reference->setEssentials(std::move(e));
    }
};

namespace {

// Every "{from}" in the reply's texts, written as the request's "from".
OJson statsWithFrom(OJson reply, const std::string& from) {
    // Looks only at texts on the top level, such as "html" and "csv"; anything inside "data" stays
    // as it is.
    for (auto& [key, value] : reply.items()) {
        if (!value.is_string()) continue;
        std::string s = value.get<std::string>();
        for (std::size_t at = s.find("{from}"); at != std::string::npos; at = s.find("{from}", at))
            s.replace(at, 6, from);
        value = s;
    }
    return reply;
}

}  // namespace

ClinicStats::ClinicStats(ClinicServer& server, ClinicReference& reference)
    : state_(std::make_shared<State>()) {
    state_->reference = &reference;
    std::shared_ptr<State> s = state_;
    server.handle(QStringLiteral("Med/Stats"), [s](const ClinicRequest& r) {
        // A request without "from" counts as one with an empty text: the marker vanishes from the
        // reply.
        const QString from = r.field(QStringLiteral("from")).value_or(QString());
        std::lock_guard guard(s->lock);
        ClinicReply reply = ClinicReply::json(statsWithFrom(s->reply, str(from)));
        // The wait travels with the reply instead of being slept here, where it would hold the
        // lock.
        reply.delay = s->delays.value(from, std::chrono::milliseconds{0});
        return reply;
    });
    server.handle(QStringLiteral("Med/DeviceSave"), [s](const ClinicRequest& r) {
        const OJson body = r.json();
        // Request fields start with a capital, stored ones don't. Other fields of the request are
        // dropped.
        const OJson device{{"id", str(text(body, "Id"))},     {"name", str(text(body, "Name"))},
                           {"kind", str(text(body, "Kind"))}, {"model", str(text(body, "Model"))},
                           {"room", str(text(body, "Room"))}, {"deptId", str(text(body, "DeptId"))}};
        if (text(device, "id").isEmpty()) return ClinicReply::refuse(QStringLiteral("Id missing"));
        s->editDevices([&](OJson& list) {
            // A known id is replaced whole at its place in the list, a new one goes to the end:
            // saving id "7" twice leaves one device, with the second save's values.
            for (OJson& d : list)
                if (text(d, "id") == text(device, "id")) {
                    d = device;
                    return;
                }
            list.push_back(device);
        });
        return ClinicReply::ok();
    });
    server.handle(QStringLiteral("Med/DeviceDelete"), [s](const ClinicRequest& r) {
        const QString id = r.field(QStringLiteral("id")).value_or(QString());
        bool found = false;
        s->editDevices([&](OJson& list) {
            // Every entry with the id goes, should there be several. Without a match the list is
            // written back unchanged and the request is refused.
            OJson kept = OJson::array();
            for (const OJson& d : list) {
                if (text(d, "id") == id)
                    found = true;
                else
                    kept.push_back(d);
            }
            list = kept;
        });
        return found ? ClinicReply::ok() : ClinicReply::refuse(QStringLiteral("No such device"));
    });
}

ClinicStats::~ClinicStats() = default;

void ClinicStats::setReply(OJson reply) {
    std::lock_guard guard(state_->lock);
    state_->reply = std::move(reply);
}

void ClinicStats::setDelayFor(const QString& from, std::chrono::milliseconds delay) {
    std::lock_guard guard(state_->lock);
    state_->delays.insert(from, delay);
}

}  // namespace testing_support
