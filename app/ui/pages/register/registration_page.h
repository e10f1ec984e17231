#pragma once
// The registration page: a doctor's own practice, a clinic, or a doctor joining a clinic by its
// code registers with the service, or a stored registration is corrected and sent again.
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QVariantMap>
#include <QWidget>
#include <optional>

#include "app_export.h"
#include "nuv_ui/controls/field.h"
#include "session/onboard_state.h"
#include "ui/pages/register/registration_form.h"

class BusyRing;
class Btn;
class KitText;
class QLabel;
class QScrollArea;

class NUV_APP_EXPORT RegistrationPage : public QWidget {
    Q_OBJECT
  public:
    // `kind`: 1 a doctor's own practice, 2 a clinic, 3 a doctor joining a clinic with its code.
    explicit RegistrationPage(int kind, QWidget* parent = nullptr);
    // A stored registration to correct and send again; `kind` is the record's.
    RegistrationPage(int kind, std::optional<OnboardState> record, QWidget* parent = nullptr);

    // The page the main page's screen list makes: "kind", and "record", the stored registration's
    // JSON text (OnboardState::toJson), when it is corrected and resent.
    static RegistrationPage* fromArgs(const QVariantMap& args);

    bool busy() const { return busy_; }
    // The form's values as they stand.
    const RegistrationForm& form() const { return form_; }

  protected:
    void changeEvent(QEvent* event) override;

  private:
    void fillFrom(const OnboardState& record);
    // Lays the whole page out again from its state (after a language or style change).
    void render();
    QWidget* buildColumn();
    QWidget* buildDoctorCard();
    QWidget* buildContactCard();
    QWidget* buildAccountCard();
    QWidget* textField(const QString& key, const QString& captionKey, QString* value, FieldOptions options,
                       const QString& hintKey = {});
    QWidget* passwordField(const QString& key, const QString& captionKey, QString* value,
                           const QString& hintKey = {});
    QWidget* pinField(const QString& key, const QString& captionKey, QString* value,
                      const QString& hintKey = {});
    void showPicture();
    void setBusy(bool on);

    QCoro::Task<> pickCard();
    QCoro::Task<> send();
    // Everything an accepted registration leaves on the device, in its order.
    QCoro::Task<> keep(OnboardState stored, QString userName, QString password);

    std::optional<OnboardState> record_;
    RegistrationForm form_;
    QByteArray picture_;
    QString pictureUrl_;
    bool busy_ = false;
    QScrollArea* scroll_ = nullptr;
    QWidget* header_ = nullptr;
    QPointer<KitText> cardStatus_;
    QPointer<QLabel> cardPreview_;
    QPointer<BusyRing> ring_;
    QPointer<Btn> sendButton_;
    QPointer<QWidget> column_;
};
