#pragma once
// The sign-in page: the clinics the chosen server offers, user name and password, the choice between
// the cloud server and one on the clinic's network, and, for a device that remembers accounts,
// offline sign-in, account switching and data repair.
#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <exception>
#include <functional>
#include <optional>

#include "app_export.h"
#include "ui/pages/sign_in/login_store.h"

class Btn;
class BusyRing;
class KitTap;
class KitText;
class NetBadge;
class Picker;
class QBoxLayout;
class QHBoxLayout;
class QVBoxLayout;
class ShadeBox;

class NUV_APP_EXPORT LoginPage : public QWidget {
    Q_OBJECT
  public:
    // `message` is shown once the page is shown (unless another error is); `error`, when set, opens
    // the data repair dialog for it after the first frame; `fromSwitch`: opened by the account switch
    // page's "sign in as another user", so the saved user name is not filled in and back returns.
    LoginPage(QString message, bool fromSwitch, std::exception_ptr error, QWidget* parent = nullptr);
    ~LoginPage() override;

    // What ends the process after the close question was answered yes (tests replace it).
    static void setAppEnder(std::function<void()> ender);
    // The platform reported its connections: true when any is other than none.
    void connectivityChanged(bool anyConnection);

    const QList<LoginStore>& allStores() const { return all_; }
    const QList<LoginStore>& shownStores() const { return shown_; }
    const std::optional<LoginStore>& selectedStore() const { return selected_; }
    std::optional<bool> online() const { return online_; }
    bool busy() const { return busy_; }
    bool connectionOpen() const { return connOpen_; }
    bool accountsRemembered() const { return remembered_; }
    std::optional<QString> errorText() const { return error_; }
    QString versionLine() const { return version_; }
    // The page's start after its first frame has run to its end.
    bool appeared() const { return appearedDone_; }

  protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    // Page parts.
    void buildTopRow(QVBoxLayout* col);
    void buildSignInCard(QVBoxLayout* col);
    void buildConnectionCard(QVBoxLayout* col);
    void applyTexts();
    void refresh();
    void rebuildPicker();

    // The page's state, each change redrawn only while the page is shown.
    void setBusy(bool on);
    void showError(std::optional<QString> text);
    void setNet(std::optional<bool> online);
    void bindStores();
    void selectStore(const QString& slug);
    void toStart();
    void openRepair(std::exception_ptr error);

    QCoro::Task<> appearing();
    QCoro::Task<> appearingSteps();
    QCoro::Task<> loadStores();
    QCoro::Task<> serverDown(std::exception_ptr failure);
    QCoro::Task<> saveUrl();

    // Actions.
    void spawn(std::function<QCoro::Task<>(LoginPage*)> action);
    QCoro::Task<> login();
    QCoro::Task<> loginOnline(LoginStore store);
    QCoro::Task<> loginWithoutList();
    QCoro::Task<> loginOffline();
    QCoro::Task<bool> tryOffline(bool quiet);
    bool localFault(std::exception_ptr error);
    QCoro::Task<qint64> pendingAll();
    QCoro::Task<> switchMode(QString mode);
    QCoro::Task<> switchUsers();
    QCoro::Task<> closeApp();
    QCoro::Task<> lang();
    QCoro::Task<> back();
    void resetStores();

    QString message_;
    bool fromSwitch_;
    std::exception_ptr startError_;

    QList<LoginStore> all_;
    QList<LoginStore> shown_;
    std::optional<LoginStore> selected_;
    std::optional<bool> online_;
    bool busy_ = false;
    bool connOpen_ = false;
    bool remembered_ = false;
    std::optional<QString> error_;
    QString version_;
    bool appeared_ = false;
    bool appearedDone_ = false;
    std::optional<bool> lastConnectivity_;
    // Only the latest clinic load applies its answer.
    int loadGeneration_ = 0;
    QString pickerFor_;

    Btn* back_ = nullptr;
    NetBadge* badge_ = nullptr;
    Btn* langBtn_ = nullptr;
    KitTap* close_ = nullptr;
    KitText* product_ = nullptr;
    KitText* title_ = nullptr;
    KitText* hint_ = nullptr;
    KitText* storeLabel_ = nullptr;
    ShadeBox* search_ = nullptr;
    QHBoxLayout* pickerRow_ = nullptr;
    Picker* picker_ = nullptr;
    KitTap* reload_ = nullptr;
    KitText* userLabel_ = nullptr;
    ShadeBox* user_ = nullptr;
    KitText* passLabel_ = nullptr;
    ShadeBox* pass_ = nullptr;
    QWidget* errorBox_ = nullptr;
    KitText* errorLine_ = nullptr;
    Btn* signIn_ = nullptr;
    Btn* offline_ = nullptr;
    Btn* switchUsers_ = nullptr;
    Btn* repair_ = nullptr;
    BusyRing* spinner_ = nullptr;
    KitTap* connLine_ = nullptr;
    KitText* connText_ = nullptr;
    QWidget* connBody_ = nullptr;
    KitText* serverLabel_ = nullptr;
    Btn* modeCloud_ = nullptr;
    Btn* modeLocal_ = nullptr;
    QWidget* localBody_ = nullptr;
    KitText* urlLabel_ = nullptr;
    ShadeBox* url_ = nullptr;
    Btn* saveUrl_ = nullptr;
    KitText* localHint_ = nullptr;
    KitText* versionText_ = nullptr;
};
