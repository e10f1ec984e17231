#pragma once
// The clinic server stand-in's keeper of each clinic's pictures: "Med/PicSave" changes one item's
// icon, colour and photo and answers the clinic's whole list, "Med/Pics" hands out the photos of the
// asked keys. A new photo gets a new tag.
#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "support/clinic_server.h"

namespace testing_support {

class ClinicPics {
  public:
    struct Pic {
        QString kind;
        QString ref;  // lower case
        QString icon;
        int color = 0;
        QString tag;  // empty: no photo
        QByteArray photo;
    };

    // `clinicOf` gives a user's clinic.
    ClinicPics(ClinicServer& server, std::function<QString(const QString& userName)> clinicOf);
    ~ClinicPics();
    ClinicPics(const ClinicPics&) = delete;
    ClinicPics& operator=(const ClinicPics&) = delete;

    // The item's picture in that clinic, or none.
    std::optional<Pic> of(const QString& clinic, const QString& kind, const QString& ref) const;
    // Puts a picture in place, as if saved earlier.
    void put(const QString& clinic, Pic pic);

  private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace testing_support
