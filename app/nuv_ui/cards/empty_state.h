#pragma once
// The placeholder of an empty list or screen: a drawing, a title, a message and an optional action.
#include <QScrollArea>
#include <functional>
#include <optional>

#include "app_export.h"
#include "nuv_ui/controls/kit_widget.h"

class NUV_APP_EXPORT EmptyArt : public KitWidget {
    Q_OBJECT
  public:
    EmptyArt(int icon, int cat, std::optional<int> badgeIcon = std::nullopt,
             std::optional<int> badgeCat = std::nullopt, QWidget* parent = nullptr);
    // The badge's category: its own, else the main one.
    int badgeCategory() const { return badgeCat_.value_or(cat_); }
    bool hasBadge() const { return badgeIcon_.has_value(); }

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    int icon_, cat_;
    std::optional<int> badgeIcon_, badgeCat_;
};

struct NUV_APP_EXPORT EmptyStateOptions {
    std::optional<int> badgeIcon;
    std::optional<int> badgeCat;
    QString message;
    QString actionLabel;
    std::function<void()> onAction;
    std::optional<int> actionIcon;
    bool actionPrimary = false;
};

class NUV_APP_EXPORT EmptyState : public QScrollArea {
    Q_OBJECT
  public:
    EmptyState(int icon, int cat, const QString& title, EmptyStateOptions options = {},
               QWidget* parent = nullptr);
};
