// MedStore: how often each consent template was signed.
#include "data/store/med_store.h"
#include "data/store/store_query.h"

// Counts the signed consents that carry no form id, by the title at the head of their caption.
// Together with consentFormUses each consent that was not removed is counted once, here or there.
QCoro::Task<QHash<QString, int>> MedStore::consentUses(QString slug) {
    QCoro::Task<QList<DbRow>> reading = storequery::rows(
        QStringLiteral("SELECT Caption FROM MedAttachment WHERE Scope = ? AND Kind = 'consent' "
                       "AND Removed = 0 AND (FormId IS NULL OR FormId = '')"),
        {slug});
    const QList<DbRow> rows = co_await reading;
    QHash<QString, int> out;
    for (const DbRow& r : rows) {
        // The signing page writes the template's title first, then " · " and the procedure.
        const QString caption = r.value(QStringLiteral("Caption")).toString();
        // "Extraction · Tooth 12" gives "Extraction"; a caption without the separator counts
        // whole, and an empty title is skipped.
        const QString title = caption.section(QStringLiteral(" · "), 0, 0).trimmed();
        if (!title.isEmpty()) ++out[title];
    }
    co_return out;
}

// Counts the consents that do carry a form id. GROUP BY yields one row per id, so no insert
// overwrites another.
QCoro::Task<QHash<QString, int>> MedStore::consentFormUses(QString slug) {
    QCoro::Task<QList<DbRow>> reading = storequery::rows(
        QStringLiteral(
            "SELECT FormId, COUNT(*) AS Uses FROM MedAttachment WHERE Scope = ? AND Kind = 'consent' "
            "AND Removed = 0 AND FormId IS NOT NULL AND FormId <> '' GROUP BY FormId"),
        {slug});
    const QList<DbRow> rows = co_await reading;
    QHash<QString, int> out;
    for (const DbRow& r : rows)
        out.insert(r.value(QStringLiteral("FormId")).toString(), r.value(QStringLiteral("Uses")).toInt());
    co_return out;
}
