#pragma once
// What the lab result editor closes with: a free text or a lab sheet, and the materials used.
// The ticket screen stores it as a new result.
#include <QList>
#include <QMetaType>
#include <QString>
#include <optional>

#include "app_export.h"
#include "data/records/lab_sheet.h"
#include "data/records/used_item.h"

struct NUV_APP_EXPORT LabDraft {
    QString text;  // empty when a sheet is given
    std::optional<LabSheet> sheet;
    QList<UsedItem> used;
};
Q_DECLARE_METATYPE(LabDraft)
