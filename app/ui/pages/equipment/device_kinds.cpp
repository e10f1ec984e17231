/*
 * The fixed list of kind codes and two lookups on it. Devices keep a kind as its code, while its
 * position serves the picker. label() does not check the list, so an unknown code still gives a
 * key.
 */
#include "ui/pages/equipment/device_kinds.h"

#include "core/l10n/l10n.h"

namespace device_kinds {

const QStringList& codes() {
    static const QStringList all{QStringLiteral("ct"),         QStringLiteral("mri"),
                                 QStringLiteral("echo"),       QStringLiteral("xray"),
                                 QStringLiteral("us"),         QStringLiteral("laser-eye"),
                                 QStringLiteral("laser-skin"), QStringLiteral("ecg"),
                                 QStringLiteral("endo"),       QStringLiteral("other")};
    return all;
}

QString label(const QString& code) {
    const QString key = QStringLiteral("dev.kind.") + code;
    return L::t(key);
}

int indexOf(const QString& code) {
    return static_cast<int>(codes().indexOf(code));
}

}  // namespace device_kinds
