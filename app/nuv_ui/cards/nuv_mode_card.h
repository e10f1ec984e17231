#pragma once
// One selectable card of the choice between the quick and the full working mode.
#include <QList>
#include <QRectF>
#include <functional>
#include <utility>

#include "app_export.h"
#include "nuv_ui/controls/built_widget.h"

class NUV_APP_EXPORT NuvModeCard : public BuiltWidget {
    Q_OBJECT
  public:
    using Item = std::pair<int, int>;  // glyph, category
    static constexpr int kQuickGlyph = 59636;
    static constexpr int kFullGlyph = 59631;
    static constexpr int kChosenGlyph = 59500;
    static constexpr double kMiniature = 66;

    NuvModeCard(bool quick, bool selected, std::function<void()> onTap, QString title, QString subtitle,
                QList<Item> items, QWidget* parent = nullptr);

    // The squares of the quick miniature (first four items) or the bars of the full one, inside
    // the 66 x 66 box.
    static QList<QRectF> miniatureCells(bool quick, qsizetype items);

  protected:
    QWidget* build() override;

  private:
    bool quick_, selected_;
    std::function<void()> onTap_;
    QString title_, subtitle_;
    QList<Item> items_;
};
