#pragma once
// Localisation: every text the application shows, in Arabic (default), English and French.
#include <QCoro/QCoroTask>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

#include "app_export.h"
#include "core/env/notifier.h"

class NUV_APP_EXPORT L {
  public:
    static QString t(const QString& key);
    static QString f(const QString& key, const QVariantList& args);
    // A counted text: the key, ".", and the plural form of the count in the current language (ICU's
    // rules: Arabic has six forms, English one and other, French one for 0 and 1), filled by `f`
    // with the argument, or the count when none is given.
    static QString n(const QString& key, long long count, const QVariant& arg = {});
    // A counted text whose count is one of several placeholders: the form follows `count`, the
    // placeholders take `args`.
    static QString nf(const QString& key, long long count, const QVariantList& args);
    // `nf` from the main table in a given language (printed documents).
    static QString nIn(const QString& lang, const QString& key, long long count, const QVariantList& args);
    // The plural form of a count in a language: "zero", "one", "two", "few", "many" or "other".
    static QString pluralForm(const QString& lang, long long count);
    static QString long_(const QString& key);  // `long` is a C++ keyword
    static QString tIn(const QString& lang, const QString& key);
    static QString fIn(const QString& lang, const QString& key, const QVariantList& args);
    static bool hasShort(const QString& key);
    static std::optional<QString> longOf(const QString& shown);

    // Reads "AppLang" from the preferences store; fails when the store cannot be opened.
    static QCoro::Task<> load();
    // Normalises the code ("en", "fr" kept, anything else "ar"), stores it and notifies.
    static QCoro::Task<> setLang(const QString& code);

    static QString lang();
    static bool quick();
    static void setQuick(bool on);
    static bool isRtl() { return lang() == QLatin1String("ar"); }
    static Notifier* changed();

    // The placeholder substitution of `f`, in one pass over the template.
    static QString fill(const QString& templ, const QVariantList& args);
    static QString normalizeLang(const QString& code);
    // The pattern `longOf` matches a shown text against: the short text as a literal, the first
    // occurrence of each placeholder a lazy group named "a" and its number, later ones unnamed.
    static QRegularExpression shortPattern(const QString& shortText);

    // Table access for checks of the tables themselves.
    static QStringList mainKeys();
    static QStringList shortKeys();
    static std::optional<QStringList> mainEntry(const QString& key);   // ar, en, fr
    static std::optional<QStringList> shortEntry(const QString& key);  // ar, en, fr

    static QString appName() { return QStringLiteral("NUV Clinic"); }
};
