/*
 * Declares the page that holds the start-up error and the function that starts again. A busy flag
 * spans each retry, and texts and colours have separate methods so that either can be renewed
 * alone.
 */
#pragma once
// The whole application when the start-up sequence failed: what happened, try again, repair data.
#include <QCoro/QCoroTask>
#include <QWidget>
#include <exception>
#include <functional>

#include "app_export.h"

class QLabel;
class QPushButton;
class QToolButton;

class NUV_APP_EXPORT StartFailedPage : public QWidget {
    Q_OBJECT
  public:
    // `retry` is called once for each accepted press, so it must not be empty and must be able to
    // run repeatedly.
    StartFailedPage(std::exception_ptr error, std::function<QCoro::Task<>()> retry,
                    QWidget* parent = nullptr);
    bool busy() const { return busy_; }

  protected:
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

  private:
    QCoro::Task<> tryAgain();
    void setBusy(bool busy);
    void applyTexts();
    void applyStyles();

    // Kept for the page's lifetime because the repair dialog is given it at each press.
    std::exception_ptr error_;
    std::function<QCoro::Task<>()> retry_;
    bool busy_ = false;
    QLabel* icon_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* safe_ = nullptr;
    QToolButton* detailsToggle_ = nullptr;
    QLabel* details_ = nullptr;
    QPushButton* retryButton_ = nullptr;
    QPushButton* repairButton_ = nullptr;
};
