/*
 * Turns a phone as typed into bare international digits, puts them with the message into a wa.me
 * link and hands that to the desktop to open. Without a usable number, send() stops before a link
 * is built.
 */
#include "ui/outside/whats_app.h"

#include <QDesktopServices>
#include <QHash>

#include "core/text/num_text.h"

namespace {

// Country calling codes by the clinic's two-letter country.
QString callingCode(const QString& country) {
    static const QHash<QString, QString> codes = {
        {QStringLiteral("SY"), QStringLiteral("963")}, {QStringLiteral("SA"), QStringLiteral("966")},
        {QStringLiteral("AE"), QStringLiteral("971")}, {QStringLiteral("JO"), QStringLiteral("962")},
        {QStringLiteral("LB"), QStringLiteral("961")}, {QStringLiteral("IQ"), QStringLiteral("964")},
        {QStringLiteral("EG"), QStringLiteral("20")},  {QStringLiteral("KW"), QStringLiteral("965")},
        {QStringLiteral("QA"), QStringLiteral("974")}, {QStringLiteral("BH"), QStringLiteral("973")},
        {QStringLiteral("OM"), QStringLiteral("968")}, {QStringLiteral("TR"), QStringLiteral("90")},
    };
    return codes.value(country.toUpper());
}

}  // namespace

std::optional<QString> WhatsApp::number(const QString& phone, const QString& country) {
    const QString typed = phone.trimmed();
    QString digits = NumTextLite::digits(typed);
    // A leading 00 or + means the country code is already typed, so the clinic's country is
    // ignored.
    if (digits.startsWith(QLatin1String("00"))) {
        digits.remove(0, 2);
    } else if (!typed.startsWith(u'+')) {
        const QString code = callingCode(country);
        // An unlisted country gives an empty code and leaves the digits as typed. For JO,
        // 0123456789 loses its 0 and becomes 962123456789, and 123456789 gives the same; digits
        // that already start with 962 are left alone.
        if (!code.isEmpty()) {
            if (digits.startsWith(u'0'))
                digits = code + digits.mid(1);
            else if (!digits.startsWith(code) && digits.size() <= 10)
                digits = code + digits;
        }
    }
    if (digits.size() < 8 || digits.size() > 15) return std::nullopt;
    return digits;
}

QUrl WhatsApp::link(const QString& number, const QString& message) {
    // An & or # in the message becomes %26 or %23, so it cannot cut the text parameter short.
    const QByteArray text = QUrl::toPercentEncoding(message);
    return QUrl::fromEncoded("https://wa.me/" + QUrl::toPercentEncoding(number) + "?text=" + text,
                             QUrl::StrictMode);
}

QCoro::Task<bool> WhatsApp::send(QString phone, QString country, QString message) {
    const auto n = number(phone, country);
    if (!n) co_return false;
    // The launcher reports a failure to open as false.
    co_return QDesktopServices::openUrl(link(*n, message));
}
