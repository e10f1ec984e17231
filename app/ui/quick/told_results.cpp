/*
 * Keeps one day's told ticket ids as a single JSON entry in the local store. Both public calls
 * read through todayList, which treats an entry of another day as empty, so a new day needs no
 * separate clean-up. Adding an id reads the list, extends it and writes the whole entry back.
 */
#include "ui/quick/told_results.h"

#include "core/text/format.h"
#include "core/text/js.h"
#include "data/local/local_store.h"

namespace {

QString toldKey() {
    return QStringLiteral("ui.told");
}

}  // namespace

QCoro::Task<QStringList> ToldResults::todayList() {
    QCoro::Task<std::optional<nlohmann::ordered_json>> reading = LocalStore::getJson(toldKey());
    const std::optional<nlohmann::ordered_json> stored = co_await reading;
    QStringList ids;
    // A missing entry and one that is not an object both count as nothing told.
    if (!stored || !stored->is_object()) co_return ids;
    const Js entry(*stored);
    if (entry.s(QStringLiteral("day")) != format::ymd(format::today())) co_return ids;
    // Items that are not strings count by their text form.
    const OJson told = entry[QStringLiteral("ids")];
    if (told.is_array())
        for (const OJson& id : told) ids << Js::textOf(id);
    co_return ids;
}

QCoro::Task<QSet<QString>> ToldResults::ofToday() {
    QCoro::Task<QStringList> reading = todayList();
    const QStringList ids = co_await reading;
    // A ticket told twice is one id.
    co_return QSet<QString>(ids.begin(), ids.end());
}

QCoro::Task<> ToldResults::add(QString id) {
    QCoro::Task<QStringList> reading = todayList();
    QStringList ids = co_await reading;
    // On the first add of a new day the list read is empty, so the entry written holds this id
    // alone.
    ids << id;
    nlohmann::ordered_json entry = nlohmann::ordered_json::object();
    entry["day"] = format::ymd(format::today()).toStdString();
    entry["ids"] = nlohmann::ordered_json::array();
    for (const QString& told : ids) entry["ids"].push_back(told.toStdString());
    QCoro::Task<> writing = LocalStore::setJson(toldKey(), std::move(entry));
    co_await writing;
}
