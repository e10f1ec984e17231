/*
 * Serves a clinic's consent forms and signature from one of two sources, which _local() picks at
 * each call: the session's essentials with the server behind them, or local key-value entries.
 * all() builds the full list that active() filters and newId() scans. save() changes one form and
 * then renews what those readers see, from the server's reply or from the rewritten local list.
 * The local list is also kept in memory under the key it was read for, and a different key makes
 * the next load read again.
 */
#include "sync/catalogues/consent_forms.h"

#include <QHash>
#include <algorithm>

#include "core/env/clock.h"
#include "core/l10n/l10n.h"
#include "core/text/format.h"
#include "data/local/app_session.h"
#include "data/local/local_store.h"
#include "net/api_client.h"

namespace {

struct KeptConsentForms {
    QString key;  // database, owner and entry key the list was read under
    // Unset means not read yet; a list that was read and found empty is set and is not read again.
    std::optional<QList<ConsentForm>> forms;
};

KeptConsentForms& keptConsentForms() {
    static KeptConsentForms k;
    return k;
}

// _localKey() names only the clinic, so the demo flag and the owner are added to tell apart lists
// stored under the same entry key in different databases.
QString consentListKey() {
    return (LocalStore::demo() ? QStringLiteral("demo|") : QStringLiteral("own|")) + LocalStore::owner() +
           u'|' + ConsentForms::_localKey();
}

// A consentColumn of the main table: 0 Arabic, 1 English, 2 French; empty for a missing key.
QString consentColumn(const QString& key, int language) {
    const std::optional<QStringList> entry = L::mainEntry(key);
    return entry ? entry->value(language) : QString();
}

// Every language other than English and French uses the Arabic column.
int consentUiColumn() {
    const QString lang = L::lang();
    return lang == QLatin1String("en") ? 1 : lang == QLatin1String("fr") ? 2 : 0;
}

bool isConsentStarterId(const QString& id) {
    return id == QLatin1String("s1") || id == QLatin1String("s2") || id == QLatin1String("s3");
}

// save() and saveSignature() report success by giving no text, so a refusal without a message
// still needs one and takes the general error text.
QString consentRefusal(const Js& reply) {
    const std::optional<QString> message = reply.message();
    return message && !message->isEmpty() ? *message : L::t(QStringLiteral("error"));
}

}  // namespace

bool ConsentForms::_local() {
    return AppSession::pendingReg() || AppSession::demo();
}

QString ConsentForms::_localKey() {
    return AppSession::clinicScope() + QStringLiteral(":consent-forms");
}

QString ConsentForms::_localSignKey() {
    return AppSession::scope() + QStringLiteral(":consent-signature");
}

void ConsentForms::_reset() {
    keptConsentForms() = KeptConsentForms();
}

QString ConsentForms::isoNow() {
    return format::iso(Clock::now()).left(19);
}

// The title follows the interface language but the text is the Arabic one: with a French interface
// the title comes from column 2, the text from column 0, and the two English fields from column 1.
// stored stays false until save() keeps a copy.
ConsentForm ConsentForms::starter(const QString& id) {
    const QString titleKey = QStringLiteral("consent.") + id + QStringLiteral(".title");
    const QString textKey = QStringLiteral("consent.") + id + QStringLiteral(".text");
    ConsentForm f;
    f.id = id;
    f.title = consentColumn(titleKey, consentUiColumn());
    f.text = consentColumn(textKey, 0);
    f.titleEn = consentColumn(titleKey, 1);
    f.textEn = consentColumn(textKey, 1);
    f.doctor = id == QLatin1String("s1");
    f.witness = false;
    f.askProc = true;
    f.autoPrint = false;
    f.active = true;
    f.stored = false;
    return f;
}

QCoro::Task<QList<ConsentForm>> ConsentForms::_loadLocal() {
    const QString key = consentListKey();
    if (!keptConsentForms().forms || keptConsentForms().key != key) {
        QCoro::Task<std::optional<OJson>> reading = LocalStore::getJson(_localKey());
        const std::optional<OJson> value = co_await reading;
        QList<ConsentForm> forms;
        if (value && value->is_array()) {
            for (const OJson& e : *value) {
                if (e.is_object()) forms.append(ConsentForm::fromJs(Js(e)));
            }
        }
        // The key was taken before the wait, so the list is filed under the session that asked for
        // it. A missing entry, or one that is not an array, is kept as an empty list.
        keptConsentForms() = KeptConsentForms{key, std::move(forms)};
    }
    QList<ConsentForm> out;
    for (const ConsentForm& f : *keptConsentForms().forms) out.append(f.copy());
    co_return out;
}

QCoro::Task<QList<ConsentForm>> ConsentForms::all() {
    QList<ConsentForm> source;
    if (_local()) {
        QCoro::Task<QList<ConsentForm>> loading = _loadLocal();
        source = co_await loading;
    } else {
        for (const Js& j : AppSession::med().consentForms) source.append(ConsentForm::fromJs(j));
    }
    QHash<QString, ConsentForm> byId;
    // When an id occurs twice, the later form wins here; this matters for the starters, the only
    // ids looked up in the hash.
    for (const ConsentForm& f : source) byId.insert(f.id, f);
    QList<ConsentForm> out;
    for (const QString id : {QStringLiteral("s1"), QStringLiteral("s2"), QStringLiteral("s3")})
        out.append(byId.contains(id) ? byId.value(id) : starter(id));
    // A source of c1 and s2 gives the built s1, the stored s2, the built s3 and then c1.
    for (const ConsentForm& f : source) {
        if (!isConsentStarterId(f.id)) out.append(f);
    }
    co_return out;
}

QCoro::Task<QList<ConsentForm>> ConsentForms::active() {
    QCoro::Task<QList<ConsentForm>> listing = all();
    QList<ConsentForm> forms = co_await listing;
    // A stopped starter is stored as inactive and takes the built one's place in all(), so it
    // drops out here instead of coming back.
    forms.removeIf([](const ConsentForm& f) { return !f.active; });
    co_return forms;
}

QCoro::Task<QString> ConsentForms::newId() {
    QCoro::Task<QList<ConsentForm>> listing = all();
    const QList<ConsentForm> forms = co_await listing;
    QSet<QString> used;
    // Inactive forms count as used, so the id of a stopped form is not given out again. With c1
    // and c3 present the result is c2.
    for (const ConsentForm& f : forms) used.insert(f.id);
    for (int n = 1; n <= 999; ++n) {
        const QString id = QStringLiteral("c") + QString::number(n);
        if (!used.contains(id)) co_return id;
    }
    co_return QStringLiteral("c") + QString::number(Clock::now().toMSecsSinceEpoch() % 100000000);
}

QCoro::Task<QString> ConsentForms::signature() {
    if (!_local()) co_return QString(AppSession::med().signature);
    QCoro::Task<std::optional<OJson>> reading = LocalStore::getJson(_localSignKey());
    const std::optional<OJson> value = co_await reading;
    co_return value ? Js::textOf(*value) : QString();
}

QCoro::Task<std::optional<QString>> ConsentForms::save(ConsentForm form, bool remove) {
    // Both checks also apply to a removal, and a blank title or text ends the call before anything
    // is sent or written.
    if (form.title.trimmed().isEmpty()) co_return L::t(QStringLiteral("consent.needTitle"));
    if (form.text.trimmed().isEmpty()) co_return L::t(QStringLiteral("consent.needText"));

    if (!_local()) {
        OJson body = form.toJson();
        if (remove) body["remove"] = true;
        QCoro::Task<Js> asking = ApiClient::consentSave(std::move(body));
        const Js reply = co_await asking;
        if (!reply.b(QStringLiteral("ok"))) co_return consentRefusal(reply);
        // Taken after the reply, so changes made to the essentials during the request are kept and
        // only the forms are replaced.
        MedEssentials med = AppSession::med();
        med.consentForms = reply.list(QStringLiteral("forms"));
        AppSession::setMed(std::move(med));
        co_return std::nullopt;
    }

    QCoro::Task<QList<ConsentForm>> loading = _loadLocal();
    QList<ConsentForm> forms = co_await loading;
    forms.removeIf([&form](const ConsentForm& f) { return f.id == form.id; });
    // A starter cannot be removed, only stopped; the clinic's own forms go.
    if (!remove || form.starter()) {
        ConsentForm saved = form.copy();
        saved.stored = true;
        // Removing s2 keeps a copy with active off; removing c4 leaves it out of the list
        // altogether.
        if (remove) saved.active = false;
        saved.updatedBy = AppSession::userName();
        saved.updatedAt = isoNow();
        forms.append(saved);
    }
    // Ids compare as text, so c10 comes before c2.
    std::sort(forms.begin(), forms.end(),
              [](const ConsentForm& a, const ConsentForm& b) { return a.id < b.id; });
    OJson list = OJson::array();
    for (const ConsentForm& f : forms) list.push_back(f.toJson());
    const QString key = consentListKey();
    QCoro::Task<> writing = LocalStore::setJson(_localKey(), std::move(list));
    co_await writing;
    // Replaced only after the write: if that raises, the remembered list still matches the earlier
    // entry.
    keptConsentForms() = KeptConsentForms{key, std::move(forms)};
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> ConsentForms::saveSignature(QString png) {
    if (_local()) {
        QCoro::Task<> writing = LocalStore::setJson(_localSignKey(), OJson(png.toStdString()));
        co_await writing;
        co_return std::nullopt;
    }
    QCoro::Task<Js> asking = ApiClient::signatureSave(png);
    const Js reply = co_await asking;
    if (!reply.b(QStringLiteral("ok"))) co_return consentRefusal(reply);
    MedEssentials med = AppSession::med();
    // The session takes the new signature only once the server has accepted it; a refusal leaves
    // the old one in use.
    med.signature = png;
    AppSession::setMed(std::move(med));
    co_return std::nullopt;
}
