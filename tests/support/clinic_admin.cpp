/*
 * Answers the clinic's administration requests from memory: users and their rights, departments, a
 * doctor's application and working hours. The constructor registers one handler per request path.
 * Users live in a state shared by the handlers and the object, behind a lock, while departments,
 * doctors and hours are edited inside the essentials held by the reference object, so a later
 * request for the essentials shows the change. Tests prepare and inspect the users through the
 * same lock. The reference is not owned and has to outlive the handlers.
 */
#include "support/clinic_admin.h"

#include <QStringList>
#include <mutex>

#include "support/clinic_json.h"

namespace testing_support {

using namespace clinic_json;
using OJson = nlohmann::ordered_json;

// The lock covers the users, the echo switch and the note. The reference pointer is set once,
// before the first handler is registered, and is read without it.
struct ClinicAdmin::State {
    mutable std::mutex lock;
    OJson users = ClinicAdmin::sampleUsers();
    bool hoursEcho = true;
    QString noteOnOk;
    ClinicReference* reference = nullptr;

    // The stored user of the request's "uid"; null when none.
    OJson* userOf(const ClinicRequest& r) {
        // A missing or unreadable uid becomes 0, and the sample users start at 1, so it finds
        // nobody. The pointer returned leads into the list: use it while the lock is held and
        // before the list grows.
        const long long uid = field(r, "uid").toLongLong();
        for (OJson& u : users)
            if (whole(u, "uid") == uid) return &u;
        return nullptr;
    }
    // Call with the lock held. The note goes out with one reply and is emptied by that, so the
    // next success is a plain one.
    ClinicReply okReply() {
        if (noteOnOk.isEmpty()) return ClinicReply::ok();
        const QString note = std::exchange(noteOnOk, QString());
        return ClinicReply::ok({{"message", str(note)}});
    }
    // Changes the essentials the reference answers with, under its own lock.
    void editEssentials(const std::function<void(OJson&)>& edit) {
        // The edit works on a copy that is then stored whole, so a half-made change is not visible
        // to a reader of the essentials.
        OJson e = reference->essentials();
        edit(e);
        reference->setEssentials(std::move(e));
    }
};

namespace {

const QString kShortPassword = QStringLiteral("Password: at least 6 characters");

// The request writes its keys with a capital ("Id", "Name"), the essentials in lower case; this is
// where one becomes the other.
OJson deptFromBody(const OJson& body) {
    return OJson{{"id", str(text(body, "Id"))},
                 {"name", str(text(body, "Name"))},
                 {"place", str(text(body, "Place"))},
                 {"kind", whole(body, "Kind")}};
}

}  // namespace

ClinicAdmin::ClinicAdmin(ClinicServer& server, ClinicReference& reference)
    : state_(std::make_shared<State>()) {
    state_->reference = &reference;
    // The handlers hold the state itself and not this object, so they still work if the server
    // calls them after the object is gone.
    const std::shared_ptr<State> s = state_;
    // Sends the whole list, deleted users included; their "deleted" flag is what tells them apart.
    server.handle(QStringLiteral("Med/Users"), [s](const ClinicRequest&) {
        std::lock_guard guard(s->lock);
        return ClinicReply::ok({{"users", s->users}});
    });
    server.handle(QStringLiteral("Med/UserAdd"), [s](const ClinicRequest& r) {
        std::lock_guard guard(s->lock);
        const QString name = field(r, "userName");
        if (name.isEmpty()) return ClinicReply::refuse(QStringLiteral("User name is required"));
        // Deleted users are still in the list, so their names stay taken: "OLD" is refused because
        // of the sample user "old".
        for (const OJson& u : s->users)
            if (text(u, "userName").compare(name, Qt::CaseInsensitive) == 0)
                return ClinicReply::refuse(QStringLiteral("This user name is taken"));
        if (field(r, "password").size() < 6) return ClinicReply::refuse(kShortPassword);
        long long uid = 0;
        // One above the highest number in use: 6 after the five samples, 1 for an empty list. As
        // deleted users remain, their numbers are not given out again.
        for (const OJson& u : s->users) uid = std::max(uid, whole(u, "uid"));
        s->users.push_back({{"uid", uid + 1},
                            {"userName", str(name)},
                            {"displayName", str(field(r, "displayName"))},
                            {"isActive", true},
                            {"isMain", false},
                            {"isDoctor", false},
                            {"rightsCustom", false},
                            {"locked", false},
                            {"lastLogin", ""},
                            {"depts", OJson::array()},
                            {"role", ""},
                            {"deleted", false},
                            {"rights", -1}});
        return s->okReply();
    });
    // Both refusals come before the first change, so a refused request leaves the user as it was.
    server.handle(QStringLiteral("Med/UserUpdate"), [s](const ClinicRequest& r) {
        std::lock_guard guard(s->lock);
        OJson* u = s->userOf(r);
        if (!u) return ClinicReply::refuse(QStringLiteral("No such user"));
        // An absent password is fine, but one sent empty has length 0 and is refused. It is
        // checked for length and not kept.
        const auto password = r.field(QStringLiteral("password"));
        if (password && password->size() < 6) return ClinicReply::refuse(kShortPassword);
        // Any other value, or none, leaves the active state alone.
        const QString active = field(r, "active");
        if (active == QLatin1String("1") || active == QLatin1String("0"))
            (*u)["isActive"] = active == QLatin1String("1");
        // Absent keeps the old name; sent empty, it clears it.
        if (const auto shown = r.field(QStringLiteral("displayName"))) (*u)["displayName"] = str(*shown);
        return s->okReply();
    });
    // Sets a mark instead of removing the entry, which is what lets a restore bring the user back.
    // The main user gets the same refusal as an unknown one.
    server.handle(QStringLiteral("Med/UserDelete"), [s](const ClinicRequest& r) {
        std::lock_guard guard(s->lock);
        OJson* u = s->userOf(r);
        if (!u || u->value("isMain", false)) return ClinicReply::refuse(QStringLiteral("Not allowed"));
        (*u)["deleted"] = true;
        return s->okReply();
    });
    server.handle(QStringLiteral("Med/UserRestore"), [s](const ClinicRequest& r) {
        std::lock_guard guard(s->lock);
        OJson* u = s->userOf(r);
        if (!u) return ClinicReply::refuse(QStringLiteral("No such user"));
        (*u)["deleted"] = false;
        return s->okReply();
    });
    server.handle(QStringLiteral("Med/UserAccess"), [s](const ClinicRequest& r) {
        std::lock_guard guard(s->lock);
        OJson* u = s->userOf(r);
        if (!u) return ClinicReply::refuse(QStringLiteral("No such user"));
        // -1 stands for no rights of the user's own, so "5" sets rightsCustom and "-1" clears it.
        // A missing field reads as 0 and therefore counts as custom.
        const long long rights = field(r, "rights").toLongLong();
        (*u)["rights"] = rights;
        (*u)["rightsCustom"] = rights != -1;
        // The main user and doctors keep the role they have, whatever the request says. For the
        // others "2" means staff and anything else clears it.
        if (!u->value("isMain", false) && !u->value("isDoctor", false))
            (*u)["role"] = field(r, "role") == QLatin1String("2") ? "staff" : "";
        OJson depts = OJson::array();
        // The list is replaced, not added to. Empty parts are skipped, so "gen,,lab" gives two
        // departments and an empty field gives none.
        for (const QString& d : field(r, "depts").split(QLatin1Char(','), Qt::SkipEmptyParts))
            depts.push_back(str(d));
        (*u)["depts"] = depts;
        return s->okReply();
    });
    server.handle(QStringLiteral("Med/DoctorDept"), [s](const ClinicRequest& r) {
        const QString who = field(r, "userName");
        const QString dept = field(r, "deptId");
        s->editEssentials([&](OJson& e) {
            for (OJson& d : e["doctors"])
                if (text(d, "userName").compare(who, Qt::CaseInsensitive) == 0) {
                    d["deptId"] = str(dept);
                    // The single id and the list are set together so that they agree; an empty
                    // department clears both. A user name that matches no doctor changes nothing
                    // and still gets a success.
                    d["deptIds"] = dept.isEmpty() ? OJson::array() : OJson::array({str(dept)});
                }
        });
        // Taken after the edit, so the two locks are not held at once. It is needed for the note
        // that okReply may use up.
        std::lock_guard guard(s->lock);
        return s->okReply();
    });
    server.handle(QStringLiteral("Med/DeptSave"), [s](const ClinicRequest& r) {
        const OJson body = r.json();
        if (!body.is_object() || text(body, "Name").trimmed().isEmpty())
            return ClinicReply::refuse(QStringLiteral("The department needs a name"));
        const OJson dept = deptFromBody(body);
        s->editEssentials([&](OJson& e) {
            OJson& list = e["depts"];
            // An entry with the same id is replaced in its place and keeps its position; a new id
            // goes to the end. The return inside leaves the edit, not the handler, so the success
            // reply still follows.
            for (OJson& d : list)
                if (d.value("id", "") == dept["id"]) {
                    d = dept;
                    return;
                }
            list.push_back(dept);
        });
        return ClinicReply::ok();
    });
    server.handle(QStringLiteral("Med/DeptDelete"), [s](const ClinicRequest& r) {
        const std::string id = str(field(r, "id"));
        bool found = false;
        // The edit has run by the time the call returns, so "found" is settled when the reply is
        // chosen. With an unknown id the list is stored back unchanged.
        s->editEssentials([&](OJson& e) {
            OJson kept = OJson::array();
            for (const OJson& d : e["depts"])
                if (d.value("id", "") == id)
                    found = true;
                else
                    kept.push_back(d);
            e["depts"] = kept;
        });
        return found ? ClinicReply::ok() : ClinicReply::refuse(QStringLiteral("No such department"));
    });
    server.handle(QStringLiteral("Med/DeptSettings"), [s](const ClinicRequest& r) {
        // Anything but "1" switches it off, a missing field included.
        const bool on = field(r, "queuePerDept") == QLatin1String("1");
        s->editEssentials([&](OJson& e) { e["queuePerDept"] = on; });
        return ClinicReply::ok();
    });
    server.handle(QStringLiteral("Med/DoctorApply"), [s](const ClinicRequest& r) {
        if (field(r, "fullName").trimmed().size() < 3)
            return ClinicReply::refuse(QStringLiteral("The full name is required"));
        const QString image = field(r, "image");
        // The picture is optional. When there is one, its opening text alone is checked, not the
        // data behind it.
        if (!image.isEmpty() && !image.startsWith(QLatin1String("data:image/jpeg;base64,")))
            return ClinicReply::refuse(QStringLiteral("The card picture is not a JPEG"));
        s->editEssentials([&](OJson& e) {
            OJson& d = e["doctor"];
            // Read before the entry is overwritten: applying again without a picture keeps the
            // earlier one on record. The object check covers a first application, where there is
            // no entry to read from.
            const bool hadImage = d.is_object() && d.value("hasLicenseImage", false);
            d = {{"isDoctor", true},
                 {"hasLicenseImage", hadImage || !image.isEmpty()},
                 {"status", 1},
                 {"specialty", str(field(r, "specialty"))},
                 {"fullName", str(field(r, "fullName"))},
                 {"licenseNo", str(field(r, "licenseNo"))},
                 {"syndicate", str(field(r, "syndicate"))},
                 {"note", ""}};
        });
        return ClinicReply::ok();
    });
    server.handle(QStringLiteral("Med/HoursSave"), [s](const ClinicRequest& r) {
        // Numbers that are missing or unreadable are stored as 0.
        const OJson hours{{"days", str(field(r, "days"))},
                          {"from", field(r, "from").toInt()},
                          {"to", field(r, "to").toInt()},
                          {"slot", field(r, "slot").toInt()}};
        s->editEssentials([&](OJson& e) { e["hours"] = hours; });
        std::lock_guard guard(s->lock);
        // The hours are saved either way; the switch decides only whether the reply repeats them.
        return s->hoursEcho ? ClinicReply::ok({{"hours", hours}}) : ClinicReply::ok();
    });
}

ClinicAdmin::~ClinicAdmin() = default;

// The five differ so that each state occurs: a main user who is a doctor, custom rights, a locked
// staff member, an inactive user and a deleted one.
OJson ClinicAdmin::sampleUsers() {
    return OJson::parse(R"([
        {"uid": 1, "userName": "sami", "displayName": "Dr. Sami Haddad", "isActive": true, "isMain": true,
         "isDoctor": true, "rightsCustom": false, "locked": false, "lastLogin": "2026-12-16T08:10:00",
         "depts": ["gen"], "role": "", "deleted": false, "rights": -1},
        {"uid": 2, "userName": "rana", "displayName": "Rana Khalil", "isActive": true, "isMain": false,
         "isDoctor": false, "rightsCustom": true, "locked": false, "lastLogin": "2026-12-15T17:02:00",
         "depts": [], "role": "", "deleted": false, "rights": 5},
        {"uid": 3, "userName": "hadi", "displayName": "Hadi Nasser", "isActive": true, "isMain": false,
         "isDoctor": false, "rightsCustom": false, "locked": true, "lastLogin": "",
         "depts": ["lab"], "role": "staff", "deleted": false, "rights": 0},
        {"uid": 4, "userName": "nour", "displayName": "Nour Saleh", "isActive": false, "isMain": false,
         "isDoctor": false, "rightsCustom": false, "locked": false, "lastLogin": "",
         "depts": [], "role": "", "deleted": false, "rights": -1},
        {"uid": 5, "userName": "old", "displayName": "Old Account", "isActive": false, "isMain": false,
         "isDoctor": false, "rightsCustom": false, "locked": false, "lastLogin": "",
         "depts": [], "role": "", "deleted": true, "rights": -1}
    ])");
}

void ClinicAdmin::setUsers(OJson users) {
    std::lock_guard guard(state_->lock);
    state_->users = std::move(users);
}

// Returns a copy made under the lock, so a test can look through it while handlers go on changing
// the list.
OJson ClinicAdmin::users() const {
    std::lock_guard guard(state_->lock);
    return state_->users;
}

// Finds deleted users too, so a test can check the mark; an unknown uid gives a null value.
OJson ClinicAdmin::user(long long uid) const {
    std::lock_guard guard(state_->lock);
    for (const OJson& u : state_->users)
        if (whole(u, "uid") == uid) return u;
    return OJson();
}

void ClinicAdmin::setHoursEcho(bool on) {
    std::lock_guard guard(state_->lock);
    state_->hoursEcho = on;
}

// Waits for the next success of a user request or of Med/DoctorDept. Refusals, the user list and
// the department, application and hours requests do not use it up.
void ClinicAdmin::setNoteOnOk(const QString& message) {
    std::lock_guard guard(state_->lock);
    state_->noteOnOk = message;
}

}  // namespace testing_support
