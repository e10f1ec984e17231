/*
 * Switches between three stacked pages, error (0), spinner (1) and picture (2), and scales the
 * picture to the space there is. Resizing and showing both redraw or recheck through one queued
 * width check, which calls the owner back when a new preview is wanted. The owner answers with
 * setLaidOut and later with setShot and setError. The error page has priority: setShot does not
 * leave it, so an owner must also clear the error.
 */
#include "ui/pages/print/preview_pane.h"

#include <QLabel>
#include <QPixmap>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "nuv_ui/controls/busy_bar.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/text_styles.h"
#include "ui/pages/print/print_rules.h"

PreviewPane::PreviewPane(std::function<void(double)> onWidth, QWidget* parent)
    : QWidget(parent), onWidth_(std::move(onWidth)) {
    auto* stack = new QStackedLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    auto* errorBox = new QWidget;
    auto* errorCol = new QVBoxLayout(errorBox);
    errorCol->setContentsMargins(24, 24, 24, 24);
    error_ = new KitText(QString(), [] { return T::reg(15, C::ink()); });
    error_->setObjectName(QStringLiteral("printError"));
    error_->setWrap(true);
    error_->setAlignment(Qt::AlignCenter);
    errorCol->addStretch();
    errorCol->addWidget(error_);
    errorCol->addStretch();
    stack->addWidget(errorBox);

    auto* spinBox = new QWidget;
    auto* spinCol = new QVBoxLayout(spinBox);
    spinner_ = new BusyBar(6);
    spinner_->setObjectName(QStringLiteral("printSpinner"));
    spinner_->setFixedSize(120, 6);
    spinCol->addStretch();
    spinCol->addWidget(spinner_, 0, Qt::AlignCenter);
    spinCol->addStretch();
    stack->addWidget(spinBox);

    scroll_ = new QScrollArea;
    scroll_->setObjectName(QStringLiteral("printPreview"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    image_ = new QLabel;
    image_->setObjectName(QStringLiteral("printPicture"));
    image_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // The 8 pixels at the sides come from centring a picture 16 narrower than the pane; as margins they
    // would make the picture wider than the view once the scroll bar takes its share, and cut its edge.
    image_->setContentsMargins(0, 8, 0, 8);
    scroll_->setWidget(image_);
    stack->addWidget(scroll_);
    // Starts on the spinner, since there is neither a picture nor an error yet.
    stack->setCurrentIndex(1);
}

void PreviewPane::setError(const std::optional<QString>& error) {
    auto* stack = static_cast<QStackedLayout*>(layout());
    if (error) {
        error_->setText(*error);
        stack->setCurrentIndex(0);
    } else {
        // With the error gone, the page follows from the picture: a null one means the spinner,
        // otherwise the preview shows.
        stack->setCurrentIndex(picture_.isNull() ? 1 : 2);
    }
}

void PreviewPane::setShot(const std::optional<PreviewShot>& shot) {
    auto* stack = static_cast<QStackedLayout*>(layout());
    if (!shot) {
        picture_ = QImage();
        cssWidth_ = 0;
        image_->clear();
        // A shown error stays on screen here; setError with no value is what takes it away.
        if (stack->currentIndex() != 0) stack->setCurrentIndex(1);
        return;
    }
    // Bytes that do not decode as PNG leave the picture, its width and the visible page as they
    // were.
    QImage decoded;
    // The old picture stays until the new one is decoded.
    if (!decoded.loadFromData(shot->png, "PNG")) return;
    // A new document opens at its top; a new width of the same one keeps the place.
    const bool fresh = picture_.isNull();
    picture_ = decoded;
    // Without a usable CSS width the decoded pixel width stands in, so pictureWidth has a positive
    // limit.
    cssWidth_ = shot->cssWidth > 0 ? shot->cssWidth : decoded.width();
    place();
    if (fresh) scroll_->verticalScrollBar()->setValue(0);
    if (stack->currentIndex() != 0) stack->setCurrentIndex(2);
}

int PreviewPane::pictureWidth() const {
    if (picture_.isNull()) return 0;
    // A picture of CSS width 784 is drawn at 584 in a pane 600 wide, but stays at 784 in one 1000
    // wide: it shrinks to fit and is not enlarged. The floor of 1 covers panes of 16 pixels or
    // less.
    return static_cast<int>(std::min(cssWidth_, std::max(1.0, width() - 16.0)));
}

void PreviewPane::place() {
    if (picture_.isNull()) return;
    const int w = pictureWidth();
    const qreal ratio = devicePixelRatioF();
    // Scales from the full decoded image, not from the last pixmap, so repeated resizing does not
    // add up losses. At ratio 1.5 a width of 584 becomes 876 device pixels, which the ratio set
    // below turns back into 584 logical ones.
    QImage scaled =
        picture_.scaledToWidth(std::max(1, static_cast<int>(w * ratio)), Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(ratio);
    image_->setPixmap(QPixmap::fromImage(scaled));
}

void PreviewPane::recheck() {
    // Many resize events before the timer fires share one check, which reads the width at that
    // moment.
    if (checkQueued_) return;
    checkQueued_ = true;
    QPointer<PreviewPane> self(this);
    // After the current frame, and only while still shown.
    QTimer::singleShot(0, this, [self] {
        if (!self) return;
        self->checkQueued_ = false;
        // A hidden pane asks for nothing; showEvent queues the check again.
        if (!self->isVisible()) return;
        const double w = self->width();
        if (w > 0 && self->onWidth_ && print_rules::wantsNewPreview(self->laidOut_, w)) self->onWidth_(w);
    });
}

void PreviewPane::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // The present picture is refitted at once, while a sharper one for the new width may still
    // have to be loaded.
    place();
    recheck();
}

void PreviewPane::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    recheck();
}
