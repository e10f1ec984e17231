#pragma once
// One square of the price list: the service's picture, names, this month's use or its stopped mark,
// its department on servers that link services to departments, and its price. A stopped service is
// drawn faded.
#include <QWidget>
#include <functional>

#include "app_export.h"
#include "ui/pages/services/price_list.h"

class NUV_APP_EXPORT PriceSquare : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kUseGlyph = 59621;   // "trending_up"
    static constexpr int kDeptGlyph = 61828;  // the department mark
    static constexpr double kStoppedOpacity = 0.55;

    // `uses`: times charged this month; `dept`: the department's name to show, empty for none.
    PriceSquare(const PriceListEntry& service, long long uses, const QString& dept,
                std::function<void()> onTap, QWidget* parent = nullptr);

    double opacity() const;
};
