#include "ui/pages/admin/users/access_rights.h"

namespace access_rights {

long long defaults(bool doctor, bool staff) {
    if (doctor) return kBook | kCards | kBill | kStats;
    return staff ? 0 : kBook | kCards | kBill | kStats;
}

long long startRights(long long recorded, bool custom, bool doctor, bool staff) {
    if (recorded >= 0) return recorded;
    // A negative set by hand still means "everything" to the server; show it without claims.
    if (custom) return kBook | kCards | kBill | kStats | kManage;
    return defaults(doctor, staff);
}

QString sent(bool mainUser, long long rights, long long startBits, bool signedInIsMain) {
    if (mainUser) return QStringLiteral("-1");
    long long bits = rights;
    if (!signedInIsMain) bits = (bits & ~kManage) | (startBits & kManage);
    return QString::number(bits);
}

}  // namespace access_rights
