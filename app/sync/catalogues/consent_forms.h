#pragma once
// The clinic's consent form templates: the three starters built from the localised texts, the
// clinic's own forms from the session's essentials (or, in the demo and while a registration is
// pending, from a local list), saving and removing a form, and the doctor's kept signature. UI thread.
//
// The local list is remembered for the database, owner and clinic it was read from, so the demo, a
// pending registration and a signed-in account never see each other's forms.
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <optional>

#include "app_export.h"
#include "data/records/consent_form.h"

class NUV_APP_EXPORT ConsentForms {
  public:
    // "s1", "s2", "s3" first (a stored form of that id in the starter's place), then the others.
    static QCoro::Task<QList<ConsentForm>> all();
    static QCoro::Task<QList<ConsentForm>> active();
    // The first of "c1" to "c999" no form uses, else "c" and the epoch milliseconds modulo 10^8.
    static QCoro::Task<QString> newId();
    static ConsentForm starter(const QString& id);
    // The signature as a PNG data URL; empty when none.
    static QCoro::Task<QString> signature();
    // Saves, or removes, the form; gives the refusal's text, none on success. A failed request to
    // the server reaches the caller.
    static QCoro::Task<std::optional<QString>> save(ConsentForm form, bool remove);
    // The empty text forgets the signature.
    static QCoro::Task<std::optional<QString>> saveSignature(QString png);
    // The local time now as YYYY-MM-DDTHH:MM:SS.
    static QString isoNow();

    // Copies of the local forms, which the caller may change.
    static QCoro::Task<QList<ConsentForm>> _loadLocal();
    // The clinic slug and ":consent-forms"; the whole scope and ":consent-signature".
    static QString _localKey();
    static QString _localSignKey();
    // Forgets the remembered local list (tests).
    static void _reset();

  private:
    static bool _local();
};
