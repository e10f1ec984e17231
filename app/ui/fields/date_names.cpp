/*
 * Writes dates in words in the interface language, choosing Arabic month names by country. The
 * country comes from a function the application registers, so that should happen before the first
 * month is drawn.
 */
#include "ui/fields/date_names.h"

#include <QSet>
#include <QStringList>
#include <algorithm>

#include "core/env/clock.h"
#include "core/l10n/l10n.h"

namespace {

// Created on first use, so it can be set or read at any point of startup.
std::function<QString()>& countrySource() {
    static std::function<QString()> s;
    return s;
}

enum class Lang { ar, en, fr };

Lang lang() {
    const QString l = L::lang();
    if (l == QLatin1String("en")) return Lang::en;
    if (l == QLatin1String("fr")) return Lang::fr;
    // Any language other than English or French gets the Arabic names.
    return Lang::ar;
}

// Monday comes first to match QDate::dayOfWeek(), where Monday is 1.
const QStringList& weekdays(Lang l) {
    static const QStringList en{"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
    static const QStringList fr{"lundi", "mardi", "mercredi", "jeudi", "vendredi", "samedi", "dimanche"};
    static const QStringList ar{"الإثنين", "الثلاثاء", "الأربعاء", "الخميس", "الجمعة", "السبت", "الأحد"};
    return l == Lang::en ? en : l == Lang::fr ? fr : ar;
}

// The levant flag matters for Arabic only.
const QStringList& months(Lang l, bool levant) {
    static const QStringList en{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    static const QStringList fr{"janv.", "févr.", "mars",  "avr.", "mai",  "juin",
                                "juil.", "août",  "sept.", "oct.", "nov.", "déc."};
    static const QStringList arLevant{"كانون الثاني", "شباط",        "آذار",         "نيسان",
                                      "أيار",         "حزيران",      "تموز",         "آب",
                                      "أيلول",        "تشرين الأول", "تشرين الثاني", "كانون الأول"};
    static const QStringList arOther{"يناير", "فبراير", "مارس",   "أبريل",  "مايو",   "يونيو",
                                     "يوليو", "أغسطس",  "سبتمبر", "أكتوبر", "نوفمبر", "ديسمبر"};
    if (l == Lang::en) return en;
    if (l == Lang::fr) return fr;
    return levant ? arLevant : arOther;
}

}  // namespace

void dash::setCountrySource(std::function<QString()> source) {
    countrySource() = std::move(source);
}

QString dash::weekdayName(int n) {
    // Out-of-range numbers take the nearest end: 0 gives Monday, 9 gives Sunday.
    return weekdays(lang()).at(std::clamp(n, 1, 7) - 1);
}

QString dash::monthName(int m, std::optional<QString> country) {
    static const QSet<QString> levant{"SY", "LB", "JO", "PS", "IQ"};
    // An explicit country wins over the registered source. With neither, the code is empty and the
    // non-Levant names are used; "sy" matches as "SY".
    const QString c = country.value_or(countrySource() ? countrySource()() : QString()).toUpper();
    return months(lang(), levant.contains(c)).at(std::clamp(m, 1, 12) - 1);
}

QString dash::dayMonth(const QDate& date, std::optional<bool> year) {
    // Unless told otherwise, the year appears only when it is not the current one.
    const bool withYear = year.value_or(date.year() != Clock::now().date().year());
    // English puts the month first, as in "Mar 4"; the others put the day first, as in "4 mars".
    QString out = lang() == Lang::en ? monthName(date.month()) + u' ' + QString::number(date.day())
                                     : QString::number(date.day()) + u' ' + monthName(date.month());
    if (withYear) out += u' ' + QString::number(date.year());
    return out;
}

QString dash::weekdayDayMonth(const QDate& date) {
    // Leaves the year out even for another year: 2024-03-04 gives "Monday Mar 4".
    return weekdayName(date.dayOfWeek()) + u' ' + dayMonth(date, false);
}
