#pragma once
// The device-wide choice of typeface for screens and printed documents.
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "app_export.h"
#include "core/env/notifier.h"

struct NUV_APP_EXPORT FontChoice {
    QString id;
    QString label;
    QString family;
    std::optional<QString> arabicFamily;
    QStringList files;        // regular, semi-bold, bold, relative to the font assets folder
    QStringList arabicFiles;  // same order; empty without an Arabic family
    bool looseLines = false;

    // The fallback family list of every text style: the Arabic family, or none.
    std::optional<QStringList> fallback() const;
};

class NUV_APP_EXPORT AppFonts {
  public:
    static const QList<FontChoice>& choices();
    static const FontChoice& byId(const std::optional<QString>& id);
    static const FontChoice& current();
    static QString family() { return current().family; }
    static std::optional<QStringList> fallback() { return current().fallback(); }
    // Fires when the current choice changes.
    static Notifier* changed();

    static QCoro::Task<> load();
    static QCoro::Task<> choose(const FontChoice& choice);

    // The folder the font files are served from: "assets/fonts" beside the application library.
    static QString assetsDir();
    // Registers every family of the choices and the icon font with the toolkit; returns
    // the number of files that could not be loaded.
    static int registerAll();

    static QString iconFamily() { return QStringLiteral("NuvSymbols"); }

  private:
    static void set(const FontChoice& choice);
};
