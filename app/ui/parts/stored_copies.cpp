#include "ui/parts/stored_copies.h"

#include "data/store/med_store.h"

namespace stored_copies {

namespace {

// Reads by an id taken before the first wait: nothing of the screen is touched after it.
template <typename Record, typename Get>
RecordWatch::Reader reader(std::function<QString()> id, Get get) {
    return [id = std::move(id), get]() -> QCoro::Task<std::optional<RecordCopy>> {
        const QString wanted = id();
        if (wanted.isEmpty()) co_return std::nullopt;
        QCoro::Task<std::optional<Record>> reading = get(wanted);
        const std::optional<Record> found = co_await reading;
        if (!found) co_return std::nullopt;
        co_return RecordCopy::of(*found);
    };
}

}  // namespace

RecordWatch::Reader visit(std::function<QString()> id) {
    return reader<MedVisit>(std::move(id), [](const QString& wanted) { return MedStore::getVisit(wanted); });
}

RecordWatch::Reader patient(std::function<QString()> id) {
    return reader<MedPatient>(std::move(id), [](const QString& wanted) { return MedStore::get(wanted); });
}

}  // namespace stored_copies
