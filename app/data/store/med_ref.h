#pragma once
// The shipped ICD-10 and drug catalogues: loading, the type-ahead searches and the allergy check.
#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include "app_export.h"
#include "data/records/drug_item.h"
#include "data/records/icd_item.h"

class NUV_APP_EXPORT MedRef {
  public:
    // The catalogue read from "assets/ref/icd10.json" on a worker at first use and kept for the run.
    // Never fails: a missing or broken file gives an empty list (the reason goes to the crash log)
    // and is not read again. UI thread.
    static QCoro::Task<QList<IcdItem>> icd();
    // The same for "assets/ref/drugs.json".
    static QCoro::Task<QList<DrugItem>> drugs();

    // At most max entries whose code starts with the query (case ignored) or whose English title
    // (case ignored) or Arabic title contains it: the specialty's entries by code first, then the
    // specialty's title matches, then other code matches, then the rest; by code within each group.
    static QCoro::Task<QList<IcdItem>> searchIcd(QString query, QString specialty, int max = 15);
    // At most max suggestions: the clinic's most prescribed lines that contain the query (when
    // recent), then catalogue drugs by name or Arabic name, names that start with the query first;
    // names and query compared folded (name_fold).
    // One suggestion per name, strength and form; one without class tags takes those of the catalogue
    // drug of the same name. Fails only when the clinic's prescriptions cannot be read.
    static QCoro::Task<QList<DrugItem>> searchDrugs(QString query, int max = 15, bool recent = true);
    // The allergy texts (as given, in their order) that the drug hits by its name or Arabic name or
    // through the English, Arabic and French synonyms of its class tags, all compared folded
    // (name_fold); texts shorter than 3 characters once trimmed never hit.
    static QStringList allergyHits(const DrugItem& drug, const QStringList& allergies);

    // The class tags the allergy check knows.
    static QStringList classKeys();

    // The parsers of the two files; throw when the text is not a JSON array of objects of the shape.
    static QList<IcdItem> _parseIcd(const QByteArray& text);
    static QList<DrugItem> _parseDrugs(const QByteArray& text);
    // Forgets both catalogues, so the next use reads the files again (tests).
    static void _reset();
};
