#include "core/rules/user_names.h"

#include <QRegularExpression>

#include "core/text/text_chars.h"

namespace {

// Arabic signs, vowel and Quranic marks, tatweel, soft hyphen and the invisible formatting and
// direction characters: they change how a name looks, not which name it is.
bool isDropped(char16_t c) {
    return c == 0x00AD || (c >= 0x0610 && c <= 0x061A) || (c >= 0x064B && c <= 0x065F) || c == 0x061C ||
           c == 0x0640 || c == 0x0670 || (c >= 0x06D6 && c <= 0x06DC) || (c >= 0x06DF && c <= 0x06E4) ||
           c == 0x06E7 || c == 0x06E8 || (c >= 0x06EA && c <= 0x06ED) || c == 0x180E ||
           (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x2069) ||
           c == 0xFEFF;
}

char16_t mapped(char16_t c) {
    if (const int d = text_chars::digitValue(c); d >= 0) return char16_t(u'0' + d);
    switch (c) {
        case 0x0671:
            return 0x0627;  // alef wasla -> alef
        case 0x06A9:
            return 0x0643;  // keheh -> kaf
        case 0x06CC:
            return 0x064A;  // Farsi yeh -> yeh
        default:
            return c;
    }
}

// A character class range "first-last".
QString range(char16_t first, char16_t last) {
    return QString(QChar(first)) + u'-' + QChar(last);
}

// The Arabic letters of user names: hamza to ghain and feh to yeh.
QString arabicLetters() {
    return range(0x0621, 0x063A) + range(0x0641, 0x064A);
}

// Anchored at the very end: a trailing line break must not pass.
const QRegularExpression& latinPattern() {
    static const QRegularExpression re(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z][A-Za-z0-9._-]*( [A-Za-z0-9._-]+)*")));
    return re;
}

const QRegularExpression& arabicPattern() {
    static const QRegularExpression re = [] {
        const QString ar = arabicLetters();
        const QString word = QStringLiteral("[") + ar + QStringLiteral("0-9._-]");
        return QRegularExpression(
            QRegularExpression::anchoredPattern(QStringLiteral("[") + ar + QStringLiteral("]") + word +
                                                QStringLiteral("*( ") + word + QStringLiteral("+)*")));
    }();
    return re;
}

}  // namespace

QString UserNames::clean(const QString& name) {
    QString out;
    out.reserve(name.size());
    bool pendingSpace = false;
    for (const QChar ch : name) {
        const char16_t c = ch.unicode();
        if (isDropped(c)) continue;
        if (text_chars::isWhite(c)) {
            if (!out.isEmpty()) pendingSpace = true;
            continue;
        }
        if (pendingSpace) {
            out += u' ';
            pendingSpace = false;
        }
        out += QChar(mapped(c));
    }
    return out;
}

QString UserNames::key(const QString& name) {
    QString k = clean(name);
    for (QChar& ch : k) {
        const char16_t c = ch.unicode();
        if (c >= u'A' && c <= u'Z')
            ch = QChar(char16_t(c + 32));
        else if (c == 0x0622 || c == 0x0623 || c == 0x0625 || c == 0x0671)
            ch = QChar(0x0627);
        else if (c == 0x0629)
            ch = QChar(0x0647);
        else if (c == 0x0649)
            ch = QChar(0x064A);
    }
    return k;
}

bool UserNames::same(const QString& a, const QString& b) {
    return key(a) == key(b);
}

bool UserNames::valid(const QString& name) {
    if (name.size() < 3 || name.size() > 30) return false;
    return latinPattern().match(name).hasMatch() || arabicPattern().match(name).hasMatch();
}

QString UserNames::scope(const QString& slug, const QString& name) {
    return (slug + u':' + key(name)).toLower();
}

QString UserNames::isolate(const QString& text) {
    return QChar(0x2068) + text + QChar(0x2069);
}
