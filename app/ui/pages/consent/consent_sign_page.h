#pragma once
// ConsentSignPage: a consent form filled for a patient and signed on this device by the patient (or
// a guardian) and, as the form asks, the doctor and a witness; saved as a PDF in the patient's file.
// It closes with true once the consent is filed. The page is built in consent_sign_page.cpp, its
// signature cards and bar in consent_sign_pads.cpp, the save in consent_sign_save.cpp.
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <optional>

#include "app_export.h"
#include "data/records/consent_fill.h"
#include "data/records/consent_form.h"
#include "data/records/med_patient.h"
#include "ui/pages/consent/consent_doctor.h"
#include "ui/pages/consent/consent_rules.h"
#include "ui/parts/page_frame.h"

class Btn;
class Field;
class KitText;
class QBoxLayout;
class QCheckBox;
class QLabel;
class QVBoxLayout;
class SignatureController;
class SignaturePad;

class NUV_APP_EXPORT ConsentSignPage : public PageFrame {
    Q_OBJECT
  public:
    // The images a consent is signed with are made at most this wide.
    static constexpr double kImageWidth = 900;
    static constexpr double kKeptWidth = 420;
    static constexpr int kWideFrom = 900;

    ConsentSignPage(MedPatient patient, ConsentForm form, std::optional<QString> visitId,
                    QString doctorUser = {}, QWidget* parent = nullptr);

    int language() const { return language_; }
    bool busy() const { return busy_; }
    bool keptShown() const { return keptShown_; }
    const std::optional<ConsentDoctor>& doctor() const { return doctor_; }
    QStringList missing() const;
    QString title() const { return consent_rules::titleIn(form_, language_); }
    // The form's text filled for now, as the signers read it.
    QString filledText() const;
    SignatureController* patientInk() const { return patientInk_; }
    SignatureController* doctorInk() const { return doctorInk_; }
    SignatureController* witnessInk() const { return witnessInk_; }

    // The document the consent is filed as (fonts applied), for the time given.
    QString document(const QDateTime& at, const QString& patientPng, const QString& doctorPng,
                     const QString& witnessPng) const;

  protected:
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;

  private:
    // consent_sign_page.cpp
    void build();
    // The consent's title over the patient's name, age and file number.
    void placeHeader();
    QWidget* procedureCard();
    QWidget* textCard();
    QWidget* guardianCard();
    void refreshText();
    void setLanguage(int language);
    void setGuardian(bool on);
    // The typed fields' hints in the interface's language; the fields outlive a rebuild.
    void hintFields();
    void placeColumns();
    QCoro::Task<> init();
    ConsentFill::Values values(const QDateTime& at) const;

    // consent_sign_pads.cpp
    QWidget* padCards();
    // A titled card whose pad `slot` receives; `extra` goes under the pad.
    QWidget* padCard(const QString& title, const QString& hint, QWidget* extra, QVBoxLayout** slot);
    SignaturePad* makePad(SignatureController* ink, const QString& hint, double height, const QString& key,
                          bool kept);
    void remakePads();
    QWidget* bottomBar();
    void padChanged();
    void refreshBar();
    bool iAmDoctor() const;
    bool offersKeep() const;

    // consent_sign_save.cpp
    QCoro::Task<> save();
    QCoro::Task<> fileConsent();
    void keepSignature(QString png);

    MedPatient patient_;
    ConsentForm form_;
    std::optional<QString> visitId_;
    QString doctorUser_;

    Field* proc_ = nullptr;
    Field* guardianName_ = nullptr;
    Field* guardianRel_ = nullptr;
    Field* witnessName_ = nullptr;
    SignatureController* patientInk_;
    SignatureController* doctorInk_;
    SignatureController* witnessInk_;
    int language_ = 0;
    bool guardian_ = false;
    bool read_ = false;
    bool keepMine_ = true;
    bool busy_ = false;
    bool keptShown_ = false;
    std::optional<ConsentDoctor> doctor_;

    QBoxLayout* columns_ = nullptr;
    QLabel* text_ = nullptr;
    KitText* title_ = nullptr;
    QWidget* guardianRow_ = nullptr;
    QVBoxLayout* patientSlot_ = nullptr;
    QVBoxLayout* doctorSlot_ = nullptr;
    QVBoxLayout* witnessSlot_ = nullptr;
    KitText* patientTitle_ = nullptr;
    KitText* doctorHint_ = nullptr;
    QWidget* keepBox_ = nullptr;
    KitText* missing_ = nullptr;
    Btn* save_ = nullptr;
};
