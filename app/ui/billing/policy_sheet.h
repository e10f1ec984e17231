#pragma once
// The sheet that creates, edits or removes one of a patient's insurance policies, in memory only.
#include <QCoro/QCoroTask>
#include <QDate>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <optional>

#include "app_export.h"
#include "data/records/insurance.h"

class QVBoxLayout;

struct NUV_APP_EXPORT PolicyEdit {
    std::optional<InsCover> cover;  // the saved policy; none for a removal
    bool removed = false;
};

// Opens the sheet for the policy (none: a new one) over the context's window; completes with the
// saved policy or the removal, or none when the sheet is dismissed. UI thread.
NUV_APP_EXPORT QCoro::Task<std::optional<PolicyEdit>> editPolicy(QWidget* context,
                                                                 std::optional<InsCover> cover);

class NUV_APP_EXPORT PolicySheet : public QWidget {
    Q_OBJECT
  public:
    // `onDone` receives the outcome of a save or a removal; the sheet never closes itself.
    PolicySheet(std::optional<InsCover> cover, std::function<void(PolicyEdit)> onDone,
                QWidget* parent = nullptr);

    bool isNew() const { return isNew_; }
    const InsCover& working() const { return c_; }
    const QList<InsCompany>& offered() const { return comps_; }
    int chosen() const { return comp_; }
    QDate endDate() const { return to_; }

  private:
    // Every choice and switch redraws the whole form from the members.
    void rebuild();
    QWidget* form();
    QCoro::Task<> save();
    QCoro::Task<> remove();
    // A changed member, then a redraw.
    void edit(const std::function<void()>& change);

    std::function<void(PolicyEdit)> onDone_;
    bool isNew_;
    InsCover c_;
    QList<InsCompany> comps_;
    int comp_ = -1;
    QString member_, plan_;
    bool ownShare_ = false;
    QString pct_;
    bool ends_ = false;
    QDate to_;
    bool other_ = false;
    QString holder_, relation_;
    QVBoxLayout* box_;
    QPointer<QWidget> body_;
};
