/*
 * Checks identity numbers against a built-in table and brings typed numbers and phones to one
 * form. The validation expects text that normalize has already treated, because it counts
 * separators towards the length and takes only ASCII digits as digits. The phone form builds on
 * the same normalization and adds the calling code, while isPhoneText looks at the text as typed.
 */
#include "core/rules/med_id_rules.h"

#include <QHash>

#include "core/text/text_chars.h"

const QList<MedIdFormat>& MedIdRules::formats() {
    // Built once and never changed, so the pointers that find returns into it stay valid.
    static const QList<MedIdFormat> table = {
        {u"SY"_qs, 1, u"الرقم الوطني"_qs, u"National number"_qs, 11, 11, true, {}},
        {u"SY"_qs, 4, u"دفتر العائلة"_qs, u"Family book"_qs, 1, 20, false, {}},
        {u"SA"_qs, 1, u"الهوية الوطنية"_qs, u"National ID"_qs, 10, 10, true, u"1"_qs},
        {u"SA"_qs, 3, u"الإقامة"_qs, u"Iqama"_qs, 10, 10, true, u"2"_qs},
        {u"AE"_qs, 1, u"الهوية الإماراتية"_qs, u"Emirates ID"_qs, 15, 15, true, u"784"_qs},
        {u"KW"_qs, 1, u"البطاقة المدنية"_qs, u"Civil ID"_qs, 12, 12, true, {}},
        {u"QA"_qs, 1, u"البطاقة الشخصية"_qs, u"QID"_qs, 11, 11, true, {}},
        {u"BH"_qs, 1, u"الرقم الشخصي"_qs, u"CPR"_qs, 9, 9, true, {}},
        {u"OM"_qs, 1, u"الرقم المدني"_qs, u"Civil number"_qs, 6, 10, true, {}},
    };
    return table;
}

const MedIdFormat* MedIdRules::find(const QString& country, int type) {
    for (const MedIdFormat& f : formats())
        if (f.type == type && f.country.compare(country, Qt::CaseInsensitive) == 0) return &f;
    return nullptr;
}

std::optional<QString> MedIdRules::validate(const QString& country, int type, const QString& number) {
    if (number.isEmpty()) return u"id.empty"_qs;
    const MedIdFormat* f = find(country, type);
    // Without a built-in format only the length is checked, 4 to 30 code units, and any characters
    // pass.
    if (!f) {
        if (number.size() < 4 || number.size() > 30) return u"id.len"_qs;
        return std::nullopt;
    }
    // The length comes before the digits, so "12a" as a Syrian national number gives "id.len", not
    // "id.digits".
    if (number.size() < f->minLength || number.size() > f->maxLength) return u"id.len"_qs;
    if (f->digitsOnly &&
        std::any_of(number.begin(), number.end(), [](QChar c) { return c < u'0' || c > u'9'; }))
        return u"id.digits"_qs;
    // One matching beginning is enough; an Emirates ID of 15 digits that does not start with 784
    // ends here.
    if (!f->prefixes.isEmpty()) {
        const QStringList pieces = f->prefixes.split(u',');
        if (std::none_of(pieces.begin(), pieces.end(),
                         [&](const QString& p) { return number.startsWith(p); }))
            return u"id.prefix"_qs;
    }
    return std::nullopt;
}

QString MedIdRules::normalize(const QString& text) {
    QString kept;
    kept.reserve(text.size());
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        // Digits are tested first and written as ASCII, so the later checks need to know one
        // script only.
        if (const int d = text_chars::digitValue(c); d >= 0)
            kept += QChar(char16_t(u'0' + d));
        else if (!text_chars::isWhite(c) && c != 0x200E && c != 0x200F && c != u'-' && c != u'.' && c != u'/')
            kept += ch;
    }
    // Upper-casing the whole text maps letters that grow (ß to SS) and keeps surrogate pairs whole.
    return kept.toUpper();
}

bool MedIdRules::isPhoneText(const QString& phone) {
    static const QString between = QStringLiteral("+-./()\u200E\u200F");
    for (const QChar ch : phone) {
        const char16_t c = ch.unicode();
        if (text_chars::digitValue(c) < 0 && !text_chars::isWhite(c) && !between.contains(ch)) return false;
    }
    return true;
}

QString MedIdRules::normalizePhone(const QString& phone, const QString& country) {
    QString t = normalize(phone).remove(u'+');
    // This must come before the test for a single zero: otherwise "00963912" for Syria would
    // become "9630963912".
    if (t.startsWith(QLatin1String("00"))) t.remove(0, 2);
    if (t.isEmpty()) return t;
    const QString code = callingCode(country);
    // For Syria "0912 345" becomes "963912345". A country without a known code keeps its leading
    // zero.
    if (t.startsWith(u'0') && !code.isEmpty()) return code + t.mid(1);
    return t;
}

QString MedIdRules::callingCode(const QString& country) {
    static const QHash<QString, QString> codes = {
        {u"SY"_qs, u"963"_qs}, {u"SA"_qs, u"966"_qs}, {u"AE"_qs, u"971"_qs}, {u"KW"_qs, u"965"_qs},
        {u"QA"_qs, u"974"_qs}, {u"BH"_qs, u"973"_qs}, {u"OM"_qs, u"968"_qs}, {u"LB"_qs, u"961"_qs},
        {u"JO"_qs, u"962"_qs}, {u"IQ"_qs, u"964"_qs}, {u"TR"_qs, u"90"_qs},
    };
    // An unknown country gives a null string, which isEmpty reports as empty.
    return codes.value(country.toUpper());
}
