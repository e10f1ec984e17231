#pragma once
// Server rows of the change feed that cannot be read: each is set aside (its family, id, reason and
// raw text kept in MedSetAside) so that the rest of its page merges and the pull goes on. A later
// copy of the row that reads replaces the entry; the entries are counted for the sync report.
#include <QList>
#include <QString>
#include <QStringList>
#include <exception>
#include <optional>
#include <stdexcept>

#include "app_export.h"
#include "core/text/js.h"
#include "data/db/clinic_db.h"

struct SetAsideRow {
    QString id;  // "" for a row that is no object or a family that is no list
    QString reason;
    QString raw;
};

namespace set_aside {

// The entry of a row that failed to read with `why`.
NUV_APP_EXPORT SetAsideRow of(const OJson& row, const std::exception& why);

// `read()` of a server row, or none when the row cannot be read: it is then added to `aside`. Only
// the failures of reading a value are caught (a type or a column the record does not take).
template <class T, class Read>
std::optional<T> read(const OJson& row, QList<SetAsideRow>& aside, Read read) {
    try {
        return read();
    } catch (const std::runtime_error& why) {
        aside.append(of(row, why));
    } catch (const OJson::exception& why) {
        aside.append(of(row, why));
    }
    return std::nullopt;
}

// The statements that keep a page's entries of the family: the earlier entries of the page's ids
// go, those of `aside` are written. Logs the rows set aside by family and id only (never their
// text, which may hold a patient's).
NUV_APP_EXPORT QList<SqlStep> steps(const QString& slug, const QString& family,
                                    const QList<SetAsideRow>& aside, const QStringList& pageIds);

}  // namespace set_aside
