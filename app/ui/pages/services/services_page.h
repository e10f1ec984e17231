#pragma once
// The clinic's price list for its administrator: loaded from the server each time it opens, drawn as
// squares ordered by this month's use, filtered by status and search; a square or the new button opens
// the service form, and a save reloads the list and then the essentials.
#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QPointer>
#include <optional>

#include "app_export.h"
#include "ui/billing/lazy_grid.h"
#include "ui/pages/services/price_list.h"
#include "ui/parts/page_frame.h"

class Btn;
class Field;

class NUV_APP_EXPORT ServicesPage : public PageFrame {
    Q_OBJECT
  public:
    explicit ServicesPage(QWidget* parent = nullptr);

    // Services are linked to departments: the server is build 17 or later and the clinic has departments.
    static bool deptLinks();
    // Grid columns for a window width.
    static int columnsFor(int width);

    const std::optional<QList<PriceListEntry>>& services() const { return services_; }
    const std::optional<QString>& error() const { return error_; }
    bool loading() const { return loads_ > 0; }
    int filter() const { return filter_; }
    bool byUse() const { return byUse_; }
    // What the grid draws now.
    QList<PriceListEntry> shown() const;
    LazyGrid* grid() const { return grid_; }
    QCoro::Task<> load();
    // Opens the form for the service, or for a new one.
    QCoro::Task<> edit(std::optional<PriceListEntry> service);

  protected:
    void changeEvent(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

  private:
    void redraw();
    void redrawLater();
    void refill();
    QWidget* chips();
    QWidget* footer();
    QWidget* hint();
    QWidget* squareAt(int index);

    Field* search_;
    QPointer<LazyGrid> grid_;
    QPointer<Btn> add_;
    QPointer<QWidget> hint_;
    QList<PriceListEntry> drawn_;
    std::optional<QList<PriceListEntry>> services_;
    std::optional<QString> error_;
    QHash<long long, long long> uses_;
    int filter_ = 0;
    bool byUse_ = true;
    int loads_ = 0;
    int columns_ = 0;
};
