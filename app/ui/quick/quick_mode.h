#pragma once
// The quick working mode of the signed-in account on this device ("ui.quick" in its database), the
// quick visit's chip defaults, the one-time note on the mode's new name, and the device's mirror of
// the last flag ("mode.device") that picks the short texts before anyone signs in. UI thread.
#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

#include "app_export.h"
#include "sync/catalogues/change_counter.h"

class NUV_APP_EXPORT QuickMode {
  public:
    // The value of "v" that marks the new-name note as dealt with.
    static constexpr int noteMark = 17;

    // Start-up step: until an account's entry is loaded, the short texts follow "mode.device".
    static QCoro::Task<> loadDevice();
    // Reads the current owner's entry once; a second call for the same owner returns at once.
    // Raises `changed` after reading. Fails when the database cannot be read.
    static QCoro::Task<> load();
    // Stores quick mode on (with the note marked dealt with) for an owner that has no entry yet.
    static QCoro::Task<> seed();
    // Switches the mode for the current owner; a failed save reaches the caller with the state in
    // memory already changed.
    static QCoro::Task<> set(bool on);
    // Stores the given chip defaults (an absent one stays as it is) without raising `changed`.
    static QCoro::Task<> setChips(std::optional<bool> print, std::optional<bool> pay);
    // Dismisses a pending note: clears it, saves and raises `changed`; nothing when none is pending.
    static QCoro::Task<> noteSeen();

    // Loaded for the current owner, and on.
    static bool on();
    // Loaded for the current owner.
    static bool ready();
    // On, and the new-name note is still to be shown.
    static bool wasQuick();
    // A doctor in quick mode gets the quick visit: on, medical access, not department staff, may treat.
    static bool quickVisits();
    // The main menu's switch entry: "qk.toFull" while on, else "qk.toQuick".
    static QString switchLabel();
    // The quick visit's chip defaults.
    static bool print();
    static bool pay();

    // Raised by one after every load, every switch and every dismissal of the note.
    static ChangeCounter& changed();

    // Forgets everything loaded (tests, and a retried start).
    static void _reset();
};
