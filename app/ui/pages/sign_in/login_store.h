#pragma once
// One clinic the server offers for sign-in, and the filtering and choosing rules of the clinic list.
#include <QList>
#include <QString>
#include <optional>

#include "app_export.h"
#include "core/text/js.h"

struct NUV_APP_EXPORT LoginStore {
    QString slug;
    QString name;
    bool operator==(const LoginStore&) const = default;
};

namespace login_stores {
// The reply's "stores" in their order; a missing code or name is the empty text.
NUV_APP_EXPORT QList<LoginStore> fromReply(const Js& reply);
// The clinics whose lower-cased name holds the trimmed, lower-cased query (all for an empty one).
NUV_APP_EXPORT QList<LoginStore> filter(const QList<LoginStore>& all, const QString& query);
// The selection after filtering: the shown clinic with the selected code (any case), else the only
// shown clinic, else none.
NUV_APP_EXPORT std::optional<LoginStore> keep(const QList<LoginStore>& shown,
                                              const std::optional<LoginStore>& selected);
// The first shown clinic with the code (any case), or none.
NUV_APP_EXPORT std::optional<LoginStore> find(const QList<LoginStore>& list, const QString& slug);
}  // namespace login_stores
