/*
 * Resolves whether a section is open from three layers: choices made on this object, the stored
 * preference, and the default the caller passes. Asking also registers the section, and that
 * register is what the all-open count and the set-all loop walk. Until load has finished there are
 * no preferences, so nothing is read from them or written to them.
 */
#include "ui/parts/fold_group.h"

#include "core/env/prefs.h"
#include "core/log/uncaught.h"

FoldGroup::FoldGroup(QString group, QObject* parent) : QObject(parent), group_(std::move(group)) {}

QString FoldGroup::key(const QString& id) const {
    return QStringLiteral("fold.") + group_ + u'.' + id;
}

bool FoldGroup::isOpen(const QString& id, bool byDefault) {
    // Recorded even when a stronger answer follows, because allOpen and setAll know only the ids
    // that were asked for here.
    defaults_.insert(id, byDefault);
    if (auto it = explicit_.constFind(id); it != explicit_.constEnd()) return *it;
    if (prefs_) {
        if (auto stored = prefs_->getBool(key(id))) return *stored;
    }
    return byDefault;
}

void FoldGroup::setOpen(const QString& id, bool open, bool remember) {
    explicit_.insert(id, open);
    // Without remember, as in reveal, the choice lasts only as long as this object.
    if (remember && prefs_) Uncaught::spawn(prefs_->setBool(key(id), open));
    emit changed();
}

bool FoldGroup::allOpen() {
    if (allOverride_) return *allOverride_;
    // Copied: isOpen re-records each default while we walk them.
    const auto registered = defaults_;
    // With 2 of 4 open, 4 >= 4 gives true; with 1 of 3 open, 2 >= 3 gives false.
    int open = 0;
    for (auto it = registered.constBegin(); it != registered.constEnd(); ++it) {
        if (isOpen(it.key(), it.value())) ++open;
    }
    // At least half open counts as "all open", so the button offers to collapse.
    return open * 2 >= registered.size();
}

void FoldGroup::setAll(bool open) {
    allOverride_ = open;
    for (auto it = defaults_.constBegin(); it != defaults_.constEnd(); ++it) explicit_.insert(it.key(), open);
    if (prefs_) {
        for (auto it = defaults_.constBegin(); it != defaults_.constEnd(); ++it)
            Uncaught::spawn(prefs_->setBool(key(it.key()), open));
    }
    emit changed();
}

QCoro::Task<> FoldGroup::load() {
    auto gettingPrefs = Prefs::instance();
    prefs_ = co_await gettingPrefs;
    // Sections asked before this point answered without the stored values, so listeners have to
    // ask again.
    emit changed();
}
