#pragma once
// One insurance company's claims position: its months of bills not claimed yet, each able to become
// a claim batch, and its batches, each opening the batch page. Shown beside the overview in a wide
// window, else in a page of its own.
#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "app_export.h"
#include "core/text/js.h"

class QVBoxLayout;

class NUV_APP_EXPORT CompanyStatement : public QWidget {
    Q_OBJECT
  public:
    // `reloadOverview` is the overview's reload; it is called whenever batches may have changed, also
    // after this statement is gone (the overview guards itself).
    CompanyStatement(QString companyId, QString companyName, std::function<QCoro::Task<>()> reloadOverview,
                     QWidget* parent = nullptr);

    QCoro::Task<> load();
    // Asks, creates the month's batch and opens it.
    QCoro::Task<> create(Js month);

    const std::optional<Js>& data() const { return data_; }
    const std::optional<QString>& error() const { return error_; }
    bool busy() const { return busy_; }

  protected:
    void changeEvent(QEvent* e) override;

  private:
    void redraw();
    QWidget* monthBox(const Js& month);
    QWidget* batchRow(const Js& batch);
    QCoro::Task<> openBatch(QString id);

    QString id_;
    QString name_;
    std::function<QCoro::Task<>()> reloadOverview_;
    std::optional<Js> data_;
    std::optional<QString> error_;
    bool busy_ = false;
    QVBoxLayout* box_;
    QWidget* shown_ = nullptr;
};
