#pragma once
// The sheet that records what the insurance company rejected of one bill of a sent batch, and
// whether the patient bears it or it is written off; the batch page sends the entries.
#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "app_export.h"
#include "core/text/js.h"

class Field;
class KitText;

struct NUV_APP_EXPORT ClaimRejectEntry {
    double amount = 0;  // in cents
    bool toPatient = true;
    QString note;  // trimmed
};

class NUV_APP_EXPORT ClaimRejectSheet : public QWidget {
    Q_OBJECT
  public:
    ClaimRejectSheet(const Js& line, std::function<void(ClaimRejectEntry)> onSaved,
                     QWidget* parent = nullptr);
    static QCoro::Task<std::optional<ClaimRejectEntry>> ask(QWidget* context, Js line);

    bool toPatient() const { return toPatient_; }

  private:
    QCoro::Task<> save();
    void choose(bool toPatient);

    double claimed_;
    std::function<void(ClaimRejectEntry)> onSaved_;
    Field* amount_;
    Field* note_;
    KitText* hint_;
    bool toPatient_;
};
