/*
 * Holds the decisions the consent screens share, as functions without state of their own: which
 * language to show, what is still missing before signing, how an attachment is named and how a row
 * looks. A language is an int, where 1 is English and any other value means the main language.
 */
#include "ui/pages/consent/consent_rules.h"

#include <algorithm>

#include "core/l10n/l10n.h"
#include "data/local/app_session.h"
#include "data/records/consent_fill.h"

namespace consent_rules {

int startLanguage(const ConsentForm& form, bool arabicInterface) {
    return !arabicInterface && form.hasEnglish() ? 1 : 0;
}

QString titleIn(const ConsentForm& form, int language) {
    return language == 1 && !form.titleEn.trimmed().isEmpty() ? form.titleEn : form.title;
}

QString textIn(const ConsentForm& form, int language) {
    return language == 1 && form.hasEnglish() ? form.textEn : form.text;
}

// Both texts are searched whatever language is shown, so a mention in either one makes the
// procedure required.
bool needsProcedure(const ConsentForm& form) {
    return form.askProc || ConsentFill::mentionsProc(form.text) || ConsentFill::mentionsProc(form.textEn);
}

// An empty result means nothing is missing. The items keep the order of the checks, and names made
// only of spaces count as missing.
QStringList missing(const ConsentForm& form, const SignProgress& p) {
    QStringList out;
    const auto blank = [](const QString& s) { return s.trimmed().isEmpty(); };
    if (needsProcedure(form) && blank(p.procedure)) out << L::t(QStringLiteral("consent.proc"));
    if (p.guardianSigns && blank(p.guardianName)) out << L::t(QStringLiteral("consent.guardianName"));
    // The sentence becomes one item of a joined list, so its full stops are taken out.
    if (!p.read) out << L::t(QStringLiteral("consent.read")).remove(QLatin1Char('.'));
    // One flag covers the patient or the guardian; guardianSigns only decides whose signature is
    // named.
    if (!p.patientSigned)
        out << L::t(p.guardianSigns ? QStringLiteral("consent.guardianSign")
                                    : QStringLiteral("consent.patientSign"));
    if (form.doctor && !p.doctorSigned) out << L::t(QStringLiteral("consent.doctorSign"));
    if (form.witness && blank(p.witnessName)) out << L::t(QStringLiteral("consent.witnessName"));
    if (form.witness && !p.witnessSigned) out << L::t(QStringLiteral("consent.witnessSign"));
    return out;
}

QString missingLine(const QStringList& items) {
    return L::f(QStringLiteral("consent.missing"), {items.join(QStringLiteral("\u060C "))});
}

// Cut after joining, so a long procedure is shortened before the title is. A blank procedure adds
// no separator.
QString caption(const QString& title, const QString& procedure) {
    QString out = title;
    const QString proc = procedure.trimmed();
    if (!proc.isEmpty()) out += QStringLiteral(" · ") + proc;
    return out.left(kCaptionMax);
}

// Exact to the minute only, so two calls within one minute give the same name; it cannot serve as
// a unique key.
QString fileName(const QDateTime& at) {
    return QStringLiteral("consent-") + at.toString(QStringLiteral("yyyy-MM-dd-HHmm")) +
           QStringLiteral(".pdf");
}

// Accepts both kinds of separator. For "a/b.pdf" the cut is 1 and "b.pdf" remains; without a
// separator it is -1 and the whole name is kept.
QString baseName(const QString& path) {
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1);
}

bool isPdfName(const QString& name) {
    return name.toLower().endsWith(QLatin1String(".pdf"));
}

QString signersLine(const ConsentForm& form) {
    QStringList who{L::t(QStringLiteral("consent.patientOrGuardian"))};
    if (form.doctor) who << L::t(QStringLiteral("consent.doctorSigns"));
    if (form.witness) who << L::t(QStringLiteral("consent.witness"));
    return L::f(QStringLiteral("consent.signersLine"), {who.join(QStringLiteral(" · "))});
}

int iconOf(const QString& formId) {
    if (formId == QLatin1String("s1")) return 59206;
    if (formId == QLatin1String("s2")) return 58386;
    if (formId == QLatin1String("s3")) return 57685;
    return 59507;
}

// The second remainder handles negative positions, for which C++ gives a negative first one: -1
// becomes 5 and gives 2. Position 7 wraps to 1 and gives 1.
int catOf(int position) {
    static constexpr int kConsentCats[] = {0, 1, 3, 4, 6, 2};
    return kConsentCats[((position % 6) + 6) % 6];
}

// Follows the same tests as ConsentFormsPage::blockedReason() without the administrator test, so a
// change to one usually concerns the other.
bool canKeepSignature() {
    if (AppSession::demo() || AppSession::pendingReg()) return true;
    return !AppSession::offline() && AppSession::med().serverBuild >= kFormsServerBuild;
}

}  // namespace consent_rules
