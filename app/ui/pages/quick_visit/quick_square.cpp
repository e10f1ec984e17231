#include "ui/pages/quick_visit/quick_square.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "nuv_ui/controls/icon_line.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/glyph.h"

namespace {

constexpr int kQsqMinHeight = 74;
constexpr double kQsqRadius = 14;
constexpr int kQsqFadeMs = 200;

}  // namespace

QuickSquare::QuickSquare(const QString& title, const QString& subtitle, bool selected,
                         std::function<void()> onTap, const QString& key, bool ltr, QWidget* parent)
    : KitTap(parent), title_(title), subtitle_(subtitle), selected_(selected), ltr_(ltr) {
    setObjectName(key);
    setOnTap(std::move(onTap));
    setMinimumHeight(kQsqMinHeight);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    fade_ = new QVariantAnimation(this);
    fade_->setDuration(kQsqFadeMs);
    connect(fade_, &QVariantAnimation::valueChanged, this, [this] { update(); });
    new QVBoxLayout(this);
    arrange();
}

void QuickSquare::setSelected(bool selected) {
    if (selected == selected_) return;
    const QColor from = fillColor();
    selected_ = selected;
    fade_->stop();
    fade_->setStartValue(from);
    fade_->setEndValue(fillFor(selected_));
    fade_->start();
    arrange();
}

QColor QuickSquare::fillFor(bool selected) const {
    return selected ? C::accent() : C::coat();
}

QColor QuickSquare::fillColor() const {
    if (fade_->state() == QAbstractAnimation::Running) return fade_->currentValue().value<QColor>();
    return fillFor(selected_);
}

void QuickSquare::arrange() {
    auto* box = static_cast<QVBoxLayout*>(layout());
    while (QLayoutItem* item = box->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    box->setContentsMargins(10, 10, 10, 10);
    box->setSpacing(3);
    box->addStretch();
    const bool on = selected_;
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(4);
    line->addStretch();
    if (on) {
        auto* tick = new GlyphBox(glyph::kTick, 16, [] { return C::onAccent(); });
        tick->setObjectName(QStringLiteral("squareTick"));
        tick->setFixedSize(18, 18);
        line->addWidget(tick, 0, Qt::AlignVCenter);
    }
    auto* title = new KitText(title_, [on] { return T::semi(14, on ? C::onAccent() : C::ink()); });
    title->setObjectName(QStringLiteral("squareTitle"));
    title->setMaxLines(2);
    title->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    title->setLtr(ltr_);
    line->addWidget(title);
    line->addStretch();
    box->addWidget(row);
    if (!subtitle_.isEmpty()) {
        auto* sub = new KitText(subtitle_, [on] {
            QColor c = on ? C::onAccent() : C::muted();
            if (on) c.setAlphaF(0.85);
            return T::reg(12, c);
        });
        sub->setObjectName(QStringLiteral("squareSubtitle"));
        sub->setWrap(false);
        sub->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        box->addWidget(sub);
    }
    box->addStretch();
    update();
}

QPainterPath QuickSquare::shape() const {
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kQsqRadius, kQsqRadius);
    return path;
}

void QuickSquare::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(selected_ ? C::accent() : C::lineStrong(), 1));
    p.setBrush(fillColor());
    p.drawPath(shape());
    paintHighlight(p);
}
