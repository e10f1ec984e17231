/*
 * Answers a clinic's settings, price list and insurance paths on a ClinicServer from one in-memory
 * essentials object. The constructor registers a handler for each path: some give a fixed reply,
 * others read or change the State, so a saved company, service, consent form or signature shows up
 * in later replies. Tests prepare and inspect the same State through the public methods while the
 * server's threads run the handlers, and one mutex keeps them apart. Several handlers hold plain
 * pointers into this object, so it must live as long as requests can still reach them.
 */
#include "support/clinic_reference.h"

#include <QMap>
#include <QSet>
#include <mutex>

#include "support/clinic_json.h"

namespace testing_support {

using namespace clinic_json;
using OJson = nlohmann::ordered_json;

namespace {

// Parsed anew for each "Med/Users" request. The user add, update and delete paths have fixed
// replies and leave this list as it is.
OJson sampleUsers() {
    return OJson::parse(R"([
        {"uid": 1, "userName": "sami", "displayName": "Dr. Sami Haddad", "isActive": true, "isMain": true,
         "isDoctor": true, "rightsCustom": false, "locked": false, "lastLogin": "2026-12-16T08:10:00",
         "depts": [], "role": 0, "deleted": false},
        {"uid": 2, "userName": "rana", "displayName": "Rana", "isActive": true, "isMain": false,
         "isDoctor": false, "rightsCustom": true, "locked": false, "lastLogin": "", "depts": ["lab"],
         "role": 1, "deleted": false}
    ])");
}

// The replies of the paths whose server side the tests do not follow: "ok" and the members the
// callers read, with believable values.
const std::vector<std::pair<const char*, const char*>>& cannedReplies() {
    // Each text holds only the members beside "ok", which ClinicReply::ok puts in, so "{}" is
    // answered as {"ok":true}. ClinicRegistry registers the registry paths too, and
    // ClinicServer::handle keeps the last handler given for a path, so a registry built after this
    // class takes them over.
    static const std::vector<std::pair<const char*, const char*>> replies{
        {"MedAccount/Ping", R"({"evicted": false})"},
        {"MedAccount/Status", R"({"state": 1, "note": "Under review", "clinicName": "Al-Noor Clinic",
                                  "joinCode": "NOOR-7"})"},
        {"MedAccount/Register", R"({"regId": 41, "token": "reg-token-41", "slug": "noor",
                                    "clinicName": "Al-Noor Clinic"})"},
        {"Med/DeptSave", "{}"},
        {"Med/DeptDelete", "{}"},
        {"Med/DeptSettings", "{}"},
        {"Med/DoctorApply", "{}"},
        {"Med/LetterheadSave", "{}"},
        {"Med/DeviceSave", "{}"},
        {"Med/DeviceDelete", "{}"},
        {"Med/PrintDesigns", R"({"kinds": [], "designs": []})"},
        {"Med/UserAdd", "{}"},
        {"Med/UserUpdate", "{}"},
        {"Med/UserDelete", "{}"},
        {"Med/UserRestore", "{}"},
        {"Med/DoctorDept", "{}"},
        {"Med/UserAccess", "{}"},
        {"Med/RegistryCard", R"({"localId": "", "patient": {}})"},
        {"Med/RegistryLookup", R"({"found": false, "localId": "", "phoneHint": "", "birthYear": 0,
                                   "masked": "", "ref": "", "patient": {}})"},
        {"Med/RegistryOtp", "{}"},
        {"Med/RegistryReveal", R"({"localId": "", "patient": {}})"},
        {"Med/Stats", R"({"html": "<table><tr><td>Visits</td><td>12</td></tr></table>",
                          "data": {"visits": 12, "patients": 9}, "csv": "Visits,12\r\n",
                          "title": "Statistics"})"},
    };
    return replies;
}

}  // namespace

// The mutex guards all the other members. It is not recursive, and the methods here take it
// themselves (companiesOf through the two it calls), so code that already holds it must not call
// them.
struct ClinicReference::State {
    mutable std::mutex lock;
    OJson essentials = sampleEssentials();
    // Companies and services share this counter, and store() raises it before use: the first new
    // item gets 101, clear of the sample's ids 1, 2 and "c1".
    long long nextId = 100;
    QMap<QString, QString> companyClinic;  // lower-cased id of a saved company -> its clinic
    QSet<QString> withoutClaims;           // lower-cased user names
    QMap<QString, OJson> profiles;         // lower-cased user name -> members of their own

    // The right is there unless it was withheld, so a name nobody registered passes as well.
    bool mayClaim(const QString& userName) const {
        std::lock_guard guard(lock);
        return !withoutClaims.contains(userName.toLower());
    }

    bool visible(const QString& companyId, const QString& clinic) const {
        std::lock_guard guard(lock);
        // An id without a recorded clinic counts as shared: "c1" of the sample is visible to every
        // clinic, while "c101" saved by one clinic is visible to that clinic alone. An id that
        // names no company at all passes too, so callers that need a real company must also look
        // it up.
        const auto owner = companyClinic.constFind(companyId.toLower());
        return owner == companyClinic.cend() || owner->compare(clinic, Qt::CaseInsensitive) == 0;
    }

    // The clinic's companies: the shared ones and its own, in stored order.
    OJson companiesOf(const QString& clinic) const {
        OJson out = OJson::array();
        // listOf hands over a copy and lets go of the lock before the loop starts, which leaves
        // visible() free to take it for each company.
        for (const OJson& c : listOf("insCompanies"))
            if (visible(text(c, "id"), clinic)) out.push_back(c);
        return out;
    }

    OJson listOf(const char* key) const {
        std::lock_guard guard(lock);
        const auto it = essentials.find(key);
        // A missing key or a value that is no array gives an empty array, so callers can loop over
        // the result without checks, even after setEssentials stored something sparse.
        return it != essentials.end() && it->is_array() ? *it : OJson::array();
    }

    // Stores one item of an essentials list by its "id", over the stored one's members, giving a new
    // item (id empty or 0) the next id. Returns the item's id.
    OJson store(const char* key, OJson item, bool numericId) {
        // Held from the search to the write, so two saves at once can neither draw the same new id
        // nor lose each other's change.
        std::lock_guard guard(lock);
        OJson& list = essentials[key];
        if (!list.is_array()) list = OJson::array();
        const QString id = text(item, "id");
        if (id.isEmpty() || id == QLatin1String("0")) {
            const long long fresh = ++nextId;
            // The flag picks the form of the new id: 101 as a number for services, "c101" as text
            // for companies.
            item["id"] = numericId ? OJson(fresh) : OJson(str(QStringLiteral("c%1").arg(fresh)));
            list.push_back(item);
            return item["id"];
        }
        for (OJson& e : list)
            if (text(e, "id").compare(id, Qt::CaseInsensitive) == 0) {
                // Only the members the item carries are overwritten; the rest stay. That lets a
                // save leave out a member, as "Med/ServiceSave" does with the department. The id
                // is among those overwritten, so the returned one has the spelling just sent.
                e.update(item);
                return e["id"];
            }
        // An id that is not empty or 0 but matches nothing is added under that same id, and the
        // counter does not move. Companies do not get here, since their handler refuses unknown
        // ids first.
        list.push_back(item);
        return item["id"];
    }
};

ClinicReference::ClinicReference(ClinicServer& server) : state_(std::make_unique<State>()) {
    State* s = state_.get();
    for (const auto& [path, members] : cannedReplies()) {
        // Parsed once here and copied into the handler, so a malformed text fails when the object
        // is built and not in the middle of a request.
        const OJson reply = OJson::parse(members);
        server.handle(QString::fromLatin1(path),
                      [reply](const ClinicRequest&) { return ClinicReply::ok(reply); });
    }
    // The stored essentials carry their own "ok", so they go out through json() and not ok(). A
    // test can therefore make this path answer "ok": false through setEssentials.
    server.handle(QStringLiteral("Med/Essentials"),
                  [this](const ClinicRequest& r) { return ClinicReply::json(essentialsFor(r.user)); });
    server.handle(QStringLiteral("Med/Users"), [](const ClinicRequest&) {
        return ClinicReply::ok({{"users", sampleUsers()}});
    });
    server.handle(QStringLiteral("Med/ConsentSave"), [s](const ClinicRequest& r) {
        // The clinic's whole list comes back, as the server keeps it: the form replaces the one of its
        // id (or joins the list), a removal drops it.
        OJson form = r.json();
        // A body that is not valid JSON arrives as null from ClinicRequest::json, so the object
        // check covers that case too.
        if (!form.is_object() || !form.contains("id")) return ClinicReply::refuse("no form");
        // The flag is an instruction and no part of the form, so it is read and then erased before
        // the form can be stored or sent back.
        const bool remove = form.value("remove", false);
        form.erase("remove");
        // One lock spans reading the old list and writing the new one, since a save in between
        // would otherwise be lost.
        std::lock_guard guard(s->lock);
        OJson kept = OJson::array();
        if (s->essentials.contains("consentForms") && s->essentials["consentForms"].is_array())
            for (const OJson& f : s->essentials["consentForms"])
                if (f.value("id", std::string()) != form["id"].get<std::string>()) kept.push_back(f);
        // The saved form goes to the end, whether new or replaced: with forms A and B stored,
        // saving A again gives B, A. Removing an id that is not in the list just returns the list
        // unchanged.
        if (!remove) kept.push_back(form);
        s->essentials["consentForms"] = kept;
        return ClinicReply::ok({{"forms", kept}});
    });
    server.handle(QStringLiteral("Med/SignatureSave"), [s](const ClinicRequest& r) {
        // Kept for the next essentials, as the server keeps it for the doctor.
        std::lock_guard guard(s->lock);
        s->essentials["signature"] = str(field(r, "png"));
        return ClinicReply::ok();
    });
    // The hours are only echoed, with the numbers as integers. They are not written to the
    // essentials, so a later "Med/Essentials" still shows the earlier ones. Text that is no number
    // becomes 0.
    server.handle(QStringLiteral("Med/HoursSave"), [](const ClinicRequest& r) {
        OJson hours = OJson::object();
        hours["days"] = str(field(r, "days"));
        hours["from"] = field(r, "from").toInt();
        hours["to"] = field(r, "to").toInt();
        hours["slot"] = field(r, "slot").toInt();
        return ClinicReply::ok({{"hours", hours}});
    });
    server.handle(QStringLiteral("Med/InsCompanies"), [s](const ClinicRequest& r) {
        if (!s->mayClaim(r.user)) return ClinicReply::refuse(noClaimsRight());
        // r.clinic comes from the session and not from the form, so a user gets the companies of
        // the clinic they logged in to.
        return ClinicReply::ok({{"companies", s->companiesOf(r.clinic)}});
    });
    server.handle(QStringLiteral("Med/InsCompanySave"), [s](const ClinicRequest& r) {
        if (!s->mayClaim(r.user)) return ClinicReply::refuse(noClaimsRight());
        const OJson company = r.json();
        // The claims right is checked before the body is looked at, so a user without it gets that
        // refusal even for a malformed company.
        if (!company.is_object()) return ClinicReply::refuse(QStringLiteral("Bad company"));
        const QString id = text(company, "id");
        const bool fresh = id.isEmpty() || id == QLatin1String("0");
        // An id is the server's to give: one it never gave this clinic names no company.
        if (!fresh && !s->visible(id, r.clinic))
            return ClinicReply::refuse(QStringLiteral("Unknown company"));
        // visible() lets through ids that were never recorded, so the list itself must be
        // searched. Both checks refuse with the same words: a caller is not told whether the id
        // belongs to another clinic or to none.
        if (!fresh) {
            bool known = false;
            for (const OJson& c : s->listOf("insCompanies"))
                known = known || text(c, "id").compare(id, Qt::CaseInsensitive) == 0;
            if (!known) return ClinicReply::refuse(QStringLiteral("Unknown company"));
        }
        const OJson stored = s->store("insCompanies", company, false);
        // Only a new company gets a clinic. Saving over the sample's "c1" changes it for every
        // clinic, because it stays without an owner.
        if (fresh) {
            // store() has released the lock by now, so it can be taken again here without blocking
            // on itself.
            std::lock_guard guard(s->lock);
            s->companyClinic.insert(QString::fromStdString(stored.get<std::string>()).toLower(),
                                    r.clinic.toLower());
        }
        return ClinicReply::ok({{"id", stored}});
    });
    server.handle(QStringLiteral("Med/Services"), [s](const ClinicRequest&) {
        return ClinicReply::ok({{"services", s->listOf("services")}});
    });
    server.handle(QStringLiteral("Med/ServiceSave"), [s](const ClinicRequest& r) {
        // A name of blanks alone is refused as well, though an accepted name is stored as it was
        // sent, untrimmed.
        if (field(r, "name").trimmed().isEmpty())
            return ClinicReply::refuse(QStringLiteral("Name is required"));
        OJson service = OJson::object();
        // A missing or non-numeric id turns into 0, which store() takes as a new service.
        service["id"] = field(r, "id").toLongLong();
        service["name"] = str(field(r, "name"));
        service["nameEn"] = str(field(r, "nameEn"));
        service["price"] = fieldNumber(r, "price");
        // Only the exact text "true" makes the service active; a missing field or "1" leaves it
        // inactive.
        service["active"] = field(r, "active") == QLatin1String("true");
        service["taxClass"] = field(r, "taxClass").toInt();
        // No department field leaves a stored service where it is; a new one serves every department.
        if (const auto dept = r.field(QStringLiteral("deptId")))
            service["deptId"] = str(*dept);
        else if (service["id"] == 0)
            service["deptId"] = "";
        return ClinicReply::ok({{"id", s->store("services", service, true)}});
    });
}

// Defined here because unique_ptr needs the complete State to delete it, and the header only
// declares that type.
ClinicReference::~ClinicReference() = default;

// The parts refer to each other by id: the doctor and the device name department "gen", service 2
// names "lab", and both ids stand in "depts". Keep them in step when changing one. The clinic's
// name and join code also match the fixed "MedAccount/Status" reply.
OJson ClinicReference::sampleEssentials() {
    return OJson::parse(R"({
        "ok": true,
        "clinic": {"name": "Al-Noor Clinic", "country": "SY", "note": "", "joinCode": "NOOR-7",
                   "privacy": 0, "state": 2},
        "doctor": {"isDoctor": true, "hasLicenseImage": true, "status": 2, "specialty": "Internal medicine",
                   "fullName": "Dr. Sami Haddad", "licenseNo": "L-1001", "syndicate": "Damascus", "note": ""},
        "registryAllowed": true, "canTreat": true, "smsEnabled": false, "billOnlineOnly": false,
        "access": "full", "admin": true, "role": "", "myDepts": [], "rights": -1,
        "insOn": true,
        "insCompanies": [
            {"id": "c1", "name": "Sham Insurance", "nameEn": "Sham Insurance", "phone": "011 222 3344",
             "note": "", "shareKind": 0, "sharePct": 20, "shareFixed": 0, "shareMax": null,
             "coverMax": null, "discPct": 0,
             "rules": [{"srv": 2, "price": null, "out": false, "appr": true}],
             "active": true, "sort": 1, "policies": 3}
        ],
        "billRule": {"std": 0, "inc": false},
        "isMain": true, "queuePerDept": false,
        "doctors": [
            {"userName": "sami", "fullName": "Dr. Sami Haddad", "specialty": "Internal medicine",
             "licenseNo": "L-1001", "status": 2, "deptId": "gen", "deptIds": ["gen"]}
        ],
        "services": [
            {"id": 1, "name": "Consultation", "nameEn": "Consultation", "price": 150, "active": true,
             "taxClass": 0, "deptId": ""},
            {"id": 2, "name": "Blood count", "nameEn": "Blood count", "price": 40, "active": true,
             "taxClass": 0, "deptId": "lab"}
        ],
        "letterhead": {"clinic": {"title": "Al-Noor Clinic", "lines": "Damascus, Mezzeh\n011 555 0101",
                                  "titleEn": "Al-Noor Clinic", "linesEn": "Damascus"},
                       "logo": "", "topMm": 0, "doctors": []},
        "materials": [
            {"id": "m1", "name": "Paracetamol", "form": "Tablet", "strength": "500 mg", "dose": "1",
             "frequency": "3 times a day", "duration": "5 days", "instructions": "After meals",
             "base": "", "compound": false, "parts": []}
        ],
        "devices": [{"id": "d1", "name": "ECG", "kind": "ecg", "model": "CardioMax", "room": "2",
                     "deptId": "gen"}],
        "depts": [{"id": "gen", "name": "General clinic", "place": "First floor", "kind": 0},
                  {"id": "lab", "name": "Laboratory", "place": "Ground floor", "kind": 1}],
        "pics": [],
        "labStamp": "lab-1",
        "serverBuild": 16,
        "hours": {"days": "0111111", "from": 540, "to": 1020, "slot": 20},
        "consentForms": [],
        "signature": ""
    })");
}

void ClinicReference::setEssentials(OJson essentials) {
    std::lock_guard guard(state_->lock);
    // Replaces the whole object, companies and services included. Company owners, user profiles,
    // withheld claims and the id counter stay as they were.
    state_->essentials = std::move(essentials);
}

OJson ClinicReference::essentials() const {
    std::lock_guard guard(state_->lock);
    return state_->essentials;
}

OJson ClinicReference::company(const QString& id) const {
    // The loop runs over a copy, so the company returned is a snapshot that later saves do not
    // change.
    for (const OJson& c : state_->listOf("insCompanies"))
        if (text(c, "id").compare(id, Qt::CaseInsensitive) == 0) return c;
    return OJson();
}

OJson ClinicReference::company(const QString& id, const QString& clinic) const {
    return state_->visible(id, clinic) ? company(id) : OJson();
}

OJson ClinicReference::essentialsFor(const QString& userName) const {
    std::lock_guard guard(state_->lock);
    OJson mine = state_->essentials;
    // A user without a profile gets an empty object, so the loop adds nothing and they see the
    // clinic's essentials as stored.
    const OJson own = state_->profiles.value(userName.toLower(), OJson::object());
    // Each member is replaced whole and not merged: a profile of {"doctor": {"status": 1}} leaves
    // that user a "doctor" with the status alone.
    for (const auto& [key, value] : own.items()) mine[key] = value;
    return mine;
}

void ClinicReference::setProfile(const QString& userName, OJson members) {
    std::lock_guard guard(state_->lock);
    // A second call for the same user replaces the earlier profile, so pass all the members wanted
    // each time.
    state_->profiles.insert(userName.toLower(), std::move(members));
}

void ClinicReference::withholdClaims(const QString& userName) {
    std::lock_guard guard(state_->lock);
    // Nothing in this class gives the right back, so it stays withheld for the life of the object.
    state_->withoutClaims.insert(userName.toLower());
}

bool ClinicReference::mayClaim(const QString& userName) const {
    return state_->mayClaim(userName);
}

QString ClinicReference::noClaimsRight() {
    return QStringLiteral("You have no right to the insurance claims.");
}

}  // namespace testing_support
