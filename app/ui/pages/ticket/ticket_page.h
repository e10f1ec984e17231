#pragma once
// TicketPage: the screen of one department ticket: its head card with the status moves, the result
// section, the ticket's pictures and reports, its charges with the bill and payments, and in quick
// mode the session layout. The files: ticket_page.cpp (loading, the frame, following the sync),
// ticket_page_head.cpp (the head card, the moves, the result-ready card and the sections),
// ticket_page_charges.cpp (charges, bill, payment and invoice), ticket_page_results.cpp (the results,
// the result editor and save, printing and telling), ticket_page_session.cpp (the session layout).
#include <QCoro/QCoroTask>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "app_export.h"
#include "data/records/lab.h"
#include "data/records/lab_draft.h"
#include "data/records/med_appt.h"
#include "data/records/med_patient.h"
#include "data/records/med_result.h"
#include "data/records/used_item.h"
#include "ui/pages/attachments/attachments_controller.h"
#include "ui/parts/fold_group.h"
#include "ui/parts/page_frame.h"

class Btn;
class QScrollArea;

class NUV_APP_EXPORT TicketPage : public PageFrame {
    Q_OBJECT
  public:
    explicit TicketPage(QString apptId, QWidget* parent = nullptr);
    ~TicketPage() override;

    const QString& apptId() const { return apptId_; }
    const std::optional<MedAppt>& appt() const { return appt_; }
    const QList<MedResult>& results() const { return results_; }
    const QStringList& phrases() const { return phrases_; }
    const QString& sessionText() const { return sessionText_; }
    bool loading() const { return loading_; }
    bool busy() const { return busy_; }
    // Loads that have ended since the screen opened.
    int loads() const { return loads_; }

    // Whether the user may write this ticket's result; whether the session layout is in use.
    bool works() const;
    bool inSession() const;
    bool canCharge() const;

    // Reads everything the screen shows again; an account switched meanwhile drops the read's failure.
    // A load overtaken by a later one sets nothing: the later one read after it began.
    QCoro::Task<> load();
    // Moves the ticket to status 1, 2, 3 or 5 on a copy read again from the store.
    QCoro::Task<> move(int target);
    QCoro::Task<> addCharge();
    QCoro::Task<> removeCharge(int index);
    QCoro::Task<> issueBill();
    QCoro::Task<> takePayment();
    QCoro::Task<> printBill();
    // Opens the result editor, for a new result or to correct the newest one, and saves its draft.
    QCoro::Task<> addResult(bool correcting);
    // Stores a result (moving a waiting ticket to done), then reloads; a failure is told.
    QCoro::Task<> saveResult(QString text, std::optional<LabSheet> sheet, QList<UsedItem> used);
    QCoro::Task<> printResult(MedResult result);
    QCoro::Task<> tellReady();

  protected:
    void changeEvent(QEvent* e) override;

  private:
    void onSync();
    void redraw();
    void redrawSoon();
    // Applies `change` to the charge lines of a copy read again; refused when the ticket was billed,
    // queued for billing or ended meanwhile.
    QCoro::Task<> changeCharges(std::function<std::optional<QList<MedCharge>>(QList<MedCharge>)> change);
    QCoro::Task<> refuseChanged();

    // ticket_page_head.cpp
    QWidget* body();
    QWidget* headCard();
    QWidget* readyCard();
    QWidget* sections();
    QCoro::Task<> openFile();
    QCoro::Task<> sendToDept();

    // ticket_page_charges.cpp
    QWidget* chargesBody();

    // ticket_page_results.cpp
    QWidget* resultsBody();
    QWidget* resultBox(int index);
    // The editor's draft, or none when it closed without one or the screen closed.
    QCoro::Task<std::optional<LabDraft>> editResult(std::optional<MedResult> correcting);

    // ticket_page_session.cpp
    QWidget* sessionBody();
    QWidget* sessionBar();
    QWidget* sessionCard(int icon, int category, const QString& title, QList<QWidget*> children,
                         const QString& key, QWidget* trailing = nullptr);
    bool labPath() const;
    QCoro::Task<> addPhoto(int which);

    QString apptId_;
    std::optional<MedAppt> appt_;
    std::optional<MedPatient> patient_;
    QList<MedResult> results_;
    QList<LabEntry> labHistory_;
    QPointer<AttachmentsController> att_;
    bool loading_ = true;
    bool busy_ = false;
    int loads_ = 0;
    int loadsStarted_ = 0;
    QString approval_;
    QStringList phrases_;
    QList<UsedItem> deptUsed_;
    QList<UsedItem> sessionUsed_;
    QString sessionText_;
    QPointer<FoldGroup> fold_;
    QPointer<QScrollArea> scroll_;
    QPointer<Btn> sessionDone_;
    QMetaObject::Connection listening_;
    bool redrawQueued_ = false;
};
