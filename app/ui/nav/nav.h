#pragma once
// The application's navigator: a stack of pages, each able to hand a result back to its opener.
#include <QCoro/QCoroTask>
#include <QHash>
#include <QPointer>
#include <QStackedWidget>
#include <QVariant>

#include "app_export.h"
#include "ui/nav/one_shot.h"

class NUV_APP_EXPORT Nav : public QStackedWidget {
    Q_OBJECT
  public:
    explicit Nav(QWidget* parent = nullptr);
    ~Nav() override;

    // Shows the page on top; completes with the value it is popped with (null when removed otherwise).
    QCoro::Task<QVariant> push(QWidget* page);
    // Removes the top page, handing `result` to its opener; the first page is never popped.
    bool pop(const QVariant& result = {});
    // Replaces the whole stack by the page.
    void replaceAll(QWidget* page);
    QWidget* top() const;
    int depth() const { return count(); }

  signals:
    void pageClosed(QWidget* page, QVariant result);
    void stackChanged();

  private:
    void close(QWidget* page, const QVariant& result);
    // Makes the page the one shown, touching no widget of the pages under it.
    void bringUp(QWidget* page);
    // The opener of each pushed page, waiting for its result.
    QHash<QWidget*, OneShot<QVariant>> openers_;
};

namespace nav {
// The root navigator, or null before the application root is built.
NUV_APP_EXPORT Nav* appNav();
NUV_APP_EXPORT void setAppNav(Nav* nav);
// The current page of the root navigator, or null while no navigator is mounted.
NUV_APP_EXPORT QWidget* appContext();
// The page of a navigator that holds `w` (`w` itself when it is one), or null when `w` is on none.
NUV_APP_EXPORT QWidget* pageOf(QWidget* w);
}  // namespace nav
