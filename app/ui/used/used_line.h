#pragma once
// The read-only line of the materials used on a ticket or a result: "Used: gauze 2، tape 1 roll".
// An empty list shows nothing.
#include <QList>

#include "app_export.h"
#include "data/records/used_item.h"
#include "nuv_ui/controls/kit_widget.h"

class KitText;

class NUV_APP_EXPORT UsedLine : public KitWidget {
    Q_OBJECT
  public:
    explicit UsedLine(QList<UsedItem> items, QWidget* parent = nullptr);

    // The line's text in the current language; empty for no items.
    static QString textOf(const QList<UsedItem>& items);
    QString text() const;

  protected:
    void changeEvent(QEvent* e) override;

  private:
    QList<UsedItem> items_;
    KitText* text_ = nullptr;
};
