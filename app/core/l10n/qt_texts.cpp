/*
 * Keeps at most one translator installed in the application for Qt's own texts. Following applies
 * the language shown at that moment and then repeats the switch on each change signal. The shared
 * state names the language really in force, so asking for it again returns early.
 */
#include "core/l10n/qt_texts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

#include "core/env/notifier.h"
#include "core/l10n/l10n.h"

namespace {

struct QtTextsState {
    std::unique_ptr<QTranslator> translator;
    QString lang = QStringLiteral("en");
};

QtTextsState& qtTexts() {
    static QtTextsState state;
    return state;
}

}  // namespace

void QtTexts::follow() {
    static bool following = false;
    if (following) return;
    following = true;
    use(L::lang());
    // Connected before any screen listens, so the screens relabel with Qt's new texts in place.
    QObject::connect(L::changed(), &Notifier::changed, QCoreApplication::instance(), [] { use(L::lang()); });
}

bool QtTexts::use(const QString& lang) {
    QtTextsState& s = qtTexts();
    if (lang == s.lang) return true;
    if (s.translator) {
        QCoreApplication::removeTranslator(s.translator.get());
        s.translator.reset();
    }
    // English is recorded before loading is tried, so a failed load leaves the state true and a
    // later request for that language tries again.
    s.lang = QStringLiteral("en");
    if (lang == QLatin1String("en")) return true;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral("qtbase_") + lang,
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    QCoreApplication::installTranslator(translator.get());
    s.translator = std::move(translator);
    s.lang = lang;
    return true;
}

QString QtTexts::lang() {
    return qtTexts().lang;
}
