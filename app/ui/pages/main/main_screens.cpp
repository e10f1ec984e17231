/*
 * Keeps two process-wide tables, one of screen factories and one of actions, looked up by key.
 * Providing a key again replaces its entry, and an empty function removes it, so a key that is
 * present always has something to call.
 */
#include "ui/pages/main/main_screens.h"

#include <QHash>

namespace {
QHash<QString, main_screens::Factory>& mainScreenFactories() {
    static QHash<QString, main_screens::Factory> factories;
    return factories;
}
QHash<QString, main_screens::Action>& mainScreenActions() {
    static QHash<QString, main_screens::Action> actions;
    return actions;
}
}  // namespace

namespace main_screens {

void provideAction(const QString& key, Action action) {
    if (action)
        mainScreenActions().insert(key, std::move(action));
    else
        mainScreenActions().remove(key);
}

bool hasAction(const QString& key) {
    return mainScreenActions().contains(key);
}

QCoro::Task<bool> run(const QString& key, QWidget* context, QVariantMap args) {
    // A copy, so the action stays alive while its task is awaited, even if the key is replaced or
    // withdrawn meanwhile.
    const Action action = mainScreenActions().value(key);
    if (!action) co_return false;
    QCoro::Task<bool> running = action(context, std::move(args));
    co_return co_await running;
}

void provide(const QString& key, Factory factory) {
    if (factory)
        mainScreenFactories().insert(key, std::move(factory));
    else
        mainScreenFactories().remove(key);
}

bool has(const QString& key) {
    return mainScreenFactories().contains(key);
}

QWidget* make(const QString& key, const QVariantMap& args) {
    const auto found = mainScreenFactories().constFind(key);
    return found == mainScreenFactories().constEnd() ? nullptr : (*found)(args);
}

namespace {
bool& mainScreensSettled() {
    static bool settled = false;
    return settled;
}
}  // namespace

void ensureBuiltIns() {
    if (mainScreensSettled()) return;
    // Set before the call, so a nested call made while the built-ins are being provided returns at
    // once.
    mainScreensSettled() = true;
    provideBuiltIns();
}

void clear() {
    mainScreensSettled() = true;
    mainScreenFactories().clear();
    mainScreenActions().clear();
}

}  // namespace main_screens
