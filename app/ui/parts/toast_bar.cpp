#include "ui/parts/toast_bar.h"

#include <QEvent>
#include <QPainter>
#include <QTimer>

#include "nuv_ui/controls/text_block.h"
#include "nuv_ui/theme/c.h"

namespace {
constexpr int kToastPadX = 16, kToastPadY = 14, kToastMargin = 12, kToastMaxW = 640;
TextStyle toastStyle() {
    return T::reg(13, QColor(Qt::white));
}
}  // namespace

ToastBar* ToastBar::post(QWidget* window, const QString& text) {
    for (auto* old : window->findChildren<ToastBar*>(QString(), Qt::FindDirectChildrenOnly))
        old->deleteLater();
    auto* bar = new ToastBar(window, text);
    bar->show();
    bar->raise();
    return bar;
}

ToastBar::ToastBar(QWidget* window, QString text) : KitWidget(window), text_(std::move(text)) {
    setObjectName(QStringLiteral("toast"));
    setAccessibleName(text_);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("toast-timer"));
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, &QObject::deleteLater);
    timer_->start(kShowMs);
    window->installEventFilter(this);
    place();
}

void ToastBar::place() {
    QWidget* host = parentWidget();
    const int w = std::min(host->width() - 2 * kToastMargin, kToastMaxW);
    const int h = qCeil(text_block::measure(text_, toastStyle(), w - 2 * kToastPadX, 0, true).height()) +
                  2 * kToastPadY;
    setGeometry((host->width() - w) / 2, host->height() - h - kToastMargin, w, h);
}

bool ToastBar::eventFilter(QObject* watched, QEvent* e) {
    if (watched == parentWidget() && e->type() == QEvent::Resize) place();
    return KitWidget::eventFilter(watched, e);
}

void ToastBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(C::toast());
    p.drawRoundedRect(QRectF(rect()), 4, 4);
    text_block::paint(p, QRectF(rect()).adjusted(kToastPadX, kToastPadY, -kToastPadX, -kToastPadY), text_,
                      toastStyle(), 0, true, Qt::AlignLeading | Qt::AlignVCenter, layoutDirection());
}
