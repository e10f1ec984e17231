#pragma once
// The home screen of every session: the header band with the search line, the dashboard over the
// patient list (or the quick home in quick mode), refreshed by sync, onboarding and mode events and
// whenever a screen it opened closes. The page holds its state; its work is split by concern over
// main_page*.cpp (loading, figures, band, tiles and squares, next card, banner, menu, quick home,
// quick queue).
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>
#include <chrono>
#include <functional>
#include <optional>

#include "app_export.h"
#include "data/records/med_appt.h"
#include "data/records/med_debtor.h"
#include "data/records/med_patient.h"
#include "data/store/results_inbox.h"
#include "sync/pull_counts.h"
#include "ui/pages/main/cash_days.h"
#include "ui/pages/main/main_banner.h"
#include "ui/pages/main/main_menu.h"
#include "ui/pages/main/quick_action.h"
#include "ui/quick/clinic_day.h"

class QLineEdit;
class QScrollArea;
class QTimer;
class QVBoxLayout;
class QHBoxLayout;
class PatientList;
class KitTap;

class NUV_APP_EXPORT MainPage : public QWidget {
    Q_OBJECT
  public:
    explicit MainPage(QWidget* parent = nullptr);
    ~MainPage() override;

    // What a list load was started from: the list on screen and the search index key it came from.
    struct Shown {
        QList<MedPatient> patients;
        QString indexKey;
    };

    // Read by tests and by the desk queue.
    int generation() const { return gen_; }
    int todayGeneration() const { return todayGen_; }
    int rebuilds() const { return rebuilds_; }
    bool listReady() const { return listReady_; }
    const QList<MedPatient>& patients() const { return patients_; }
    QString nextLine() const { return nextLine_; }
    QString dueText() const { return dueText_; }
    QString dueLine() const { return dueLine_; }
    int followDue() const { return followDue_; }
    int followLate() const { return followLate_; }
    const QHash<QString, int>& statusOf() const { return statusOf_; }
    const QHash<QString, double>& owed() const { return owed_; }
    const std::optional<MedAppt>& myNext() const { return myNext_; }
    // The server's copy of the cash days, and that copy with the payments taken on this device that
    // the server has not got yet: what the page shows.
    const std::optional<CashDays>& cash() const { return cash_; }
    std::optional<CashDays> shownCash() const;
    const QList<InboxItem>& unseen() const { return unseen_; }
    int newToday() const { return newToday_; }
    int dueCount() const { return dueCount_; }
    int referralsOpen() const { return referralsOpen_; }
    const std::optional<QDateTime>& firstFree() const { return firstFree_; }
    const QList<MedDebtor>& debtors() const { return debtors_; }
    const QSet<QString>& told() const { return told_; }
    // The entries the menu would list now, in order; `registrationStored` says whether a registration
    // record is kept (the menu reads it when it opens).
    QList<MenuEntry> menuEntries(bool registrationStored = false);
    // The entries of today that concern the user on the quick home, and the rows it shows.
    QList<MedAppt> queueSource() const;
    QList<MedAppt> queueRows(const QList<MedAppt>& source) const;
    QuickAction queueAction(const MedAppt& entry);

    // Work started by the page that has not finished, the search a keystroke queued included (tests
    // wait for none).
    int busy() const;
    // Forgets when the pages last received the essentials (tests); the sign-in keeps its own time.
    static void clearMemory();

  protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    friend class MainPageTestAccess;

    // ---- main_page.cpp: structure and rebuilds
    void rebuild();
    void rebuildBand();
    void rebuildBody();
    void showList();
    bool searching() const;
    int contentWidth() const;
    bool wide() const;
    QString layoutKey() const;
    // Starts page work without waiting; its failure reaches the crash log under the tag.
    void start(std::function<QCoro::Task<>()> job, const QString& tag);
    // Opens a provided screen through `_open`; nothing when it is not provided.
    void openScreen(const QString& key, const QVariantMap& args = {});
    std::function<void()> opener(const QString& key, const QVariantMap& args = {});
    QString clinicScope() const;

    // ---- main_page_loading.cpp
    QCoro::Task<> _appearing();
    QCoro::Task<> _load(bool withToday = true, bool top = false, std::optional<Shown> shown = std::nullopt);
    bool _left(const QString& owner) const;
    bool _visible() const;
    void _onPulled(const PullCounts& counts);
    void _onSync();
    void _onQuickChanged();
    void _onOnboardChanged();
    void _searchFocused();
    QCoro::Task<> _congratulateIfApproved();
    void _startPendingPoll();
    void _searchChanged();
    QCoro::Task<> _open(QWidget* screen);
    QCoro::Task<> _syncNow();
    void scrollToTop();

    // ---- main_page_figures.cpp
    QCoro::Task<> _loadToday(bool withDue = true);
    QCoro::Task<> _loadQuick(QList<MedAppt> today);
    QList<MedAppt> _mine(const QList<MedAppt>& entries) const;
    QCoro::Task<> _loadEssentials(std::chrono::milliseconds fresh);
    bool _cashOn() const;
    QCoro::Task<> _loadCash();

    // ---- main_page_band.cpp
    QWidget* _bandTop(bool wide);
    QWidget* _who(bool wide);
    QWidget* _statusChip();
    QWidget* _modePill();
    QWidget* _pill();
    QCoro::Task<> _pillInfo(QString label);
    bool _deskQueue() const;
    QWidget* _searchLine();
    void updateSearchLine();
    QWidget* _inboxStrip();

    // ---- main_page_tiles.cpp
    QList<std::pair<QString, QWidget*>> _tiles();
    QList<QWidget*> _squares(const QSet<QString>& tileKeys, bool narrow);

    // ---- main_page_next.cpp
    QWidget* _nextCard();
    QCoro::Task<> _startNext(MedAppt appt, MedPatient patient);

    // ---- main_page_banner.cpp
    QWidget* _bannerCard(const Banner& banner);
    QCoro::Task<> _bannerAction(QString action);

    // ---- main_page_menu.cpp
    QCoro::Task<> _menu();
    QCoro::Task<> _signOut();
    QCoro::Task<> _switchUsers();
    QCoro::Task<> _exitDemo();
    QCoro::Task<> _demoRole();
    QCoro::Task<> _showJoinCode(QString code);

    // ---- main_page_quick.cpp
    QWidget* _quickBuild();
    QList<QWidget*> _quickSquares(bool desk);
    QWidget* _firstFreeCard();
    QWidget* _quickPayCard();
    bool _managerView() const;
    ClinicDay _clinicDay() const;
    QWidget* _clinicToday();

    // ---- main_page_queue.cpp
    QWidget* _quickQueue(bool wide);
    QWidget* _quickRow(const MedAppt& entry, bool wide);
    QCoro::Task<> _qMove(MedAppt entry, int status);
    QCoro::Task<> _qStart(MedAppt entry);

    // ---- the patient list rows (main_page.cpp)
    QWidget* _row(const MedPatient& patient);

    // Widgets that live as long as the page.
    QVBoxLayout* root_ = nullptr;
    QWidget* band_ = nullptr;
    QWidget* bandTopHolder_ = nullptr;
    QWidget* searchRow_ = nullptr;
    QLineEdit* search_ = nullptr;
    KitTap* clearBtn_ = nullptr;
    QWidget* newPatientSlot_ = nullptr;
    QWidget* bodyRow_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* content_ = nullptr;
    QVBoxLayout* contentCol_ = nullptr;
    QWidget* dash_ = nullptr;
    QWidget* listTitle_ = nullptr;
    PatientList* list_ = nullptr;
    QWidget* focusRoom_ = nullptr;
    QWidget* deskPanel_ = nullptr;
    QTimer* searchTimer_ = nullptr;
    QTimer* pollTimer_ = nullptr;
    std::optional<Shown> searchShown_;
    QString builtLayout_;
    bool bandWide_ = false;
    bool appeared_ = false;

    // State.
    QList<MedPatient> patients_;
    bool listReady_ = false;
    bool wasSyncing_ = false;
    QString nextLine_;
    QString dueText_ = QStringLiteral("—");
    QString dueLine_;
    QList<MedAppt> today_;
    std::optional<MedAppt> myNext_;
    std::optional<MedPatient> myNextPatient_;
    int followDue_ = 0;
    int followLate_ = 0;
    QHash<QString, double> owed_;
    QHash<QString, int> statusOf_;
    std::optional<CashDays> cash_;
    std::optional<QDateTime> cashTriedAt_;
    std::pair<double, int> cashHeld_{0, 0};
    qint64 pendingSeen_ = -1;
    QList<InboxItem> unseen_;
    std::optional<QDateTime> firstFree_;
    int newToday_ = 0;
    int dueCount_ = 0;
    QList<MedDebtor> debtors_;
    bool debtorsAsked_ = false;
    int referralsOpen_ = 0;
    QSet<QString> told_;
    int gen_ = 0;
    int todayGen_ = 0;
    int rebuilds_ = 0;
    int busy_ = 0;
};
