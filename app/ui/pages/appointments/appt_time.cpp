#include "ui/pages/appointments/appt_time.h"

#include <QStringList>

#include "core/text/num_text.h"

namespace appt_time {

std::optional<std::pair<int, int>> parseTime(const QString& text) {
    // Cleaning would drop letters and read "7pm" as 7: a stray character refuses the time instead.
    for (const QChar c : text)
        if (!c.isDigit() && !c.isSpace() && c != u':' && c != u'.' && c != u',' && c != QChar(0x066B))
            return std::nullopt;
    QString t = text;
    t.replace(u':', u'.');
    const QStringList parts = NumText::normalize(t).split(u'.');
    bool hourOk = false;
    bool minuteOk = true;
    const int hour = parts.value(0).toInt(&hourOk);
    const int minute = parts.size() > 1 ? parts[1].toInt(&minuteOk) : 0;
    if (!hourOk || !minuteOk || hour < 0 || hour > 23 || minute < 0 || minute > 59) return std::nullopt;
    return std::make_pair(hour, minute);
}

}  // namespace appt_time
