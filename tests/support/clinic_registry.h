#pragma once
// The clinic server stand-in's shared patient registry: documents across clinics with a masked
// name, a birth year and a phone hint; a lookup gives a reference that a one-time code or the
// birth date turns into the patient's record; patient cards open the record by number and PIN. A card
// issued for a clinic's file cancels that file's earlier card and opens the file itself.
#include <QList>
#include <QString>
#include <memory>
#include <nlohmann/json.hpp>

#include "support/clinic_server.h"

namespace testing_support {

class ClinicRegistry {
  public:
    using OJson = nlohmann::ordered_json;

    struct Entry {
        QString country;
        int idType = 1;
        QString number;
        QString masked;
        int birthYear = 0;
        QString birthDate;  // yyyy-MM-dd, the answer of the birth-date check
        QString phoneHint;
        QString localId;  // the asking clinic's file of the patient; empty for none
        QString code;     // the one-time code sent to the phone
        QString cardNo;
        QString pin;
        OJson patient = OJson::object();  // as the registry hands it out, in PascalCase
    };

    // Answers "Med/RegistryLookup", "Med/RegistryOtp", "Med/RegistryReveal", "Med/RegistryCard" and
    // "Med/CardIssue".
    explicit ClinicRegistry(ClinicServer& server);
    ~ClinicRegistry();
    ClinicRegistry(const ClinicRegistry&) = delete;
    ClinicRegistry& operator=(const ClinicRegistry&) = delete;

    void add(Entry entry);
    // How many codes were sent for lookups so far.
    int codesSent() const;
    // The number of the file's card now valid, or empty.
    QString cardOf(const QString& patientId) const;
    // Its PIN, or empty.
    QString pinOf(const QString& patientId) const;

  private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace testing_support
