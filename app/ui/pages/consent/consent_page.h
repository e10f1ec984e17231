#pragma once
// Taking a consent: the chooser, then the signing page or a signed paper consent, each filed as an
// attachment of kind "consent" in the patient's file (and of the visit when one is given).
#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>
#include <optional>

#include "app_export.h"
#include "data/records/med_patient.h"

namespace consent_page {

// Shows the chooser and follows the choice; true when a consent was filed. UI thread.
NUV_APP_EXPORT QCoro::Task<bool> takeConsent(QWidget* context, MedPatient patient, QString doctorUser = {},
                                             std::optional<QString> visitId = std::nullopt);
// Picks a photo or PDF of a signed paper and files it; true when filed. Refusals and failures are
// shown in an alert and file nothing.
NUV_APP_EXPORT QCoro::Task<bool> addPaperConsent(QWidget* context, MedPatient patient,
                                                 std::optional<QString> visitId);
// The steps after the file dialog, for the file at `path`.
NUV_APP_EXPORT QCoro::Task<bool> addPaperFile(QWidget* context, MedPatient patient,
                                              std::optional<QString> visitId, QString path);
// The document's PDF bytes, made by the one print engine. Failures of the engine are thrown.
NUV_APP_EXPORT QCoro::Task<QByteArray> consentPdf(QString html);

}  // namespace consent_page
