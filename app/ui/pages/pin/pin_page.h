#pragma once
// The PIN lock's screen: unlock with the PIN, choose and confirm one, or prove the account's
// password after too many wrong PINs; and the entry points through which the application shows it.
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QPointer>
#include <QWidget>
#include <optional>

#include "app_export.h"
#include "session/saved_cred.h"
#include "ui/nav/pop_guard.h"
#include "ui/pages/pin/pin_mode.h"

class Btn;
class KitText;
class PinKeypad;
class ShadeBox;
class QTimer;

class NUV_APP_EXPORT PinPage : public QWidget, public PopGuard {
    Q_OBJECT
  public:
    // Without an account the page is for the account signed in now.
    explicit PinPage(PinMode mode, std::optional<SavedCred> account = std::nullopt,
                     QWidget* parent = nullptr);
    ~PinPage() override;

    // Each completes when the PIN page it shows has closed, at once when it shows none. Only one
    // page for the account signed in now is shown at a time: a request made meanwhile returns at once.
    // Asks the PIN when the app comes back after a while hidden (a session other than the demo).
    static QCoro::Task<> lockIfDue();
    // Asks the PIN when the account has one and the lock is not open.
    static QCoro::Task<> require();
    // Makes the user choose a PIN when the account has none.
    static QCoro::Task<> ensureSet();
    // Closes the lock and asks the PIN; without a PIN, as ensureSet.
    static QCoro::Task<> lockNow();
    // Asks the PIN of another remembered account on the context's navigator: true only when it was
    // proven (or a new one set), false when the user went back.
    static QCoro::Task<bool> verifyFor(QWidget* context, SavedCred account);
    // Whether a page shown by the entry points above is open.
    static bool presenting();

    PinMode mode() const { return mode_; }
    // The line under the field; empty when none.
    QString message() const { return message_; }
    bool tooMany() const { return tooMany_; }
    bool offersSwitch() const { return switchOffered_; }
    // A password wait is counting down: the password cannot be submitted.
    bool passwordWaiting() const;
    // The first mode has been chosen (the account's PIN state read).
    bool started() const { return started_; }
    // The title and hint of the current mode.
    std::pair<QString, QString> texts() const;

    // The back gesture: refused for the account signed in now; for another account it ends with false.
    QCoro::Task<bool> allowPop() override;

  protected:
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    static QCoro::Task<> _present(PinMode mode);
    QCoro::Task<> start();
    void showMode(PinMode mode, std::optional<QString> message = std::nullopt);
    void applyTexts();
    void applyMode();
    void key(const QString& name);
    void submit();
    QCoro::Task<> submitCore();
    void leave(bool result);
    void focusField();
    void switchUsers();
    // Reads the account's password wait and counts it down under the field.
    QCoro::Task<> readPasswordWait();
    // Shows the seconds left of the password wait, or ends it.
    void tickPasswordWait();

    PinMode asked_;
    PinMode mode_;
    std::optional<SavedCred> account_;
    QString firstPin_;
    QString message_;
    bool tooMany_ = false;
    bool switchOffered_ = false;
    std::optional<QString> accountName_;
    bool submitting_ = false;
    bool closed_ = false;
    bool started_ = false;
    // When the running password wait ends (invalid: none runs).
    QDateTime passWaitEnds_;
    QTimer* passWaitTick_ = nullptr;

    KitText* title_ = nullptr;
    KitText* hint_ = nullptr;
    KitText* messageText_ = nullptr;
    ShadeBox* pin_ = nullptr;
    ShadeBox* password_ = nullptr;
    PinKeypad* keypad_ = nullptr;
    Btn* passOk_ = nullptr;
    Btn* forgot_ = nullptr;
    Btn* switch_ = nullptr;
    Btn* back_ = nullptr;
};
