#pragma once
// GramLists: for every run of three code units found in some texts, the held whose texts hold it, so
// that a typed text is looked for only among the held of its rarest runs.
#include <QHash>
#include <QString>
#include <QStringView>
#include <functional>
#include <optional>
#include <vector>

#include "app_export.h"

class NUV_APP_EXPORT GramLists {
  public:
    // Code units per run; a shorter text has no runs.
    static constexpr qsizetype width = 3;

    // Lists the slot under every run of the text. The slot is listed once under a run however often
    // its texts hold it, provided its texts are added one after the other.
    void add(const QString& text, int slot);

    // The slot's text is gone. Its entries stay in the lists until a list holds more of such entries
    // than live ones: that list then keeps only the held for which holds(slot, run) is true (once each).
    void forget(const QString& text, const std::function<bool(int, QStringView)>& holds);

    // The lists of the text's runs, at most `most` of them, the shortest first; none when one of its
    // runs is in no list (no slot holds the text), an empty list when the text is shorter than a run.
    // A list may name held that no longer hold its run; it never leaves out one that does.
    std::optional<std::vector<const std::vector<int>*>> rarest(const QString& text, size_t most) const;

    // Appends the lists of the shares to these, run by run, in share order (for lists made by
    // several threads, each over held of its own).
    void join(const std::vector<GramLists>& shares);

  private:
    struct RunSlots {
        std::vector<int> held;
        // Entries of held that left since the list was last cleaned.
        qsizetype stale = 0;
    };
    static quint64 keyOf(const QChar* at);

    QHash<quint64, RunSlots> lists_;
};
