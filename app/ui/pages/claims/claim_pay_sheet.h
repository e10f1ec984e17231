#pragma once
// The sheet that records a payment the insurance company made on a sent batch; it only collects the
// entries, the batch page sends them.
#include <QCoro/QCoroTask>
#include <QDate>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "app_export.h"

class Field;
class QHBoxLayout;

struct NUV_APP_EXPORT ClaimPayEntry {
    double amount = 0;  // in cents
    QDate date;
    QString reference;  // trimmed
    QString note;       // trimmed
};

class NUV_APP_EXPORT ClaimPaySheet : public QWidget {
    Q_OBJECT
  public:
    ClaimPaySheet(double remaining, std::function<void(ClaimPayEntry)> onSaved, QWidget* parent = nullptr);
    // Opens the sheet over the context's window; nothing when it is dismissed.
    static QCoro::Task<std::optional<ClaimPayEntry>> ask(QWidget* context, double remaining);

    QDate date() const { return date_; }

  private:
    QCoro::Task<> save();
    // The date box shows the chosen day: it is made again after each pick.
    void placeDay();

    double remaining_;
    std::function<void(ClaimPayEntry)> onSaved_;
    Field* amount_;
    Field* reference_;
    Field* note_;
    QDate date_;
    QHBoxLayout* pair_;
    QPointer<QWidget> day_;
};
