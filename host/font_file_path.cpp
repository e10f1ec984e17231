/*
 * Turns a requested font name into a path under the fonts folder by text checks alone, giving an
 * empty string at the first one that fails; an empty folder is refused as well.
 */
#include "font_file_path.h"

#include <QCoreApplication>

namespace {

bool fontNameCharAllowed(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-' ||
           u == '.' || u == '_';
}

}  // namespace

QString fontFilePath(const QString& name, const QString& fontsDir) {
    QString rest = name;
    for (qsizetype i = 0; i < rest.size(); ++i) {
        // The cut comes before the checks, so "a/b.ttf?v=1" is judged, and returned, as "a/b.ttf".
        if (rest[i] == u'?' || rest[i] == u'#') {
            rest.truncate(i);
            break;
        }
    }
    if (rest.isEmpty() || rest.size() > 160) return {};
    if (rest.contains(QStringLiteral(".."))) return {};
    int slashes = 0;
    for (QChar c : rest) {
        if (c == u'/')
            ++slashes;
        else if (!fontNameCharAllowed(c))
            return {};
    }
    // Exactly one slash means one folder and one file: "b.ttf" and "a/b/c.ttf" are both refused.
    if (slashes != 1) return {};
    if (rest.size() < 5 || !rest.endsWith(QStringLiteral(".ttf"), Qt::CaseInsensitive)) return {};
    if (fontsDir.isEmpty()) return {};
    // A leading or trailing "/" would name the folder itself or a file outside one.
    if (rest.startsWith(u'/') || rest.endsWith(u'/')) return {};
    return fontsDir + u'/' + rest;
}

QString programFontsDir() {
    const QString dir = QCoreApplication::applicationDirPath();
    if (dir.isEmpty()) return {};
    return dir + QStringLiteral("/data/assets/fonts");
}
