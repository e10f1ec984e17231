#include "ui/quick/told_results.h"

#include "core/text/format.h"
#include "core/text/js.h"
#include "data/local/local_store.h"

QCoro::Task<QSet<QString>> ToldResults::ofToday() {
    QCoro::Task<std::optional<nlohmann::ordered_json>> reading =
        LocalStore::getJson(QStringLiteral("ui.told"));
    const std::optional<nlohmann::ordered_json> stored = co_await reading;
    QSet<QString> ids;
    if (!stored || !stored->is_object()) co_return ids;
    const Js entry(*stored);
    if (entry.s(QStringLiteral("day")) != format::ymd(format::today())) co_return ids;
    // Items that are not strings count by their text form; a ticket told twice is one id.
    const OJson told = entry[QStringLiteral("ids")];
    if (told.is_array())
        for (const OJson& id : told) ids.insert(Js::textOf(id));
    co_return ids;
}
