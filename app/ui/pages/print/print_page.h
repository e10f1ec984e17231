#pragma once
// The print screen: runs a print job, offers the clinic's server designs of the job's kind beside the
// built-in layout, previews the chosen document, prints it through the printer router or saves it as a
// PDF in the user's Documents folder.
#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QPointer>
#include <functional>
#include <optional>

#include "app_export.h"
#include "core/text/js.h"
#include "data/records/med_appt.h"
#include "data/records/med_clinic_parts.h"
#include "data/records/med_result.h"
#include "print/designs/print_design.h"
#include "print/docs/print_source.h"
#include "print/engine/sheet.h"
#include "ui/nav/pop_guard.h"
#include "ui/parts/page_frame.h"

class Btn;
class MedDebtor;
class MedPatient;
class MedVisit;
class Picker;
class PreviewPane;
class KitText;

class NUV_APP_EXPORT PrintPage : public PageFrame, public PopGuard {
    Q_OBJECT
  public:
    // Produces the document from the kind's labels.
    using Job = std::function<QCoro::Task<PrintSource>(PrintValues labels)>;
    // Shows the folder of a saved file; the desktop's file manager unless a test sets another. False
    // when nothing could show it.
    using Revealer = std::function<bool(const QString& filePath)>;

    PrintPage(QString title, QString jobName, std::optional<QString> kind, Job job,
              std::optional<QString> note = std::nullopt, std::optional<QString> leaveAsk = std::nullopt,
              QWidget* parent = nullptr);
    ~PrintPage() override;

    // The screens that print a day's cash box document, a claim batch, the debtors list, a visit's
    // prescription and a bill. `letterhead`, when given, is the head the prescription carries instead of
    // the session's (the letterhead editor's draft).
    static PrintPage* claimBatch(const Js& reply, const QString& company);
    static PrintPage* debtors(const QList<MedDebtor>& rows, bool filtered, bool oldestFirst);
    static PrintPage* rx(const MedPatient& patient, const MedVisit& visit,
                         std::optional<MedLetterhead> letterhead = std::nullopt);
    static PrintPage* invoice(const QString& id);
    // The insurance claim form of the visit's bill, as the server has it.
    static PrintPage* claimForm(const MedVisit& visit, const MedPatient& patient);
    // The medical report of the visit as given, stored or not.
    static PrintPage* report(const MedPatient& patient, const MedVisit& visit);
    // One department result of the ticket; no server designs.
    static PrintPage* result(const MedPatient& patient, const MedAppt& ticket, const MedResult& result);
    // A new patient card and its PIN slip: the PIN is known only while this screen is open, so the
    // screen says so and asks before it is left.
    static PrintPage* card(const MedPatient& patient, const QString& cardNo, const QString& pin);
    // The cash box document as the cash page made it, for `day` (YYYY-MM-DD as the reply gives it).
    static PrintPage* cash(const QString& day, const QString& cashHtml);
    // A screen of one ready document without server designs; the print font is put in here.
    static PrintPage* document(const QString& title, const QString& jobName, const QString& html);

    static void setRevealer(Revealer revealer);

    const QString& title() const { return title_; }
    const QString& jobName() const { return jobName_; }
    const QList<PrintDesign>& designs() const { return designs_; }
    int index() const { return index_; }
    const QString& html() const { return html_; }
    const std::optional<QString>& error() const { return error_; }
    const QStringList& notices() const { return notices_; }
    bool busy() const { return busy_; }
    bool ready() const { return !html_.isEmpty() && shot_.has_value(); }
    double laidOut() const;
    int loads() const { return loads_; }
    int prints() const { return prints_; }
    // The path of the last saved PDF.
    const QString& savedPdf() const { return savedPdf_; }

    // Chooses a picker entry (as the picker does).
    void choose(int index);
    QCoro::Task<> print();
    QCoro::Task<> sharePdf();
    QCoro::Task<bool> allowPop() override;
    // Completes when the job, the first render and the first preview (or a failure) are done.
    QCoro::Task<> settled();

  private:
    QCoro::Task<> start();
    void render();
    QCoro::Task<> loadFor(double width);
    void autoPrint();
    void redraw();
    void setBusy(bool busy);

    QString title_, jobName_;
    std::optional<QString> kind_;
    Job job_;
    std::optional<QString> note_, leaveAsk_;

    QList<PrintDesign> designs_;
    PrintValues labels_;
    std::optional<PrintSource> source_;
    int index_ = 0;
    QString html_;
    std::optional<PreviewShot> shot_;
    std::optional<QString> error_;
    QStringList notices_;
    bool busy_ = true;
    bool autoPrinted_ = false;
    int generation_ = 0;  // each render; a preview of an older document is dropped
    int loads_ = 0;
    int prints_ = 0;
    QString savedPdf_;

    QPointer<PreviewPane> pane_;
    QPointer<Picker> picker_;
    QPointer<KitText> noticeLine_;
    QPointer<QWidget> bar_;
    QPointer<Btn> printBtn_, shareBtn_;
};
