#pragma once
// The clinic's user accounts as the server holds them: the list with its role filters, each user's
// sheet of actions, the deleted users with their restore, and the form that adds a secretary.
// Every change is one server request; the list always shows the server's answer to the last load.
#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <functional>
#include <optional>

#include "app_export.h"
#include "core/text/js.h"
#include "ui/pages/admin/users/user_record.h"
#include "ui/parts/page_frame.h"

class NUV_APP_EXPORT UsersPage : public PageFrame {
    Q_OBJECT
  public:
    using Job = std::function<QCoro::Task<Js>()>;

    explicit UsersPage(QWidget* parent = nullptr);

    bool busy() const { return busy_; }
    const std::optional<QList<Js>>& users() const { return users_; }
    const std::optional<QString>& error() const { return error_; }
    // Replaces the list with the server's; a failure keeps it and sets the error.
    QCoro::Task<> load();
    // Runs one change unless another request runs; shows its outcome over `over` (the page when
    // null) and reloads after a success.
    QCoro::Task<> run(Job job, QPointer<QWidget> over = {});

  protected:
    void changeEvent(QEvent* e) override;

  private:
    void setBusy(bool on);
    void redraw();
    QWidget* header();
    QWidget* listBody();
    QWidget* card(const Js& user);
    QWidget* deletedCard(const Js& user);
    QCoro::Task<> openActions(Js user);
    // The task of one chosen action; not a coroutine, so each case hands over its own task.
    QCoro::Task<> act(user_record::Action action, Js user);
    QCoro::Task<> access(Js user);
    // The user's picture dialog; the list shows a saved picture at once.
    QCoro::Task<> editPic(Js user);
    QCoro::Task<> edit(Js user);
    QCoro::Task<> editDept(Js user);
    QCoro::Task<> newPassword(Js user);
    QCoro::Task<> remove(Js user);
    QCoro::Task<> openAdd();
    // The form's texts checked and sent; what is refused is told over the form, which stays.
    QCoro::Task<> add(QPointer<QWidget> form);
    QCoro::Task<> alert(QString message, QPointer<QWidget> over);

    std::optional<QList<Js>> users_;
    std::optional<QString> error_;
    bool busy_ = false;
    bool showDeleted_ = false;
    user_record::Filter filter_ = user_record::Filter::all;
    bool closed_ = false;  // the session may not manage users: nothing is loaded
    // The add form's texts, kept between openings of the form.
    QString addName_, addLogin_, addPass_;
};
