/*
 * Keeps one lab test catalogue per clinic in memory and answers the requests that list, save and
 * delete its tests. Each request handler and each accessor takes the one lock and then goes
 * through State::of, which creates a clinic's catalogue from the sample the first time that clinic
 * is touched. Saving, deleting and setTests also raise the catalogue's serial, from which the
 * stamp text is built, so a reader can tell a changed catalogue by its stamp. A refused request
 * leaves both the tests and the stamp as they were.
 */
#include "support/clinic_lab_tests.h"

#include <QMap>
#include <mutex>

#include "support/clinic_json.h"

namespace testing_support {

using namespace clinic_json;
using OJson = nlohmann::ordered_json;

namespace {

// The serial starts at 1 and goes up by one per change, so an untouched clinic has the stamp
// "lab-1" and its first change gives "lab-2".
struct LabCatalogue {
    OJson tests;
    long long serial = 1;
};

// The saved body names its members in PascalCase; the catalogue keeps them in camelCase.
OJson labCachedForm(const OJson& payload) {
    // Only the first letter of each top-level name is lowered: "NameEn" becomes "nameEn" and
    // "CritLow" becomes "critLow". Values are copied as they are, so names inside nested objects
    // keep their case.
    OJson out = OJson::object();
    for (const auto& [key, value] : payload.items()) {
        std::string k = key;
        if (!k.empty()) k[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(k[0])));
        out[k] = value;
    }
    return out;
}

// One past the highest position in use, not the count: the sample's 1 to 5 give 6, still 6 after
// "t2" is deleted, and an empty catalogue gives 1.
long long labNextSort(const OJson& tests) {
    long long last = 0;
    for (const OJson& t : tests) last = std::max(last, whole(t, "sort"));
    return last + 1;
}

}  // namespace

struct ClinicLabTests::State {
    mutable std::mutex lock;
    QMap<QString, LabCatalogue> clinics;  // by lower-cased clinic code

    // The clinic's catalogue, made from the sample on first use; under the lock.
    LabCatalogue& of(const QString& clinic) {
        // Lower-casing here lets callers pass the clinic code in any case and still reach the same
        // entry. The returned reference points into the map, so use it only while the lock is
        // held.
        const QString key = clinic.toLower();
        auto it = clinics.find(key);
        if (it == clinics.end()) it = clinics.insert(key, LabCatalogue{sampleTests(), 1});
        return *it;
    }
    static OJson reply(const LabCatalogue& c) {
        return {{"stamp", "lab-" + std::to_string(c.serial)}, {"tests", c.tests}};
    }
};

OJson ClinicLabTests::sampleTests() {
    return OJson::parse(R"([
        {"id": "t1", "name": "خضاب الدم", "nameEn": "Hemoglobin", "grp": "CBC", "unit": "g/dL", "kind": 0,
         "low": 13, "high": 17, "lowF": 12, "highF": 16, "critLow": 7, "critHigh": 20, "normal": "",
         "choices": [], "srv": [2], "sort": 1},
        {"id": "t2", "name": "الكريات البيض", "nameEn": "WBC", "grp": "CBC", "unit": "10^3/uL", "kind": 0,
         "low": 4, "high": 11, "lowF": null, "highF": null, "critLow": 2, "critHigh": 30, "normal": "",
         "choices": [], "srv": [2], "sort": 2},
        {"id": "t3", "name": "الكولسترول", "nameEn": "Cholesterol", "grp": "Lipids", "unit": "mg/dL", "kind": 0,
         "low": null, "high": 200, "lowF": null, "highF": null, "critLow": null, "critHigh": null,
         "normal": "", "choices": [], "srv": [], "sort": 3},
        {"id": "t4", "name": "زمرة الدم", "nameEn": "", "grp": "", "unit": "", "kind": 1, "low": null,
         "high": null, "lowF": null, "highF": null, "critLow": null, "critHigh": null, "normal": "",
         "choices": ["A+", "A-", "B+", "B-", "AB+", "AB-", "O+", "O-"], "srv": [], "sort": 4},
        {"id": "t5", "name": "Pregnancy test", "nameEn": "Pregnancy test", "grp": "", "unit": "", "kind": 1,
         "low": null, "high": null, "lowF": null, "highF": null, "critLow": null, "critHigh": null,
         "normal": "Negative", "choices": ["Negative", "Positive"], "srv": [2], "sort": 5}
    ])");
}

ClinicLabTests::ClinicLabTests(ClinicServer& server) : state_(std::make_shared<State>()) {
    // The handlers share ownership of the state, so it stays valid for them even after this object
    // is destroyed.
    std::shared_ptr<State> s = state_;
    server.handle(QStringLiteral("Med/LabTests"), [s](const ClinicRequest& r) {
        std::lock_guard guard(s->lock);
        return ClinicReply::ok(State::reply(s->of(r.clinic)));
    });
    server.handle(QStringLiteral("Med/LabTestSave"), [s](const ClinicRequest& r) {
        const OJson body = r.json();
        if (!body.is_object()) return ClinicReply::refuse(QStringLiteral("The test could not be read."));
        OJson test = labCachedForm(body);
        const QString id = text(test, "id");
        if (id.isEmpty()) return ClinicReply::refuse(QStringLiteral("The test has no id."));
        std::lock_guard guard(s->lock);
        LabCatalogue& c = s->of(r.clinic);
        bool replaced = false;
        for (OJson& t : c.tests)
            if (text(t, "id").compare(id, Qt::CaseInsensitive) == 0) {
                // The sort position is the server's: a saved test keeps its place.
                test["sort"] = t.value("sort", OJson(0));
                t = test;
                replaced = true;
            }
        // A new test goes to the end, and a sort value sent by the client is overwritten.
        if (!replaced) {
            test["sort"] = labNextSort(c.tests);
            c.tests.push_back(test);
        }
        ++c.serial;
        return ClinicReply::ok(State::reply(c));
    });
    server.handle(QStringLiteral("Med/LabTestDelete"), [s](const ClinicRequest& r) {
        const QString id = field(r, "id");
        std::lock_guard guard(s->lock);
        LabCatalogue& c = s->of(r.clinic);
        // The list is rebuilt without the matching id, and an unchanged size means nothing
        // matched. Starting from an array keeps "tests" an array even when the last test goes.
        OJson kept = OJson::array();
        for (const OJson& t : c.tests)
            if (text(t, "id").compare(id, Qt::CaseInsensitive) != 0) kept.push_back(t);
        if (kept.size() == c.tests.size()) return ClinicReply::refuse(QStringLiteral("No such test."));
        c.tests = std::move(kept);
        ++c.serial;
        return ClinicReply::ok(State::reply(c));
    });
}

ClinicLabTests::~ClinicLabTests() = default;

// Reading a clinic not seen before also creates its sample catalogue. The result is a copy, so
// later saves do not alter it.
OJson ClinicLabTests::tests(const QString& clinic) const {
    std::lock_guard guard(state_->lock);
    return state_->of(clinic).tests;
}

// Must give the same text as State::reply, so that a stamp read here equals the one a client
// received.
QString ClinicLabTests::stamp(const QString& clinic) const {
    std::lock_guard guard(state_->lock);
    return QStringLiteral("lab-%1").arg(state_->of(clinic).serial);
}

// The tests are stored as given, without renaming members or assigning sort positions. On an
// untouched clinic the sample is created first, so the stamp becomes "lab-2".
void ClinicLabTests::setTests(const QString& clinic, OJson tests) {
    std::lock_guard guard(state_->lock);
    LabCatalogue& c = state_->of(clinic);
    c.tests = std::move(tests);
    ++c.serial;
}

}  // namespace testing_support
