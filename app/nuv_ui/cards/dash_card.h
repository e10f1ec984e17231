#pragma once
// Dashboard cards: a header of a category icon, a title and a subtitle above a body.
#include <QMargins>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "app_export.h"
#include "nuv_ui/cards/coat_card.h"

// The header row shared by the dashboard cards.
class NUV_APP_EXPORT DashHeader : public QWidget {
    Q_OBJECT
  public:
    DashHeader(int icon, int cat, const QString& title, const QString& subtitle, QWidget* trailing,
               QWidget* parent = nullptr);
};

struct NUV_APP_EXPORT DashCardOptions {
    QString subtitle;
    QWidget* trailing = nullptr;
    bool divider = false;
    QMargins padding{14, 14, 14, 14};
};

class NUV_APP_EXPORT DashCard : public CoatCard {
    Q_OBJECT
  public:
    DashCard(int icon, int cat, const QString& title, QWidget* body, DashCardOptions options = {},
             std::function<void()> onTap = {}, QWidget* parent = nullptr);
};

// The same card as one section of a scrolling list: items are built when they come into view.
class NUV_APP_EXPORT SliverDashCard : public CoatCard {
    Q_OBJECT
  public:
    using ItemBuilder = std::function<QWidget*(int)>;
    SliverDashCard(int icon, int cat, const QString& title, const QString& subtitle, int itemCount,
                   ItemBuilder itemBuilder, QMargins padding, double headerGap, QWidget* parent = nullptr);
    int builtCount() const { return built_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void showEvent(QShowEvent* e) override;

  private:
    void fill();
    void watchViewport();
    QWidget* list_;
    int count_;
    int built_ = 0;
    ItemBuilder builder_;
    QPointer<QWidget> viewport_;
};
