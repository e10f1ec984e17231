#pragma once
// One user's role, departments and rights, saved to the clinic server in one request. Closed with
// true once the server accepted the change; the user's record is the one the users list delivered.
#include <QCoro/QCoroTask>
#include <QSet>

#include "app_export.h"
#include "core/text/js.h"
#include "ui/parts/page_frame.h"

class NUV_APP_EXPORT UserAccessPage : public PageFrame {
    Q_OBJECT
  public:
    explicit UserAccessPage(Js user, QWidget* parent = nullptr);

    bool busy() const { return busy_; }
    long long rights() const { return rights_; }
    bool custom() const { return custom_; }
    bool staff() const { return staff_; }
    QCoro::Task<> save();

  protected:
    void changeEvent(QEvent* e) override;

  private:
    bool doctor() const { return user_.b(QStringLiteral("isDoctor")); }
    bool mainUser() const { return user_.b(QStringLiteral("isMain")); }
    void redraw();
    QWidget* userCard();
    QWidget* deptsCard();
    QWidget* rightsCard();
    void toggle(long long bit, bool on);
    void setRole(bool staff);
    void roleDefaults();
    void setBusy(bool on);

    Js user_;
    bool staff_ = false;
    QSet<QString> depts_;
    long long rights_ = 0;
    long long startRights_ = 0;
    bool custom_ = false;
    bool busy_ = false;
    bool closed_ = false;
};
