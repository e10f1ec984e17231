/*
 * Joins already written parts into one figure and wraps it through format::ltrRun, so the whole
 * figure is isolated rather than each part.
 */
#include "core/text/figure_text.h"

#include "core/text/format.h"

namespace figure_text {

QString pressure(const QString& systolic, const QString& diastolic) {
    return format::ltrRun(systolic + u'/' + diastolic);
}

QString pressure(std::optional<long long> systolic, std::optional<long long> diastolic) {
    // A diastolic without a systolic is dropped.
    if (!systolic) return {};
    // 120 with no diastolic gives "120/—".
    return pressure(QString::number(*systolic),
                    diastolic ? QString::number(*diastolic) : QStringLiteral("—"));
}

QString range(const QString& low, const QString& high) {
    return format::ltrRun(low + QStringLiteral(" – ") + high);
}

QString times(const QString& quantity, const QString& price, const QString& less) {
    QString figure = quantity + QStringLiteral(" × ") + price;
    // An empty discount leaves out its minus sign as well.
    if (!less.isEmpty()) figure += QStringLiteral(" − ") + less;
    return format::ltrRun(figure);
}

}  // namespace figure_text
