#include "ui/pages/admin/admin_page.h"

#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "nuv_ui/theme/c.h"

AdminPage::AdminPage(QWidget* parent) : KitWidget(parent), box_(new QVBoxLayout(this)) {
    box_->setContentsMargins(0, 0, 0, 0);
    box_->setSpacing(0);
}

void AdminPage::place(QPointer<QWidget>& slot, QWidget* widget, int index, int stretch) {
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
}

void AdminPage::setHeader(QWidget* header) {
    place(header_, header, 0, 0);
}

void AdminPage::setBody(QWidget* body) {
    place(body_, body, header_ ? 1 : 0, 1);
}

void AdminPage::setFooter(QWidget* footer) {
    box_->addWidget(footer, 0);
}

void AdminPage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), C::bg());
}
