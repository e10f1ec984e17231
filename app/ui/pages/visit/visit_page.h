#pragma once
// VisitPage: the full visit editor of one patient's visit, new or stored: its head, a column of
// folding cards and the bottom bar that saves a draft, closes (or amends), prints and cancels.
// The files: visit_page.cpp (loading, the frame, leaving), visit_page_cards.cpp (the head and the
// cards), visit_page_template.cpp (the specialty fields), visit_page_dx.cpp (the diagnoses),
// visit_page_rx.cpp (the prescription), visit_page_devices.cpp (the devices used), visit_page_save.cpp
// (collecting, storing, cancelling, printing, the bottom bar), visit_page_dental.cpp (the dental chart
// and treatment plan), visit_page_follow_up.cpp (booking the follow-up of a closed visit),
// visit_page_history.cpp (the earlier record), visit_page_copy.cpp (newer copies stored elsewhere
// while the editor is open). The charges card and the visit's bill are
// VisitChargesCard, VisitBillingBlock and VisitBilling, which work on this editor's state.
#include <QCoro/QCoroTask>
#include <QPointer>
#include <exception>
#include <optional>

#include "app_export.h"
#include "core/text/js.h"
#include "data/records/med_clinic_parts.h"
#include "data/records/med_patient.h"
#include "data/records/med_visit.h"
#include "ui/nav/pop_guard.h"
#include "ui/pages/attachments/attachments_controller.h"
#include "ui/pages/visit/visit_dental.h"
#include "ui/pages/visit/visit_form.h"
#include "ui/pages/visit/visit_template.h"
#include "ui/parts/fold_group.h"
#include "ui/parts/page_frame.h"
#include "ui/patient_history/patient_history.h"

class Field;
class KitText;
class NewerCopyBar;
class RecordWatch;
class VisitHistoryPanel;
class QScrollArea;
class QScrollBar;
class VisitBilling;

class NUV_APP_EXPORT VisitPage : public PageFrame, public PopGuard {
    Q_OBJECT
    friend class VisitBilling;
    friend class VisitBillingBlock;
    friend class VisitChargesCard;

  public:
    // No `visitId`, or one that is not stored, opens a new visit that exists only here until saved.
    VisitPage(MedPatient patient, std::optional<QString> visitId = std::nullopt, bool openDevices = false,
              QWidget* parent = nullptr);

    const MedVisit& visit() const { return visit_; }
    bool loading() const { return loading_; }
    bool viewOnly() const { return viewOnly_; }
    bool busy() const { return busy_; }
    bool edited() const { return edited_; }
    int templateIndex() const { return tplIndex_; }
    const std::optional<MedVisit>& previousVisit() const { return prevVisit_; }
    const VisitForm& form() const { return form_; }
    const QList<TemplateField>& templateFields() const { return fields_; }
    const QList<MedDx>& frequentDx() const { return freqDx_; }
    FoldGroup* fold() const { return fold_; }
    VisitBilling* billing() const { return billing_; }

    // A device as the device choice lists it: name, kind, department and room.
    static QString deviceEntry(const MedDeviceItem& device);

    // Writes the form into the visit; nothing is stored.
    void collect();
    // Stores the visit (Status 1 when `close`), asking the amendment reason of a closed visit, and
    // closes the screen; the close rule, a refused reason or a failure keep it open.
    QCoro::Task<> save(bool close);
    // Asks the reason and stores the visit cancelled.
    QCoro::Task<> cancel();
    // False, once told, when a price, discount or plan cost is typed but is no amount: nothing is
    // stored or queued then. True when every one reads.
    QCoro::Task<bool> moneyRead();
    // The print choice: the prescription or the medical report of the form as shown.
    QCoro::Task<> print();
    // Nothing edited: leave at once; else ask to keep a draft first.
    QCoro::Task<bool> allowPop() override;
    // Writes the treatment plan into the template values and gives its procedures marked done.
    QList<DentalDoneRow> donePlanRows();

  protected:
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;

  private:
    QCoro::Task<> load();
    QCoro::Task<> refreshFrequent();
    // The status, the view-only rule, the template values and the form, from `visit_`.
    void fillFromVisit();
    void fill();
    void redraw();
    // A redraw after the handler that asked for it has returned (its widget goes with the redraw).
    void redrawSoon();
    // Puts the rebuilt body back at the scroll position it had, once it is laid out tall enough.
    static void keepScroll(QScrollBar* bar, int value);
    void markEdited() { edited_ = true; }
    QCoro::Task<> persist();
    // True when every number field reads; else tells which does not, and gives false.
    QCoro::Task<bool> numbersRead();
    void leave();
    bool medical() const;

    // visit_page_cards.cpp
    QWidget* head();
    QWidget* cards();
    QWidget* whenBody();
    QWidget* vitalsBody();
    QWidget* clinicalBody();
    QWidget* chargesBody();
    QWidget* planBody();
    QWidget* failedBody();
    QString templateName(int index) const;
    // A one-line number input of the vitals grid bound to `text`.
    Field* vitalField(const QString& key, QString* text, bool followsBmi = false);
    QWidget* area(const QString& key, QString* text);
    QCoro::Task<> sendToDept();

    // visit_page_template.cpp
    void setTemplate(int index);
    QWidget* templateBody();
    QWidget* fieldInput(int index);

    // visit_page_dx.cpp
    QWidget* dxBody();
    QCoro::Task<> addDx();

    // visit_page_rx.cpp
    QWidget* rxBody();
    QWidget* rxCard(int row);
    QCoro::Task<> addDrug();
    QCoro::Task<> repeatRx();

    // visit_page_devices.cpp
    QWidget* devicesBody();
    QCoro::Task<> addDevice();
    void showDevices();
    QCoro::Task<> openDevicesPage();
    // visit_page_save.cpp
    QWidget* bottomBar();
    void refreshBar();

    // visit_page_dental.cpp
    bool dentalShown() const;
    // The plan's rows from the template values, none under a template without the chart.
    void buildPlan();
    void collectPlan();
    QString planTotalText() const;
    QList<QWidget*> dental();
    QWidget* teethRow(const QList<int>& teeth);
    QWidget* tooth(int number);
    QCoro::Task<> pickToothState(int number);
    QWidget* planRow(int row);

    // visit_page_follow_up.cpp
    bool asksFollowUp() const;
    // Asks to book the follow-up date and books it on yes; a failed booking reaches the caller.
    QCoro::Task<> offerFollowUp();

    // visit_page_copy.cpp
    // Follows the stored copy of the visit; made once, by the constructor.
    void followCopies();
    // `visit_` is what the editor shows from now on; `saved` after its own save.
    void copyShown(bool saved = false);
    // A newer copy was stored: taken at once when nothing is edited, else announced.
    void onNewerCopy();
    // Shows the stored copy, where the user was.
    QCoro::Task<> takeStoredCopy();

    // visit_page_history.cpp
    // Loaded, with a patient, for a user who sees medical data.
    bool historyShown() const;
    // The record beside the cards, from 1100 wide.
    bool historyWide() const;
    PatientHistory::OnOpen openOldAction();
    QWidget* historyButton();
    // The scrolling cards with the record panel at their end side when wide, else the cards alone.
    QWidget* besideHistory(QWidget* cards);
    QCoro::Task<> showHistory();
    QCoro::Task<> openOld(QString visitId);

    MedPatient patient_;
    std::optional<QString> visitId_;
    bool openDevices_;
    MedVisit visit_;
    bool stored_ = false;  // the visit was read from the store
    bool loading_ = true;
    std::optional<QString> loadError_;
    bool viewOnly_ = false;
    bool busy_ = false;
    bool edited_ = false;
    int origStatus_ = 0;
    int tplIndex_ = 0;
    OJson tplValues_ = OJson::object();
    QList<TemplateField> fields_;
    std::optional<MedVisit> prevVisit_;
    QList<MedDx> freqDx_;
    QList<MedRxLine> freqDrugs_;
    VisitForm form_;
    QPointer<FoldGroup> fold_;
    QPointer<AttachmentsController> att_;
    QPointer<KitText> bmi_;
    QPointer<QScrollArea> scroll_;
    QWidget* barHolder_ = nullptr;
    bool drawnNarrow_ = false;
    bool redrawQueued_ = false;
    QList<DentalPlanRow> planRows_;
    bool primaryTeeth_ = false;
    QPointer<KitText> planTotal_;
    VisitBilling* billing_;
    QPointer<VisitHistoryPanel> historyPanel_;
    bool drawnWide_ = false;
    RecordWatch* watch_ = nullptr;
    NewerCopyBar* newer_ = nullptr;
};
