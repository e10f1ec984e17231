#pragma once
// The data repair dialog: checks and heals this device's database and, when it stays damaged,
// starts a fresh copy that carries the unsent changes over.
#include <QCoro/QCoroTask>
#include <QDialog>
#include <QPointer>
#include <exception>
#include <optional>

#include "app_export.h"

class QScrollArea;
class QVBoxLayout;

class NUV_APP_EXPORT DataRepairDialog : public QDialog {
    Q_OBJECT
  public:
    // `error`: the failure that led here, or null when the user asked for the repair.
    DataRepairDialog(QWidget* context, std::exception_ptr error);
    bool busy() const { return busy_; }
    // Whether the dialog now tells the user to sign in again: the data checked sound, or a fresh copy
    // started (not when nothing was saved to check).
    bool asksSignIn() const { return result_.value_or(false) && (doneText_.has_value() || !nothingSaved_); }

  public slots:
    // Taps outside and Escape leave the dialog open: only its close button ends it.
    void reject() override;

  protected:
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent*) override;

  private:
    QCoro::Task<> checkNow();
    QCoro::Task<> startFreshNow();
    void setBusy(bool on);
    // Lays the content and the buttons out again for the current state; the old widgets go on the
    // next turn of the loop, since a button's own tap may be what changed the state.
    void render();
    QWidget* buildContent();
    QWidget* buildButtons();
    const std::optional<QString>& detail();

    std::exception_ptr error_;
    bool busy_ = false;
    std::optional<bool> result_;
    bool nothingSaved_ = false;
    bool notChosen_ = false;  // choosing the database failed: nothing was checked
    std::optional<QString> checkText_;
    std::optional<QString> doneText_;
    std::optional<QString> detail_;
    bool detailMade_ = false;
    bool detailOpen_ = false;
    QScrollArea* scroll_ = nullptr;
    QVBoxLayout* box_ = nullptr;
    QPointer<QWidget> buttons_;
};

// Opens the dialog modally over the context's window and completes when it is closed. `error` is
// the caught failure (for instance the std::exception_ptr of a database that could not be opened)
// or null.
NUV_APP_EXPORT QCoro::Task<> showDataRepair(QWidget* context, std::exception_ptr error = nullptr);
// The same dialog for a signed-in session, without an error: completes, once it is closed, with
// whether it closed telling the user to sign in again.
NUV_APP_EXPORT QCoro::Task<bool> showDataRepairSignedIn(QWidget* context);
