#pragma once
// The card of one remembered account: picture, name, clinic and user name, what waits to upload,
// and the "Current" mark; its border is the accent colour for the current account.
#include <functional>

#include "app_export.h"
#include "nuv_ui/cards/coat_card.h"
#include "session/saved_cred.h"

class NUV_APP_EXPORT AccountTile : public CoatCard {
    Q_OBJECT
  public:
    // `pending`: the count to show (none above 0 shows nothing). Keyed "sw-" and the scope.
    AccountTile(const SavedCred& account, bool current, long long pending, std::function<void()> onTap,
                QWidget* parent = nullptr);
    // "StoreName  ·  UserName" (isolated), the blank parts left out.
    static QString secondLine(const SavedCred& account);
};
