#pragma once
// The accounts remembered on this device: pick one and prove its PIN to move to it without signing
// out, or leave the current account to sign in as another user.
#include <QCoro/QCoroTask>
#include <QList>
#include <QWidget>
#include <optional>

#include "app_export.h"
#include "session/saved_cred.h"
#include "ui/nav/pop_guard.h"

class BusyVeil;
class QVBoxLayout;
class Btn;

class NUV_APP_EXPORT AccountSwitchPage : public QWidget, public PopGuard {
    Q_OBJECT
  public:
    // `showAll`: the page is the root screen; no account is marked current and there is no way back.
    explicit AccountSwitchPage(bool showAll, QWidget* parent = nullptr);

    bool showAll() const { return showAll_; }
    // None until the list has been read.
    const std::optional<QList<SavedCred>>& accounts() const { return accounts_; }
    QString currentScope() const { return currentScope_; }
    // The text of the waiting veil; none while the page is idle.
    const std::optional<QString>& waiting() const { return waiting_; }

    QCoro::Task<bool> allowPop() override;

  protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    QCoro::Task<> load();
    void fill();
    void buildHeader();
    static QWidget* makeHint();
    void setWaiting(std::optional<QString> text);
    void pick(const SavedCred& account);
    QCoro::Task<> pickCore(SavedCred account);
    void add();
    QCoro::Task<> addCore();

    bool showAll_;
    std::optional<QList<SavedCred>> accounts_;
    QString currentScope_;
    std::optional<QString> waiting_;

    QVBoxLayout* outer_ = nullptr;
    QWidget* header_ = nullptr;
    QWidget* hint_ = nullptr;
    QVBoxLayout* list_ = nullptr;
    QWidget* tiles_ = nullptr;
    Btn* add_ = nullptr;
    BusyVeil* veil_ = nullptr;
};
