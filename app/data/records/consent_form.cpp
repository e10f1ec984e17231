/*
 * Converts a consent form template to and from JSON and answers small questions about it. fromJs
 * and toJson must name the same keys, because copy goes through both and a field missing from
 * either would be lost there.
 */
#include "data/records/consent_form.h"

#include "core/l10n/l10n.h"
#include "data/records/json_text.h"

namespace {

// Only an absent key counts as true; a key that is present goes by its own value, so a saved false
// survives reading back.
bool trueUnlessOtherwise(const Js& j, const QString& key) {
    return !j.has(key) || j.b(key);
}

}  // namespace

ConsentForm ConsentForm::fromJs(const Js& j) {
    ConsentForm f;
    f.id = j.s(QStringLiteral("id"));
    f.title = j.s(QStringLiteral("title"));
    f.text = j.s(QStringLiteral("text"));
    f.titleEn = j.s(QStringLiteral("titleEn"));
    f.textEn = j.s(QStringLiteral("textEn"));
    f.doctor = trueUnlessOtherwise(j, QStringLiteral("doctor"));
    f.witness = j.b(QStringLiteral("witness"));
    f.askProc = trueUnlessOtherwise(j, QStringLiteral("askProc"));
    f.autoPrint = j.b(QStringLiteral("autoPrint"));
    f.active = trueUnlessOtherwise(j, QStringLiteral("active"));
    f.updatedBy = j.s(QStringLiteral("updatedBy"));
    f.updatedAt = j.s(QStringLiteral("updatedAt"));
    f.stored = true;
    return f;
}

OJson ConsentForm::toJson() const {
    OJson o = OJson::object();
    o["id"] = jsontext::str(id);
    o["title"] = jsontext::str(title);
    o["text"] = jsontext::str(text);
    o["titleEn"] = jsontext::str(titleEn);
    o["textEn"] = jsontext::str(textEn);
    o["doctor"] = doctor;
    o["witness"] = witness;
    o["askProc"] = askProc;
    o["autoPrint"] = autoPrint;
    o["active"] = active;
    o["updatedBy"] = jsontext::str(updatedBy);
    o["updatedAt"] = jsontext::str(updatedAt);
    return o;
}

ConsentForm ConsentForm::copy() const {
    ConsentForm f = fromJs(Js(toJson()));
    // fromJs marks its result as stored and toJson leaves the flag out, so it is carried over by
    // hand.
    f.stored = stored;
    return f;
}

QString ConsentForm::shownTitle() const {
    // A title of white space alone counts as missing.
    if (L::lang() != QLatin1String("ar") && !titleEn.trimmed().isEmpty()) return titleEn;
    return title;
}

bool ConsentForm::starter() const {
    return id == QLatin1String("s1") || id == QLatin1String("s2") || id == QLatin1String("s3");
}
