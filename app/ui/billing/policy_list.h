#pragma once
// A patient's insurance policies as the patient file shows them: one row per policy with its state,
// and the button that adds one. Edits the host's list in memory; the host saves it with the patient.
#include <QCoro/QCoroTask>
#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

#include "app_export.h"
#include "data/records/insurance.h"

class QVBoxLayout;

class NUV_APP_EXPORT PolicyList : public QWidget {
    Q_OBJECT
  public:
    // `covers` belongs to the host and outlives the list; `onChanged` runs once after each change
    // the list makes to it. Rows open the sheet and the add button shows only when `editable`.
    PolicyList(QList<InsCover>* covers, std::function<void()> onChanged, bool editable,
               QWidget* parent = nullptr);

    // Redraws from the host's list (after the host changed it itself).
    void refresh();
    // The row's state as its pill names it, for policy `cover` today.
    static QString stateText(const InsCover& cover);
    // Valid today with a known active company.
    static bool usableToday(const InsCover& cover);

  private:
    QWidget* row(int index);
    // Edits the policy at `index`, or adds one for none; the list changes only after a result.
    QCoro::Task<> editAt(std::optional<int> index);
    QList<InsCover>* covers_;
    std::function<void()> onChanged_;
    bool editable_;
    QVBoxLayout* box_;
};
