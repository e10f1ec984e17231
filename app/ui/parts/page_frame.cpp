#include "ui/parts/page_frame.h"

#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "nuv_ui/theme/c.h"

PageFrame::PageFrame(QWidget* parent) : KitWidget(parent), box_(new QVBoxLayout(this)) {
    box_->setContentsMargins(0, 0, 0, 0);
    box_->setSpacing(0);
}

void PageFrame::place(QPointer<QWidget>& slot, QWidget* widget, int index, int stretch) {
    const QRect was = slot ? slot->geometry() : QRect();
    if (slot) {
        box_->removeWidget(slot);
        slot->hide();
        // Out of the page at once, deleted later: a control of it may be running its own tap.
        slot->setParent(nullptr);
        slot->deleteLater();
    }
    slot = widget;
    // The palette's background shows through the bodies' scroll areas.
    if (auto* area = qobject_cast<QScrollArea*>(widget)) {
        area->viewport()->setAutoFillBackground(false);
        if (area->widget()) area->widget()->setAutoFillBackground(false);
    }
    box_->insertWidget(index, widget, stretch);
    // The new part shows on the next turn of the loop, laying its content out at the size it has
    // then: the place of the part it replaces, rather than a default size that the page's layout
    // corrects only afterwards, with a second pass over everything in it.
    if (was.isValid()) widget->setGeometry(was);
}

void PageFrame::setHeader(QWidget* header) {
    place(header_, header, 0, 0);
}

void PageFrame::setBody(QWidget* body) {
    place(body_, body, (header_ ? 1 : 0) + (notice_ ? 1 : 0), 1);
}

void PageFrame::setNotice(QWidget* notice) {
    notice_ = notice;
    box_->insertWidget(header_ ? 1 : 0, notice, 0);
}

void PageFrame::setFooter(QWidget* footer) {
    box_->addWidget(footer, 0);
}

void PageFrame::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), C::bg());
}
