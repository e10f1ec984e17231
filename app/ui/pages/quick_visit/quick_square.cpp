/*
 * Draws a selectable tile: the labels are child widgets, the rounded background is painted by
 * hand. The selected flag picks which look is the goal, and an animation running from 0 to 1 says
 * how far the colours have moved towards it. Changing the selection flips the flag, restarts the
 * animation and restyles the labels at once. A tap only calls the handler given; the owner decides
 * whether the selection changes.
 */
#include "ui/pages/quick_visit/quick_square.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/glyph.h"
#include "nuv_ui/theme/text_styles.h"

namespace {

constexpr double kQsRadius = 14;

QColor qsMix(const QColor& a, const QColor& b, double t) {
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t,
                            a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}

}  // namespace

QuickSquare::QuickSquare(QString title, QString subtitle, bool selected, std::function<void()> onTap,
                         bool ltr, QWidget* parent)
    : KitTap(parent), selected_(selected) {
    setMinimumHeight(kMinHeight);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::MinimumExpanding);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(4, 8, 4, 8);
    box->setSpacing(2);
    // This stretch and its twin at the end share the spare height, which keeps the labels in the
    // middle of a taller tile.
    box->addStretch(1);
    // The check stands over the title, so a narrow square keeps the title's width for its words.
    check_ = new KitText(glyph::text(glyph::kTick), [] {
        TextStyle s = T::bold(14, C::onAccent());
        s.family = glyph::font(14).family();
        s.fallback.reset();
        return s;
    });
    check_->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    box->addWidget(check_);
    title_ =
        new KitText(std::move(title), [this] { return T::semi(12, selected_ ? C::onAccent() : C::ink()); });
    title_->setWrap(true);
    title_->setMaxLines(2);
    title_->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    title_->setLtr(ltr);
    box->addWidget(title_);
    // Without a subtitle no label is made and subtitle_ stays null, which is why the other methods
    // test it.
    if (!subtitle.isEmpty()) {
        subtitle_ = new KitText(std::move(subtitle), [this] {
            QColor on = C::onAccent();
            on.setAlphaF(0.85);
            return T::reg(12, selected_ ? on : C::muted());
        });
        subtitle_->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        subtitle_->setLtr(true);
        box->addWidget(subtitle_);
    }
    box->addStretch(1);
    anim_ = new QVariantAnimation(this);
    anim_->setDuration(kAnimationMs);
    anim_->setStartValue(0.0);
    anim_->setEndValue(1.0);
    // Put at its end without running, so a new square paints its final look; at 0 it would paint
    // the opposite one.
    anim_->setCurrentTime(kAnimationMs);
    connect(anim_, &QVariantAnimation::valueChanged, this, [this] { update(); });
    setOnTap(std::move(onTap));
    applyLook();
}

QString QuickSquare::title() const {
    return title_->text();
}

QString QuickSquare::subtitle() const {
    return subtitle_ ? subtitle_->text() : QString();
}

void QuickSquare::setSelected(bool selected) {
    if (selected == selected_) return;
    selected_ = selected;
    // Starting from the stopped state goes back to 0, so a change made halfway begins again from
    // the full look being left.
    anim_->stop();
    anim_->start();
    applyLook();
}

void QuickSquare::applyLook() {
    check_->setVisible(selected_);
    title_->setStyle([this] { return T::semi(12, selected_ ? C::onAccent() : C::ink()); });
    if (subtitle_) {
        subtitle_->setStyle([this] {
            QColor on = C::onAccent();
            on.setAlphaF(0.85);
            return T::reg(12, selected_ ? on : C::muted());
        });
    }
    update();
}

void QuickSquare::restyle() {
    KitTap::restyle();
    applyLook();
}

QPainterPath QuickSquare::shape() const {
    QPainterPath path;
    // The half-pixel inset puts the 1-wide outline on pixel centres and inside the widget: a
    // height of 74 is drawn from 0.5 to 73.5.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kQsRadius, kQsRadius);
    return path;
}

void QuickSquare::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double t = anim_->currentValue().toDouble();
    const QColor fillOn = C::accent(), fillOff = C::coat();
    const QColor lineOn = C::accent(), lineOff = C::lineStrong();
    // Both directions run t upwards, so the ends swap with the flag: at t = 0.25 a newly selected
    // square is a quarter accent, a newly cleared one still three quarters.
    const QColor fill = selected_ ? qsMix(fillOff, fillOn, t) : qsMix(fillOn, fillOff, t);
    const QColor line = selected_ ? qsMix(lineOff, lineOn, t) : qsMix(lineOn, lineOff, t);
    p.setPen(QPen(line, 1));
    p.setBrush(fill);
    p.drawPath(shape());
    paintHighlight(p);
}
