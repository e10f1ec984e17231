#pragma once
// QuickChip: a chosen item shown as a selected chip with a button that removes it.
#include <QString>
#include <functional>

#include "app_export.h"
#include "nuv_ui/cards/coat_card.h"

class NUV_APP_EXPORT QuickChip : public EdgeBox {
    Q_OBJECT
  public:
    // `key` names the chip; its remove button is `key` followed by "-remove".
    QuickChip(const QString& label, std::function<void()> onRemove, const QString& key,
              QWidget* parent = nullptr);
};
