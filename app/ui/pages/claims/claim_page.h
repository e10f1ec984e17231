#pragma once
// One claim batch and everything done to it: sending and taking back, deleting, the company's
// payments and rejections, approval numbers before sending, closing and reopening, printing and the
// CSV export. The server makes every change; after each accepted one the page reloads the batch and
// then waits for a sync so that the bills the server changed reach this device.
#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

#include "app_export.h"
#include "core/text/js.h"
#include "ui/parts/page_frame.h"

#include "ui/billing/lazy_grid.h"

class NUV_APP_EXPORT ClaimPage : public PageFrame {
    Q_OBJECT
  public:
    // The height of one bill's row in the lazily built list.
    static constexpr int kLineHeight = 128;

    ClaimPage(QString batchId, QString companyName, QWidget* parent = nullptr);

    QCoro::Task<> load();
    // Runs one change on the server: true when it was accepted (the page then reloaded and synced).
    QCoro::Task<bool> run(std::function<QCoro::Task<Js>()> request, QString title);
    QCoro::Task<> act(QString act, QString labelKey, QString questionKey);
    QCoro::Task<> pay();
    QCoro::Task<> removePay(Js payment);
    QCoro::Task<> line(Js line);
    QCoro::Task<> csv();

    const std::optional<Js>& data() const { return data_; }
    const std::optional<QString>& error() const { return error_; }
    bool busy() const { return busy_; }
    // The kept "claim" object (empty without data).
    Js claim() const;
    LazyGrid* lines() const { return lines_; }

  protected:
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;

  private:
    void redraw();
    QWidget* content();
    QWidget* amounts();
    QWidget* lineRow(int index);
    QWidget* payments();
    QWidget* actions();

    QString id_;
    QString company_;
    std::optional<Js> data_;
    std::optional<QString> error_;
    bool busy_ = false;
    bool narrow_ = false;
    QList<Js> lineList_;
    QPointer<LazyGrid> lines_;
};
