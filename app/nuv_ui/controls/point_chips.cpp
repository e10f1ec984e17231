/*
 * Makes one chip for each icon and text pair and lets a flow layout break them into runs.
 */
#include "nuv_ui/controls/point_chips.h"

#include "nuv_ui/controls/flow_layout.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/nuv_theme.h"

PointChip::PointChip(int icon, QString text, QWidget* parent)
    : ChipFace(std::move(text), parent), icon_(icon) {
    // A chip may shrink below its hint but not grow wider than its content.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
}

ChipLook PointChip::look() const {
    ChipLook l;
    l.radius = 12;
    l.padX = 10;
    l.padY = 6;
    l.fill = C::coatShade();
    l.icon = icon_;
    l.iconSize = 17;
    l.iconColor = argb(NuvTheme::current().ink2);
    l.iconGap = 6;
    l.text = T::semi(13, C::ink());
    // Lets a long text wrap inside the chip.
    l.wrap = true;
    return l;
}

PointChips::PointChips(const QList<Point>& points, QWidget* parent) : QWidget(parent) {
    auto* flow = new FlowLayout(this, 8, 8);
    for (const Point& pt : points) flow->addWidget(new PointChip(pt.first, pt.second, this));
}
