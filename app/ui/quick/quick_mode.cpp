/*
 * A single in-memory state holds the mode, the chip defaults and the pending note, stamped with
 * the owner it belongs to. load() fills it from that owner's JSON entry; the setters change it
 * first and then write the whole entry back. on() and what builds on it compare the stamp with the
 * current owner, so a flag left from another account reads as off. load() and set() also pass the
 * flag to the short texts and the device preference, which loadDevice() reads at the next start.
 */
#include "ui/quick/quick_mode.h"

#include "core/env/prefs.h"
#include "core/l10n/l10n.h"
#include "core/log/crash.h"
#include "data/local/app_session.h"
#include "data/local/local_store.h"

namespace {

const QString quickEntryKey = QStringLiteral("ui.quick");
const QString quickDevicePref = QStringLiteral("mode.device");

// The defaults equal what load() makes of an absent entry: mode off, print on, pay off, no note.
struct QuickState {
    QString loadedFor;
    bool loaded = false;
    bool on = false;
    bool print = true;
    bool pay = false;
    bool notePending = false;
};

QuickState& quickState() {
    static QuickState s;
    return s;
}

// Whose entry is read: the owner of the open database. The demo has a database of its own under
// whatever owner was last chosen, so it counts as an owner apart (no scope can hold a line break).
QString quickOwner() {
    return LocalStore::demo() ? QStringLiteral("\ndemo") : LocalStore::owner();
}

// `loaded` alone is not enough: after a change of owner the state still holds the previous owner's
// values until the next load.
bool quickLoadedHere() {
    const QuickState& s = quickState();
    return s.loaded && s.loadedFor == quickOwner();
}

// Only a real JSON boolean counts; 1 or "true" does not. With its counterpart below, a missing or
// malformed key falls back to the default: "on" and "pay" need an explicit true, "print" an
// explicit false.
bool quickExactlyTrue(const OJson& entry, const char* key) {
    const auto it = entry.find(key);
    return it != entry.end() && it->is_boolean() && it->get<bool>();
}

bool quickExactlyFalse(const OJson& entry, const char* key) {
    const auto it = entry.find(key);
    return it != entry.end() && it->is_boolean() && !it->get<bool>();
}

// Compared as a double, so 17 and 17.0 both match; a missing "v", another number or the string
// "17" leaves the note outstanding.
bool quickNoteDealtWith(const OJson& entry) {
    const auto it = entry.find("v");
    return it != entry.end() && it->is_number() && it->get<double>() == QuickMode::noteMark;
}

// The entry is built from scratch and in full before the wait, so each save replaces all keys and
// a change made during the write is not mixed in.
QCoro::Task<> saveQuickState() {
    const QuickState& s = quickState();
    OJson entry = OJson::object();
    entry["on"] = s.on;
    entry["print"] = s.print;
    entry["pay"] = s.pay;
    // A pending note survives every save until it is dismissed.
    if (!s.notePending) entry["v"] = QuickMode::noteMark;
    QCoro::Task<> saving = LocalStore::setJson(quickEntryKey, std::move(entry));
    co_await saving;
}

// The short texts follow the mode; the device remembers the last flag for the next start.
void applyQuickState() {
    // Copied so that the coroutine below writes the flag as it was at this call, even if the state
    // changes while the preferences are being fetched.
    const bool on = quickState().on;
    L::setQuick(on);
    Crash::run(
        [on]() -> QCoro::Task<> {
            QCoro::Task<Prefs*> gettingPrefs = Prefs::instance();
            Prefs* prefs = co_await gettingPrefs;
            // An unset preference is not equal to false, so a first "off" is still written; only a
            // stored equal value skips the write.
            if (prefs->getBool(quickDevicePref) == std::optional<bool>(on)) co_return;
            QCoro::Task<> writing = prefs->setBool(quickDevicePref, on);
            co_await writing;
        },
        QStringLiteral("QuickMode.Device"));
}

}  // namespace

QCoro::Task<> QuickMode::loadDevice() {
    QCoro::Task<Prefs*> gettingPrefs = Prefs::instance();
    Prefs* prefs = co_await gettingPrefs;
    // An account's entry may have been loaded during the wait above; it wins over the device's
    // mirror.
    if (quickState().loaded) co_return;
    L::setQuick(prefs->getBool(quickDevicePref).value_or(false));
}

QCoro::Task<> QuickMode::load() {
    // Taken before the read and used as the stamp below. If the owner changes during the wait,
    // ready() stays false for the new one.
    const QString owner = quickOwner();
    if (quickState().loaded && quickState().loadedFor == owner) co_return;
    QCoro::Task<std::optional<OJson>> reading = LocalStore::getJson(quickEntryKey);
    const std::optional<OJson> stored = co_await reading;
    // A stored value that is not an object is read as an empty one, which yields the defaults and
    // no note.
    const bool isObject = stored && stored->is_object();
    const OJson entry = isObject ? *stored : OJson::object();
    QuickState& s = quickState();
    s.on = quickExactlyTrue(entry, "on");
    s.print = !quickExactlyFalse(entry, "print");
    s.pay = quickExactlyTrue(entry, "pay");
    // The note is for accounts that already had the mode on: {"on": true} makes it pending, while
    // {"on": true, "v": 17} or no entry at all does not.
    s.notePending = s.on && isObject && !quickNoteDealtWith(entry);
    s.loadedFor = owner;
    s.loaded = true;
    applyQuickState();
    changed().raise();
}

QCoro::Task<> QuickMode::seed() {
    QCoro::Task<std::optional<OJson>> reading = LocalStore::getJson(quickEntryKey);
    const std::optional<OJson> stored = co_await reading;
    // An existing entry is left alone, even one with the mode off, so seeding does not override a
    // choice.
    if (stored) co_return;
    OJson entry = OJson::object();
    entry["on"] = true;
    entry["print"] = true;
    entry["pay"] = false;
    entry["v"] = noteMark;
    QCoro::Task<> saving = LocalStore::setJson(quickEntryKey, std::move(entry));
    co_await saving;
    // What was loaded for this owner no longer holds; the next load reads the seeded entry.
    if (quickLoadedHere()) quickState().loaded = false;
}

QCoro::Task<> QuickMode::set(bool on) {
    QuickState& s = quickState();
    s.loadedFor = quickOwner();
    s.loaded = true;
    s.on = on;
    // The texts and listeners follow only after the save; if it throws, neither is touched.
    QCoro::Task<> saving = saveQuickState();
    co_await saving;
    applyQuickState();
    changed().raise();
}

QCoro::Task<> QuickMode::setChips(std::optional<bool> print, std::optional<bool> pay) {
    QuickState& s = quickState();
    if (print) s.print = *print;
    if (pay) s.pay = *pay;
    QCoro::Task<> saving = saveQuickState();
    co_await saving;
}

QCoro::Task<> QuickMode::noteSeen() {
    QuickState& s = quickState();
    if (!s.notePending) co_return;
    // Must be cleared before the save, because saveQuickState writes the "v" mark only when no
    // note is pending; otherwise the note would return at the next load.
    s.notePending = false;
    QCoro::Task<> saving = saveQuickState();
    co_await saving;
    changed().raise();
}

bool QuickMode::on() {
    return quickLoadedHere() && quickState().on;
}

bool QuickMode::ready() {
    return quickLoadedHere();
}

bool QuickMode::wasQuick() {
    return on() && quickState().notePending;
}

bool QuickMode::quickVisits() {
    const MedEssentials& med = AppSession::med();
    return on() && med.medical() && !med.isStaff() && med.canTreat;
}

QString QuickMode::switchLabel() {
    return L::t(on() ? QStringLiteral("qk.toFull") : QStringLiteral("qk.toQuick"));
}

bool QuickMode::print() {
    return quickState().print;
}

bool QuickMode::pay() {
    return quickState().pay;
}

ChangeCounter& QuickMode::changed() {
    static ChangeCounter counter;
    return counter;
}

// Resets the state only; the `changed` counter, the short texts and the device preference keep
// their values.
void QuickMode::_reset() {
    quickState() = QuickState();
}
