#include "nuv_ui/controls/built_widget.h"

BuiltWidget::BuiltWidget(QWidget* parent) : KitWidget(parent), box_(new QVBoxLayout(this)) {
    box_->setContentsMargins(0, 0, 0, 0);
    box_->setSpacing(0);
}

void BuiltWidget::rebuild() {
    QWidget* next = build();
    if (content_) {
        box_->removeWidget(content_);
        content_->hide();
        // The rebuild may come from inside the old content's own event handler: detach it now
        // (lookups see only the new content) and free it once that handler has returned.
        content_->setParent(nullptr);
        content_->deleteLater();
    }
    content_ = next;
    if (content_) {
        content_->setParent(this);
        box_->addWidget(content_);
        // A part not on screen yet shows its content with itself: showing it now would lay the whole
        // content out once at a size it never has, and again when the part is placed.
        if (isVisible()) content_->show();
    }
    updateGeometry();
    update();
}
