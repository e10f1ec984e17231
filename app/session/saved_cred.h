#pragma once
// One remembered sign-in of this workstation: clinic, user, password and what the account showed
// when it was last used, bound to the server address it was accepted by.
#include <QString>

#include "app_export.h"
#include "core/text/js.h"

struct NUV_APP_EXPORT SavedCred {
    QString slug;
    QString storeName;
    QString userName;
    QString password;
    QString secretKey;
    QString name;
    long long pending = 0;
    long long lastUsed = 0;
    // The server address the password was accepted by; a saved password is never sent elsewhere.
    // Empty for a credential typed just now, or one kept before addresses were recorded.
    QString baseUrl;

    // The eight keys in their order, then "BaseUrl".
    OJson toJson() const;
    // Throws JsTypeError when "Pending" or "LastUsed" holds something other than a number, or the
    // value is not an object.
    static SavedCred fromJson(const OJson& object);

    QString scope() const;
    QString shown() const;
    // Whether the saved password may be sent to the server the client addresses now.
    bool boundHere() const;
    // Whether the credential names a server other than the one addressed now.
    bool boundElsewhere() const;
};
