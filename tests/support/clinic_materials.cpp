/*
 * Stores materials saved by individual users and merges them into the essentials taken from the
 * reference. All users' materials sit in one list, each tagged with its owner's lower-cased user
 * name, and one lock guards the list and the id counter. Saving and removing look an entry up by
 * id and then check its owner, while the essentials and the accessor filter by owner. The
 * reference itself is only read, so the merge happens anew on each request.
 */
#include "support/clinic_materials.h"

#include <mutex>

#include "support/clinic_json.h"

namespace testing_support {

using namespace clinic_json;
using OJson = nlohmann::ordered_json;

namespace {

// A material's member in any letter case ("Id" or "id"), as the devices write either; the key found,
// else the lower-case one.
std::string materialKey(const OJson& item, const char* key) {
    // The first member that matches in any case wins. Returning its actual spelling lets a caller
    // overwrite "Id" in place instead of adding a second member "id".
    if (item.is_object())
        for (auto it = item.begin(); it != item.end(); ++it)
            if (QString::fromStdString(it.key()).compare(QLatin1String(key), Qt::CaseInsensitive) == 0)
                return it.key();
    return key;
}

QString materialText(const OJson& item, const char* key) {
    return text(item, materialKey(item, key).c_str());
}

}  // namespace

struct ClinicMaterials::State {
    explicit State(const ClinicReference& reference) : reference(reference) {}

    struct Saved {
        QString owner;  // lower-cased user name
        OJson item;
    };
    const ClinicReference& reference;
    mutable std::mutex lock;
    QList<Saved> saved;
    long long nextId = 500;

    // Searches the materials of all owners, so an id belongs to one user at a time; callers
    // compare the owner themselves. Needs the lock held.
    qsizetype indexOf(const QString& id) const {
        for (qsizetype i = 0; i < saved.size(); ++i)
            if (materialText(saved[i].item, "id").compare(id, Qt::CaseInsensitive) == 0) return i;
        return -1;
    }

    ClinicReply save(const ClinicRequest& request) {
        OJson item = request.json();
        if (!item.is_object() || materialText(item, "name").trimmed().isEmpty())
            return ClinicReply::refuse(QStringLiteral("A material needs a name"));
        const QString owner = request.user.toLower();
        std::lock_guard guard(lock);
        QString id = materialText(item, "id");
        // A missing, empty or zero id, as text or number, asks for a new one. The counter is
        // raised before use, so the first is "m501".
        if (id.isEmpty() || id == QLatin1String("0")) id = QStringLiteral("m%1").arg(++nextId);
        // The id is written back under the spelling the item already uses, so the stored item
        // always has one that indexOf can find.
        item[materialKey(item, "id")] = str(id);
        const qsizetype at = indexOf(id);
        if (at >= 0 && saved[at].owner != owner)
            return ClinicReply::refuse(QStringLiteral("Another doctor's material"));
        // The same id again (a retry after a lost reply) replaces, never adds.
        if (at >= 0)
            saved[at].item = item;
        else
            saved.append({owner, item});
        return ClinicReply::ok({{"id", str(id)}});
    }

    ClinicReply remove(const ClinicRequest& request) {
        const QString id = field(request, "id");
        std::lock_guard guard(lock);
        const qsizetype at = indexOf(id);
        // Deleting an id that is not there succeeds, so a repeated delete gets the same answer as
        // the first.
        if (at < 0) return ClinicReply::ok();
        if (saved[at].owner != request.user.toLower())
            return ClinicReply::refuse(QStringLiteral("Another doctor's material"));
        saved.removeAt(at);
        return ClinicReply::ok();
    }

    ClinicReply essentials(const ClinicRequest& request) const {
        OJson out = reference.essentialsFor(request.user);
        // The merge needs an array to append to, so a missing or non-array "materials" starts as
        // an empty one.
        OJson materials =
            out.contains("materials") && out["materials"].is_array() ? out["materials"] : OJson::array();
        const QString owner = request.user.toLower();
        std::lock_guard guard(lock);
        // A saved material takes the place of a reference one with the same id, keeping its
        // position; others follow at the end in the order first saved. With reference ids a, b and
        // saved ids B, c the result is a, B, c.
        for (const Saved& s : saved) {
            if (s.owner != owner) continue;
            bool replaced = false;
            for (OJson& m : materials)
                if (materialText(m, "id").compare(materialText(s.item, "id"), Qt::CaseInsensitive) == 0) {
                    m = s.item;
                    replaced = true;
                }
            if (!replaced) materials.push_back(s.item);
        }
        out["materials"] = materials;
        return ClinicReply::json(out);
    }
};

ClinicMaterials::ClinicMaterials(ClinicServer& server, const ClinicReference& reference)
    : state_(std::make_unique<State>(reference)) {
    // The handlers hold a plain pointer to the state, so this object must stay alive as long as
    // the server may call them.
    State* s = state_.get();
    server.handle(QStringLiteral("Med/MaterialSave"), [s](const ClinicRequest& r) { return s->save(r); });
    server.handle(QStringLiteral("Med/MaterialDelete"), [s](const ClinicRequest& r) { return s->remove(r); });
    server.handle(QStringLiteral("Med/Essentials"), [s](const ClinicRequest& r) { return s->essentials(r); });
}

ClinicMaterials::~ClinicMaterials() = default;

// Returns copies, and an empty list for a user who has saved nothing.
QList<OJson> ClinicMaterials::of(const QString& userName) const {
    std::lock_guard guard(state_->lock);
    QList<OJson> out;
    for (const State::Saved& s : state_->saved)
        if (s.owner == userName.toLower()) out << s.item;
    return out;
}

}  // namespace testing_support
