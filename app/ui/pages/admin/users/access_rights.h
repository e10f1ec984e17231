#pragma once
// The rights a user is given on the access page: the role's defaults, the bit set the page starts
// from and the one it sends.
#include <QString>

#include "app_export.h"

namespace access_rights {

constexpr long long kBook = 1, kCards = 2, kBill = 4, kStats = 8, kManage = 16, kClaims = 32;

// 15 for a doctor (whatever the role) and for reception, 0 for department staff.
NUV_APP_EXPORT long long defaults(bool doctor, bool staff);

// The bit set the switches start from. A record whose rights were never set by hand may carry -1,
// which the server reads as everything but claims, administration included; it starts from the
// role's defaults with the administration bit off, so what the switches show is what is sent.
NUV_APP_EXPORT long long startRights(long long recorded, bool custom, bool doctor, bool staff);

// The "rights" field: "-1" for the clinic's main user; otherwise the explicit bit set. Only the
// clinic's main user may change the administration bit: for anyone else it stays as `startBits` had it.
NUV_APP_EXPORT QString sent(bool mainUser, long long rights, long long startBits, bool signedInIsMain);

}  // namespace access_rights
