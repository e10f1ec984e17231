/*
 * Turns an unreadable server row into a record of its failure, and builds the statements that
 * bring a page's stored records up to date. The statements are returned for the caller to run;
 * only the log entry is made here.
 */
#include "data/store/set_aside.h"

#include "core/env/clock.h"
#include "core/log/crash.h"
#include "core/text/outside_text.h"
#include "data/records/json_text.h"

namespace set_aside {

SetAsideRow of(const OJson& row, const std::exception& why) {
    SetAsideRow out;
    // Keys can be looked up only in an object. An object or array under "Id" is passed over and
    // "id" is tried next; if neither serves, the id stays empty.
    if (row.is_object())
        for (const char* key : {"Id", "id"})
            if (const auto it = row.find(key); it != row.end() && !it->is_structured()) {
                out.id = Js::textOf(*it);
                break;
            }
    out.reason = outside_text::cut(QString::fromUtf8(why.what()));
    out.raw = jsontext::dump(row);
    return out;
}

QList<SqlStep> steps(const QString& slug, const QString& family, const QList<SetAsideRow>& aside,
                     const QStringList& pageIds) {
    QList<SqlStep> out;
    // Each statement binds at most idChunk ids besides the slug and family, with one mark per id:
    // three ids give ?,?,?. The deletes precede the inserts, which would otherwise be removed
    // again.
    for (qsizetype at = 0; at < pageIds.size(); at += ClinicDb::idChunk) {
        const QStringList chunk = pageIds.mid(at, ClinicDb::idChunk);
        QStringList marks;
        marks.fill(QStringLiteral("?"), chunk.size());
        QVariantList args{slug, family};
        for (const QString& id : chunk) args.append(id);
        out.append({QStringLiteral("DELETE FROM MedSetAside WHERE Scope = ? AND Family = ? AND RowId IN (") +
                        marks.join(u',') + u')',
                    args});
    }
    // A page that read completely still returns its deletes, which clear entries left by earlier
    // failures.
    if (aside.isEmpty()) return out;
    const QString seen = Clock::nowUtc().toString(Qt::ISODateWithMs);
    QStringList ids;
    for (const SetAsideRow& r : aside) {
        out.append(
            {QStringLiteral("INSERT OR REPLACE INTO MedSetAside (Scope, Family, RowId, Reason, RawJson, "
                            "SeenAt) VALUES (?, ?, ?, ?, ?, ?)"),
             QVariantList{slug, family, r.id, r.reason, r.raw, seen}});
        ids.append(r.id.isEmpty() ? QStringLiteral("(none)") : r.id);
    }
    const std::runtime_error why(QString::number(aside.size()).toStdString() + " " + family.toStdString() +
                                 " of the page set aside as unreadable: " +
                                 outside_text::cut(ids.join(QStringLiteral(", "))).toStdString());
    // The exception is built only to be logged, never thrown, so setting rows aside does not
    // interrupt the caller.
    Crash::log(std::make_exception_ptr(why), QStringLiteral("MedStore.Merge"));
    return out;
}

}  // namespace set_aside
