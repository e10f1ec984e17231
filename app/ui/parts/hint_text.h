#pragma once
// A hint line from a localisation key; in quick mode its short text, with the full text behind "How?".
#include <optional>

#include "app_export.h"
#include "nuv_ui/controls/more_text.h"

class NUV_APP_EXPORT HintText : public MoreText {
    Q_OBJECT
  public:
    HintText(const QString& key, KitText::Style style, Qt::Alignment align = Qt::AlignLeading,
             int maxLines = 0, QWidget* parent = nullptr);

    // The longer text offered behind the toggle, when there is one.
    static std::optional<QString> longTextOf(const QString& key);
};
