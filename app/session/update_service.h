#pragma once
// The once-per-run check for a newer installer: asks the description file on the clinic's local
// server (local mode) and then on the service's update site, and offers a newer build to the user
// through the hook the screens install. Installs nothing and never reports a failure.
#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>

#include "app_export.h"
#include "core/text/js.h"

class NUV_APP_EXPORT UpdateService {
  public:
    struct Offer {
        QString offered;  // version and build, "2.1.0 (40)"
        QString current;
        QUrl installer;
    };
    // Asks the user and opens the installer's address when wanted; installed by the screens. Not
    // called when no screen is shown (the hook is then absent).
    using OfferHook = std::function<QCoro::Task<>(Offer)>;

    static constexpr int limitSeconds = 10;

    UpdateService() = delete;

    static QCoro::Task<> checkOnce();
    static bool isNewer(const QString& offered, long long offeredBuild, const QString& current,
                        long long currentBuild);
    static QString fileFor(const Js& description);
    // The installer's address, only over https and only for a plain file name (letters, digits, ".",
    // "-", "_") that names the application; none otherwise.
    static std::optional<QUrl> installerUrl(const QString& source, const QString& file);
    static QStringList _sources();

    static void setOnOffer(OfferHook hook);
    // The update site's folder of the application, ending in "nuvclinic/".
    static QString site();
    // Tests: another update site, and a fresh run.
    static void setSite(QString folder);
    static void clearMemory();
};
