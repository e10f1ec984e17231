#pragma once
// PatientPage: the screen on which a patient file is created or edited. It owns the editing state,
// loads the record and its related lists, checks the form in a fixed order and writes it through
// MedStore::save. Split by concern: patient_page.cpp (state, loading, frame),
// patient_page_save.cpp (checks and the write), patient_page_cards.cpp (the fold cards and the
// personal bodies), patient_page_ids.cpp (identity rows), patient_page_safety.cpp (safety items,
// guardian and lab history), patient_page_visits.cpp (visits, referrals and device uses),
// patient_page_registry.cpp (the shared registry), patient_page_copy.cpp (newer copies stored
// elsewhere while the file is open).
#include <QCoro/QCoroTask>
#include <QDate>
#include <QHash>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <functional>
#include <optional>

#include "app_export.h"
#include "core/text/js.h"
#include "data/records/lab_sheet.h"
#include "data/records/med_appt.h"
#include "data/records/med_patient.h"
#include "data/records/med_result.h"
#include "data/records/med_visit.h"
#include "nuv_ui/controls/field.h"
#include "ui/pages/patient/patient_card_order.h"
#include "ui/pages/patient/patient_lab_list.h"
#include "ui/parts/page_frame.h"

class AttachmentsController;
class Btn;
class FoldGroup;
class NewerCopyBar;
class QScrollArea;
class RecordWatch;

// One identity document being edited: the number as typed and the message of its last check.
struct NUV_APP_EXPORT PatientIdRow {
    MedPatientIdent ident;
    int countryIx = 0;
    int typeIx = 0;
    QString number;
    std::optional<QString> error;
};

class NUV_APP_EXPORT PatientPage : public PageFrame {
    Q_OBJECT
  public:
    // No id: a new patient. `focus` names the fold card to open and scroll to once loaded.
    explicit PatientPage(std::optional<QString> patientId = std::nullopt,
                         std::optional<QString> focus = std::nullopt, QWidget* parent = nullptr);
    ~PatientPage() override;

    // True until the form is filled and shown.
    bool loading() const { return loading_; }
    const MedPatient& patient() const { return patient_; }

    // Checks one identity row: none when its number is blank or valid, else the check code
    // ("id.len", …), whose text is then shown under the row.
    std::optional<QString> validate(PatientIdRow& row);

  protected:
    void changeEvent(QEvent* e) override;

  private:
    // patient_page.cpp
    // The list reads of the patient, all asked for at once; the visits and tickets are taken first,
    // as their cards need nothing else.
    struct RelatedReads {
        QCoro::Task<QList<MedVisit>> visits;
        QCoro::Task<QList<MedAppt>> tickets;
        QCoro::Task<QSet<QString>> resulted;
        std::optional<QCoro::Task<QMap<QString, MedResult>>> results;
        QCoro::Task<QList<LabEntry>> labs;
    };
    QCoro::Task<> load();
    void fill(const MedPatient& p);
    QCoro::Task<> loadVisits();
    // The attachments' read by their controller, made at the first.
    QCoro::Task<> loadAttachments(const QString& id);
    static RelatedReads readRelated(const QString& id);
    // Awaits the visits and tickets and takes them; false when the page went meanwhile.
    QCoro::Task<bool> takeVisits(RelatedReads& reads);
    // Awaits the results and the lab history and takes them; false when the page went meanwhile.
    QCoro::Task<bool> takeResults(RelatedReads& reads);
    void rebuild();
    void rebuildLater();
    void redrawHeader();
    void redrawFooter();
    void scrollToFocus();
    bool isNew() const { return !patientId_.has_value(); }
    bool stored() const { return patientId_.has_value() && !patient_.Id.isEmpty(); }
    PatientIdRow newIdRow(const QString& country) const;
    // The empty document row a file without documents starts with, in the clinic's country.
    void addBlankIdRow();
    // A one-line field on a text of the state; the widget is made anew on every redraw.
    Field* field(QString& slot, const QString& key, FieldOptions options = {});
    // The saved scroll position and focused field come back after the body is made anew.
    void restoreView(int scrolled, const QString& focusKey, int cursor);

    // patient_page_save.cpp
    QCoro::Task<> save();
    QCoro::Task<> saveCore();
    QCoro::Task<bool> store();
    QCoro::Task<bool> refuse(QStringList cards, const QString& message);

    // patient_page_cards.cpp
    PatientCardFacts cardFacts() const;
    QWidget* column();
    // While the lists are read: the cards that show none of them, taken by the first column.
    // Makes those of `keys` the page shows and has not made yet, for the column to take.
    void makeEarlyCards(const QStringList& keys);
    void dropEarlyCards();
    QWidget* notices();
    QWidget* card(const QString& key);
    QWidget* idsBody();
    QWidget* identityBody();
    QWidget* contactBody();
    QWidget* insuranceBody();
    QWidget* attachmentsBody();
    QWidget* otherBody();

    // patient_page_ids.cpp
    QWidget* idRow(int index, bool narrow);

    // patient_page_visits.cpp
    QWidget* visitsBody();
    QWidget* ticketsBody();
    QWidget* devicesBody();
    QCoro::Task<> sendToDepts();
    // The ticket's screen; the lists are read again when it closes.
    QCoro::Task<> openTicket(QString ticketId);
    // A device use: on today's own draft visit when there is one, else a new visit, at its device list.
    QCoro::Task<> addDevice();
    // The visit's screen (a new visit without an id); the lists are read again when it closes.
    QCoro::Task<> openVisit(std::optional<QString> visitId);

    // patient_page_registry.cpp
    // Why a server action cannot run now (demo, pending registration, offline, no registry right).
    std::optional<QString> registryBlock(bool needRegistry, const QString& offlineKey) const;
    // The accepted reply, or nothing after the failure or refusal has been told.
    QCoro::Task<std::optional<Js>> registryCall(QString title, QString offlineKey,
                                                std::function<QCoro::Task<Js>()> call);
    QCoro::Task<> registryLookup();
    QCoro::Task<> cardLookup();
    // Asks the server for a new card of the stored file and opens its print screen, the only place
    // its PIN is shown.
    QCoro::Task<> issueCard();
    QCoro::Task<> useRegistryRecord(QString title, OJson record);
    void takeFromRegistry(const OJson& record);
    QCoro::Task<> linkStored(QString title, OJson record);
    QCoro::Task<> openLocal(QString title, QString localId);

    // patient_page_copy.cpp
    // Follows the stored copy of the file; made once, by the constructor.
    void followCopies();
    // The form as the user has it, in one text: it differs from `filled_` once anything was changed.
    QString formPrint() const;
    // The stored copy and the form are what the page shows from now on; `saved` after its own save.
    void copyShown(bool saved = false);
    // A newer copy was stored: taken at once into an untouched form, else announced.
    void onNewerCopy();
    // Fills the form from the stored copy, where the user was.
    QCoro::Task<> takeStoredCopy();

    // patient_page_safety.cpp
    QWidget* safetyBody();
    QWidget* guardianBody();
    QWidget* labBody();
    static PatientLabList::Row labRow(const LabSeries& series);
    QCoro::Task<> labHistory(LabSeries series);
    QCoro::Task<> addSafety(int kind, QString titleKey);
    QCoro::Task<> pickGuardian();

    std::optional<QString> patientId_;
    std::optional<QString> focus_;

    MedPatient patient_;
    bool loading_ = true;
    FoldGroup* fold_ = nullptr;
    // The patient's attachments; made once the file has an id.
    AttachmentsController* att_ = nullptr;
    QPointer<QWidget> focusCard_;
    QPointer<QScrollArea> scroll_;
    Btn* save_ = nullptr;
    QWidget* footer_ = nullptr;
    QString name_, nameEn_, father_, mother_, phone_, phone2_, city_, address_, relation_, notes_;
    int gender_ = 0;
    int countryIx_ = 0;
    int bloodIx_ = 0;
    std::optional<QString> region_;
    bool hasBirth_ = true;
    bool deceased_ = false;
    QDate birth_;
    std::optional<QString> guardianId_;
    QString guardianName_;
    QList<PatientIdRow> ids_;
    QList<MedSafetyItem> safety_;
    QList<InsCover> covers_;
    QList<MedVisit> visits_;
    int visitCount_ = 0;
    std::optional<QDate> lastVisit_;
    QList<MedAppt> tickets_;
    QSet<QString> resulted_;
    QMap<QString, MedResult> results_;
    QList<LabSeries> labs_;
    bool saving_ = false;
    bool linking_ = false;
    bool redrawQueued_ = false;
    QHash<QString, QWidget*> early_;
    bool earlyNarrow_ = false;
    // Where a body just made is to be scrolled back to, until it is.
    std::optional<int> keptScroll_;
    RecordWatch* watch_ = nullptr;
    NewerCopyBar* newer_ = nullptr;
    QString filled_;
};
