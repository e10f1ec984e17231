/*
 * Assembles a row once, in its constructor, from a ListRowParts taken by value, so its styles and
 * callback can be moved out. The texts and marks are child widgets that paint themselves; the row
 * paints just the tap highlight.
 */
#include "nuv_ui/controls/list_row.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "nuv_ui/controls/kit_text.h"

ListRow::ListRow(ListRowParts parts, QWidget* parent) : KitTap(parent) {
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(parts.spacing);
    if (parts.avatar) line->addWidget(parts.avatar, 0, parts.avatarAlign);

    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(parts.lineGap);
    auto* titleLine = new QHBoxLayout;
    titleLine->setSpacing(parts.markGap);
    title_ = new KitText(parts.title, std::move(parts.titleStyle));
    title_->setWrap(false);
    titleLine->addWidget(title_);
    // Short of room the title is cut, never a mark.
    for (QWidget* mark : parts.titleMarks) {
        mark->setSizePolicy(QSizePolicy::Fixed, mark->sizePolicy().verticalPolicy());
        titleLine->addWidget(mark);
    }
    // Takes the width left over, so the marks stay beside the title.
    titleLine->addStretch();
    texts->addLayout(titleLine);
    if (!parts.subtitle.isEmpty()) {
        subtitle_ = new KitText(parts.subtitle, std::move(parts.subtitleStyle));
        // With 1 the subtitle is a single cut line; with 3 it wraps and stops at three.
        subtitle_->setWrap(parts.subtitleLines > 1);
        if (parts.subtitleLines > 1) subtitle_->setMaxLines(parts.subtitleLines);
        texts->addWidget(subtitle_);
    }
    // The one stretching item, which pushes the trailing widgets to the far edge.
    line->addLayout(texts, 1);
    for (QWidget* part : parts.trailing) line->addWidget(part);
    setOnTap(std::move(parts.onTap));
}

void ListRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintHighlight(p);
}
