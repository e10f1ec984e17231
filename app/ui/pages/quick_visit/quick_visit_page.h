#pragma once
// QuickVisitPage: the doctor's short visit on one screen in quick mode: the patient head, vitals and
// complaint, fees and follow-up as cards, and the closing block (payer, print and pay chips, Close)
// in the bottom bar or, from 1100 wide, at the foot of a side panel beside the cards.
// The files: quick_visit_page.cpp (loading, the frame, leaving, the full editor),
// quick_visit_cards.cpp (the head, the cards and the side panel), quick_visit_close.cpp (the closing
// block and closing).
#include <QCoro/QCoroTask>
#include <QHash>
#include <QPointer>
#include <QVariant>
#include <optional>
#include <utility>

#include "app_export.h"
#include "data/records/med_appt.h"
#include "data/records/med_patient.h"
#include "data/records/med_visit.h"
#include "data/records/work_hours.h"
#include "ui/nav/pop_guard.h"
#include "ui/pages/quick_visit/quick_follow_up.h"
#include "ui/pages/quick_visit/quick_vitals.h"
#include "ui/parts/page_frame.h"

class NewerCopyBar;
class QScrollArea;
class QVBoxLayout;
class QuickDxCard;
class QuickRxCard;
class RecordWatch;
struct SplitOut;

class NUV_APP_EXPORT QuickVisitPage : public PageFrame, public PopGuard {
    Q_OBJECT
  public:
    // Wide from this window width: the side panel holds the follow-up and the closing block.
    static constexpr int kWideFrom = 1100;
    static constexpr int kSideWidth = 420;

    // No `visitId`, or one that is not stored, starts a new visit that is stored only on closing,
    // on keeping a draft or on going to the full editor.
    explicit QuickVisitPage(MedPatient patient, std::optional<QString> visitId = std::nullopt,
                            QWidget* parent = nullptr);

    // The result it is popped with when "Full visit" hands it over to the full editor: the visit id
    // to open there, none for a new visit. Null for every other result.
    static std::optional<std::optional<QString>> handoverOf(const QVariant& result);

    const MedVisit& visit() const { return visit_; }
    bool loading() const { return loading_; }
    bool busy() const { return busy_; }
    bool dirty() const { return dirty_; }
    // The extras (history, frequent items, hours, service use) have been read or given up.
    bool extrasDone() const { return extrasDone_; }
    const QuickFollowUp& followUp() const { return fu_; }
    const QString& followUpNote() const { return fuNote_; }
    const QList<MedCharge>& charges() const { return charges_; }
    bool wide() const;

    // Copies the screen into the visit; nothing is stored.
    void collect();
    // Something worth keeping was entered.
    bool hasContent() const;
    // The charges total, rounded to cents.
    double total() const;
    // Nothing edited: leave at once; else ask whether to keep a draft.
    QCoro::Task<bool> allowPop() override;
    QCoro::Task<> close();
    QCoro::Task<> full();
    // The consent chooser for the patient, signed in front of the signed-in user.
    QCoro::Task<> takeConsent();

  protected:
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;

  private:
    QCoro::Task<> load();
    // The diagnosis and prescription cards keep what they edit, so they outlive every redraw.
    void makeCards();
    QCoro::Task<> loadExtras();
    QCoro::Task<> store(int status);
    // True when every number field reads; else tells which does not, and gives false.
    QCoro::Task<bool> numbersRead();
    // Builds the header and the body anew where what they show changed (the layout, the language,
    // the loading state), else renews only the parts an edit or the extras change: the fees, the
    // follow-up, the side panel and the closing block. The cards the doctor types into stay.
    void redraw();
    void redrawSoon();
    void redrawHeader();
    // 0 while loading, 1 when the visit could not be read, 2 once it is in place.
    int drawState() const { return loading_ ? 0 : loadError_ ? 1 : 2; }
    void touch();
    void edited() { dirty_ = true; }
    void leaveWith(const QVariant& result);

    // quick_visit_cards.cpp
    QWidget* body();
    QWidget* failedBody();
    QWidget* cardList();
    QWidget* card(int cat, int icon, const QString& title, QList<QWidget*> children,
                  QWidget* trailing = nullptr);
    QWidget* head();
    QWidget* chronicChips();
    QWidget* vitalsCard();
    QWidget* vitalField(const QString& key, QString* text, const QString& label, int icon);
    // Each vital's "Previous" line under its field, once the earlier measurement is known.
    void showPrevious();
    // Puts `fresh` where `slot` stands in its layout and deletes the old one.
    void replaceCard(QPointer<QWidget>& slot, QWidget* fresh);
    void refreshCards();
    QWidget* feesCard();
    QWidget* fuChips();
    QWidget* fuNoteLine();
    QWidget* fuCard();
    QWidget* sidePanel();
    QWidget* summary();
    QCoro::Task<> setFu(int days);
    QCoro::Task<> planFollowUp();
    QCoro::Task<std::optional<QDateTime>> followUpTime();
    QCoro::Task<> moreFees();
    QCoro::Task<> sendToDepts();
    void refreshBar();

    // quick_visit_copy.cpp
    // Follows the stored copy of the visit; made once, by the constructor.
    void followCopies();
    // The vitals, lines, charges, follow-up and cards, from `visit_`.
    void fillFromVisit();
    // `visit_` is what the screen shows from now on; `saved` after its own save.
    void copyShown(bool saved = false);
    // A newer copy was stored: taken at once when nothing is edited, else announced.
    void onNewerCopy();
    // Shows the stored copy, where the user was.
    QCoro::Task<> takeStoredCopy();

    // quick_visit_close.cpp
    QWidget* closeBlock();
    QWidget* payerBlock(const std::optional<InsCover>& cover, const SplitOut& split);
    bool canPayHere() const;
    std::optional<InsCover> payCover() const;
    // What closing with pay here queues as the payment.
    double payAmount() const;
    QCoro::Task<> choosePayer(QString coverId);
    QCoro::Task<> bookFollowUp();

    MedPatient patient_;
    std::optional<QString> visitId_;
    MedVisit visit_;
    bool loading_ = true;
    std::optional<QString> loadError_;
    bool extrasDone_ = false;
    bool busy_ = false;
    bool dirty_ = false;
    bool showHistory_ = false;
    std::optional<MedVisit> lastMeasured_;
    std::optional<MedRx> lastRx_;
    QList<MedRxLine> myDrugs_;
    QList<MedDx> myDx_;
    QuickVitals vitals_;
    QList<MedRxLine> rxLines_;
    QList<MedCharge> charges_;
    QuickFollowUp fu_;
    QString fuNote_;
    bool printChip_;
    bool payChip_;
    QHash<long long, long long> serviceUse_;
    std::optional<WorkHours> hours_;
    // The closed visit as this screen last stored it, and the follow-up it booked: a Close tried
    // again after a failure stores only what changed and books what is still missing.
    std::optional<QByteArray> storedClosed_;
    std::optional<QString> bookedFollowUp_;
    QPointer<QuickDxCard> dxCard_;
    QPointer<QuickRxCard> rxCard_;
    QWidget* barHolder_ = nullptr;
    QPointer<QScrollArea> scroll_;
    // The column under each vital's field, keyed by the field's key, where its "Previous" line goes.
    QHash<QString, QPointer<QVBoxLayout>> vitalColumns_;
    QPointer<QWidget> feesCard_;
    QPointer<QWidget> fuCard_;
    QPointer<QWidget> side_;
    bool drawnWide_ = false;
    // What the header and body were built for: a change of either builds them anew.
    std::optional<std::pair<int, bool>> headerFor_;  // the state drawn and whether wide
    std::optional<bool> bodyWide_;
    bool languageChanged_ = false;
    bool redrawQueued_ = false;
    RecordWatch* watch_ = nullptr;
    NewerCopyBar* newer_ = nullptr;
};
