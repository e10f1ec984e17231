#pragma once
// The text of the patient dashboard's insurance chip.
#include <QList>
#include <QString>
#include <optional>

#include "app_export.h"
#include "data/records/insurance.h"

// None while insurance is off, for department staff, or without policies; else the company of the
// first policy that can pay today, or "Policy ended" when none can.
NUV_APP_EXPORT std::optional<QString> insuredLabel(const QList<InsCover>& covers);
