#pragma once
// Which palette is in force: the device's at start-up, the signed-in user's after sign-in.
#include <QCoro/QCoroTask>
#include <QString>
#include <memory>
#include <optional>

#include "app_export.h"
#include "core/text/js.h"
#include "nuv_ui/theme/nuv_palette.h"

// The owner's side of the choice: the signed-in owner's key-value entries of the local database.
class NUV_APP_EXPORT ThemeUserStore {
  public:
    virtual ~ThemeUserStore() = default;
    // The lower-cased owner scope; empty when none is selected.
    virtual QString owner() const = 0;
    virtual QCoro::Task<OJson> getJson(QString key) = 0;
    virtual QCoro::Task<> setJson(QString key, OJson value) = 0;
};

class NUV_APP_EXPORT ThemeChoice {
  public:
    // Reads "theme.device", remembers it and applies its palette (teal when absent or unknown).
    static QCoro::Task<> loadDevice();
    // Applies the palette at once, then stores it for the owner (when there is one) and the device.
    static QCoro::Task<> choose(const NuvPalette& palette);
    // The palette's display name: the text of "theme." and its id.
    static QString name(const NuvPalette& palette);
    // Applies the signed-in owner's palette and remembers it for the device.
    static QCoro::Task<> loadUser();
    // Stores the palette id as the device's.
    static QCoro::Task<> _remember(const NuvPalette& palette);

    // The id last stored under "theme.device" in this process.
    static std::optional<QString> deviceId();
    // Plugs in the owner's store; none means no owner is ever selected.
    static void setUserStore(std::shared_ptr<ThemeUserStore> store);
};
