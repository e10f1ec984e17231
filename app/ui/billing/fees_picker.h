#pragma once
// The fees picker: priced services of the price list counted by taps and handed back as charge
// lines, or a request for one free-text line. It reads and writes nothing itself.
#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

#include "app_export.h"
#include "data/records/med_charge.h"
#include "data/records/med_clinic_parts.h"

class Btn;
class Field;
class KitText;
class LazyGrid;

struct NUV_APP_EXPORT PickedCharges {
    QList<MedCharge> lines;  // one per counted service, quantity the taps, discount 0
    bool free = false;       // the caller asks for one free-text line
};

// Opens the picker over the context's window: a dialog from kDialogWidth up, else a bottom sheet.
// Completes with the picked charges, or none when the picker is dismissed. `more` (the whole price
// list) is offered behind "All services" only when it is longer than `offered`. UI thread.
NUV_APP_EXPORT QCoro::Task<std::optional<PickedCharges>> pickCharges(
    QWidget* context, QList<MedServiceItem> offered,
    std::optional<QList<MedServiceItem>> more = std::nullopt);

class NUV_APP_EXPORT FeesSheet : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kDialogWidth = 760;
    static constexpr int kCellHeight = 128;

    // `onDone` receives the result of the add button or the free-text square; `onCancel` the close
    // button.
    FeesSheet(QList<MedServiceItem> offered, std::optional<QList<MedServiceItem>> more, bool dialog,
              std::function<void(PickedCharges)> onDone, std::function<void()> onCancel,
              QWidget* parent = nullptr);

    // The number of services counted above 0, over the full list.
    int lines() const;
    // Count × price over the full list, rounded to cents.
    double total() const;
    PickedCharges result(bool free) const;
    LazyGrid* grid() const { return grid_; }
    // The services shown before the all-services and free-text squares.
    const QList<MedServiceItem>& shown() const { return shown_; }

  private:
    const QList<MedServiceItem>& full() const { return more_ ? *more_ : offered_; }
    // The services of the current list that match the search.
    void refilter();
    QWidget* makeCell(int index);
    QWidget* extraSquare(const QString& key, int icon, const QString& text, std::function<void()> onTap);
    void count(const MedServiceItem& service, int delta);
    void updateFooter();

    QList<MedServiceItem> offered_;
    std::optional<QList<MedServiceItem>> more_;
    std::function<void(PickedCharges)> onDone_;
    QHash<long long, int> counts_;
    bool showAll_ = false;
    QString query_;
    QList<MedServiceItem> shown_;
    Field* search_;
    LazyGrid* grid_;
    KitText* linesText_;
    KitText* totalText_;
    Btn* add_;
};
