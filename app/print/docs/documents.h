#pragma once
// The built-in documents: each a plain function of its values and of the signed-in clinic that
// returns one self-contained HTML text. None fails on missing values.
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <optional>

#include "app_export.h"
#include "core/text/js.h"

class MedPatient;
class MedVisit;
class MedAppt;
class MedDebtor;
class MedResult;
struct MedLetterhead;
struct LabEntry;

namespace documents {

// One receipt of the day cash box.
struct NUV_APP_EXPORT CashReceipt {
    std::optional<QDateTime> at;
    QString patient;
    QString fileNo;
    long long receipt = 0;
    QString collector;
    double amount = 0;
};

// One collector's line of the day cash box.
struct NUV_APP_EXPORT CashCollector {
    QString name;
    long long count = 0;
    double total = 0;
};

// What the signed consent prints; empty texts mean "not asked for".
struct NUV_APP_EXPORT ConsentInput {
    QDateTime time;
    QString title;
    QString text;
    int language = 0;  // 1 English, anything else Arabic
    QString patientName;
    QString patientSignature;
    QString guardianName, guardianRelation;
    QString procedure;
    QString doctorName, doctorLicense, doctorUser, doctorSignature;
    QString witnessName, witnessSignature;
    QString deviceName;
};

// The prescription of a visit (A5); `qrBase64` is the PNG of its verification code, or empty. It opens
// with `letterhead`, or with the session's when none is given (the letterhead editor passes its draft).
NUV_APP_EXPORT QString rxHtml(const MedPatient& patient, const MedVisit& visit, const QString& qrBase64,
                              const MedLetterhead* letterhead = nullptr);
// The invoice of the server's bill document (A5); `qrBase64` as above.
NUV_APP_EXPORT QString invoiceHtml(const Js& bill, const QString& qrBase64);
// The day cash box (A4); `day` is printed unchanged.
NUV_APP_EXPORT QString cashBoxHtml(bool wholeClinic, const QString& day, const QList<CashReceipt>& receipts,
                                   const QList<CashCollector>& collectors, double dayTotal);
// The claim batch statement of the server's batch reply (A4 landscape).
NUV_APP_EXPORT QString claimBatchHtml(const Js& batch, const QString& company);
// The debtors list in the rows' own order (A4).
NUV_APP_EXPORT QString debtorsHtml(const QList<MedDebtor>& rows, bool filtered, bool oldestFirst);
// The signed consent, in the consent's own language (A4).
NUV_APP_EXPORT QString consentHtml(const ConsentInput& in, const MedPatient& patient);
// The roll printer's test page: 80 mm wide for 576 dots, else 58 mm.
NUV_APP_EXPORT QString testReceiptHtml(const QString& printer, int widthDots, int copies,
                                       const QString& footer);

// The flat values the built-in medical report is made of, in their fixed order.
NUV_APP_EXPORT QList<std::pair<QString, QString>> reportValues(const MedPatient& patient,
                                                               const MedVisit& visit);
// The medical report (A5) of those values; an absent key counts as empty.
NUV_APP_EXPORT QString reportHtml(const QList<std::pair<QString, QString>>& values);

// A department result: A4 with lab values, else A5. `history` is the patient's lab history.
NUV_APP_EXPORT QString resultHtml(const MedPatient& patient, const MedAppt& ticket, const MedResult& result,
                                  const QList<LabEntry>& history);
// The insurance claim form of a visit from the server's bill document (A4).
NUV_APP_EXPORT QString claimFormHtml(const Js& bill, const MedPatient& patient, const MedVisit& visit,
                                     const QString& signature);
// The patient card with its PIN slip (A4); `qrBase64` is the PNG of "TM-" and the card number.
NUV_APP_EXPORT QString cardHtml(const MedPatient& patient, const QString& cardNo, const QString& pin,
                                const QString& qrBase64);
// "TM-", the first five characters, "-" and the last five of a ten-character number; others unchanged.
NUV_APP_EXPORT QString cardPretty(const QString& cardNo);

}  // namespace documents
