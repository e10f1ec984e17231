/*
 * Puts together one running clinic server from an HTTP server and the keepers built on it, and
 * answers the list of clinics itself. Adding a user first records the clinic in a locked table,
 * then registers the sign-in with the server. Lookups through clinicOf and the clinic list read
 * that same table on server threads.
 */
#include "support/clinic_stand_in.h"

#include <QMap>
#include <mutex>

#include "support/clinic_json.h"

namespace testing_support {

using OJson = nlohmann::ordered_json;

// Which clinic each user name belongs to; read on the server's threads.
struct ClinicStandIn::Members {
    mutable std::mutex lock;
    QMap<QString, QString> clinicOf;  // lower-cased user name -> clinic code
    QStringList clinics;              // in the order they were first named

    QString of(const QString& userName) const {
        std::lock_guard guard(lock);
        // An unknown name gives an empty string.
        return clinicOf.value(userName.toLower());
    }
};

ClinicStandIn::ClinicStandIn(int port)
    : server_(std::make_unique<ClinicServer>()), members_(std::make_shared<Members>()) {
    const std::shared_ptr<Members> members = members_;
    // Holds shared ownership, so the table outlives every copy of this function.
    const auto clinicOf = [members](const QString& userName) { return members->of(userName); };
    // Order matters from here: bills take the records and reference data, and claims take the
    // bills.
    reference_ = std::make_unique<ClinicReference>(*server_);
    records_ = std::make_unique<ClinicRecords>(*server_, clinicOf);
    bills_ = std::make_unique<ClinicBills>(*server_, *records_, *reference_, clinicOf);
    claims_ = std::make_unique<ClinicClaims>(*server_, *bills_, *reference_, clinicOf);
    labTests_ = std::make_unique<ClinicLabTests>(*server_);
    registry_ = std::make_unique<ClinicRegistry>(*server_);
    materials_ = std::make_unique<ClinicMaterials>(*server_, *reference_);
    pics_ = std::make_unique<ClinicPics>(*server_, clinicOf);
    server_->handle(QStringLiteral("MedAccount/Stores"), [members](const ClinicRequest&) {
        OJson stores = OJson::array();
        std::lock_guard guard(members->lock);
        for (const QString& slug : members->clinics)
            stores.push_back({{"slug", slug.toStdString()}, {"name", slug.toStdString()}});
        return ClinicReply::ok({{"stores", stores}});
    });
    // Listening starts last, so no request meets a half-built set of keepers.
    server_->start(port);
}

// The server stops before the keepers its handlers use go away.
ClinicStandIn::~ClinicStandIn() {
    server_->stop();
}

void ClinicStandIn::addUser(const QString& clinic, const QString& userName, const QString& password,
                            const QString& displayName, bool isAdmin) {
    {
        std::lock_guard guard(members_->lock);
        // Adding "Anna" to A, then "anna" to B leaves only B here, but both clinics stay listed.
        members_->clinicOf.insert(userName.toLower(), clinic);
        if (!members_->clinics.contains(clinic, Qt::CaseInsensitive)) members_->clinics.append(clinic);
    }
    server_->addUser(clinic, userName, password, displayName, isAdmin);
}

}  // namespace testing_support
