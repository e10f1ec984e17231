/*
 * Lays out a card as a fixed title row above an empty column that the owner fills through
 * content(). The trailing element is the one part of the row that can be swapped later, and it is
 * tracked by a QPointer.
 */
#include "ui/pages/quick_visit/quick_card_frame.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "nuv_ui/cards/cat_icon.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/theme/text_styles.h"

namespace {

constexpr double kQcfIconTile = 32;

}  // namespace

QuickCardFrame::QuickCardFrame(int cat, int icon, const QString& title, QWidget* parent)
    : CoatCard(new QWidget, CoatCardOptions{}, {}, parent) {
    // The empty widget given to the base class becomes the card's child, and the layout is
    // attached to it here.
    auto* col = new QVBoxLayout(child());
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);
    auto* headRow = new QWidget;
    head_ = new QHBoxLayout(headRow);
    head_->setContentsMargins(0, 0, 0, 0);
    head_->setSpacing(10);
    head_->addWidget(new CatIcon(icon, cat, kQcfIconTile, 10), 0, Qt::AlignVCenter);
    title_ = new KitText(title, [] { return T::bold(15); });
    title_->setObjectName(QStringLiteral("cardTitle"));
    title_->setWrap(false);
    // The stretch lets the title take the free width, which pushes a trailing element to the end.
    head_->addWidget(title_, 1);
    col->addWidget(headRow);
    content_ = new QVBoxLayout;
    content_->setContentsMargins(0, 0, 0, 0);
    content_->setSpacing(10);
    col->addLayout(content_);
}

void QuickCardFrame::setTitle(const QString& title) {
    title_->setText(title);
}

void QuickCardFrame::setTrailing(QWidget* trailing) {
    // Deleting the old widget also takes it out of the row. If it was destroyed elsewhere, the
    // QPointer is null and the delete does nothing.
    delete trailing_.data();
    trailing_ = trailing;
    if (trailing) head_->addWidget(trailing, 0, Qt::AlignVCenter);
}
