#pragma once
// The book's colour code of an appointment: fill, ink and border by status.
#include <QColor>
#include <optional>

#include "app_export.h"
#include "data/records/med_appt.h"

struct NUV_APP_EXPORT StateLook {
    QColor fill;
    QColor ink;
    std::optional<QColor> border;
};

namespace book_views {
NUV_APP_EXPORT StateLook stateLook(const MedAppt& appt);
}
