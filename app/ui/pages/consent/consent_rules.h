#pragma once
// The choices of taking a consent that need no screen: the signing language and wording, what is
// still missing before saving, the filed names and captions, the paper limit, and who keeps the
// doctor's signature.
#include <QDateTime>
#include <QString>
#include <QStringList>

#include "app_export.h"
#include "data/records/consent_form.h"

namespace consent_rules {

// A paper consent may be at most 8 MiB, more than an ordinary attachment.
constexpr qint64 kPaperMax = 8'388'608;
constexpr int kCaptionMax = 120;
// The first server build that keeps consent forms and the doctor's signature.
constexpr long long kFormsServerBuild = 14;

// English (1) outside the Arabic interface when the form has English text, else Arabic (0).
NUV_APP_EXPORT int startLanguage(const ConsentForm& form, bool arabicInterface);
NUV_APP_EXPORT QString titleIn(const ConsentForm& form, int language);
NUV_APP_EXPORT QString textIn(const ConsentForm& form, int language);
// Asked by the form, or named by a placeholder in either of its texts.
NUV_APP_EXPORT bool needsProcedure(const ConsentForm& form);

// What the signers have done so far.
struct NUV_APP_EXPORT SignProgress {
    QString procedure;
    bool guardianSigns = false;
    QString guardianName;
    bool read = false;
    bool patientSigned = false;
    bool doctorSigned = false;
    QString witnessName;
    bool witnessSigned = false;
};
// The missing items' texts, in the order the signers are asked for them.
NUV_APP_EXPORT QStringList missing(const ConsentForm& form, const SignProgress& progress);
// The missing items as one line, joined by the Arabic comma.
NUV_APP_EXPORT QString missingLine(const QStringList& items);

// The title, then " · " and the trimmed procedure when there is one; at most kCaptionMax long.
NUV_APP_EXPORT QString caption(const QString& title, const QString& procedure);
// "consent-YYYY-MM-DD-HHMM.pdf" of the local time.
NUV_APP_EXPORT QString fileName(const QDateTime& at);
// The last segment of a path split at "\" or "/".
NUV_APP_EXPORT QString baseName(const QString& path);
NUV_APP_EXPORT bool isPdfName(const QString& name);

// "Signs: …": the patient or guardian always, then the doctor and the witness as the form asks.
NUV_APP_EXPORT QString signersLine(const ConsentForm& form);
// The chooser's and the list's icon of a form, and the category colour of the form at a position.
NUV_APP_EXPORT int iconOf(const QString& formId);
NUV_APP_EXPORT int catOf(int position);

// The session can keep the doctor's signature: on this device in the demo or a pending
// registration, else on a server new enough to take it, online.
NUV_APP_EXPORT bool canKeepSignature();

}  // namespace consent_rules
