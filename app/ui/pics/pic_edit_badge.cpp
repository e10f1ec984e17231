#include "ui/pics/pic_edit_badge.h"

#include <QPainter>
#include <algorithm>

#include "core/l10n/l10n.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/glyph.h"
#include "nuv_ui/theme/nuv_palette.h"
#include "nuv_ui/theme/nuv_theme.h"
#include "ui/pics/pic_avatar.h"

namespace {
// The badge reaches this far past the (size + 2) box; the widget grows by it, as a widget cannot
// draw outside itself.
constexpr double kBadgeOverhang = 2;

// The badge itself, a child above the avatar so that it covers the avatar's corner.
class PicBadgeDot : public QWidget {
  public:
    PicBadgeDot(double diameter, QWidget* parent) : QWidget(parent), diameter_(diameter) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const NuvPalette& palette = NuvTheme::current();
        const QRectF b = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(argb(palette.lineStrong), 1));
        p.setBrush(argb(palette.coat));
        p.drawEllipse(b);
        glyph::paint(p, b, PicEditBadge::kEditGlyph, 0.62 * diameter_, argb(palette.accent));
    }

  private:
    double diameter_;
};
}  // namespace

PicEditBadge::PicEditBadge(PicAvatar* avatar, std::function<void()> onTap, double size, QWidget* parent)
    : KitTap(parent), avatar_(avatar), size_(size) {
    avatar_->setParent(this);
    avatar_->move(0, 0);
    if (onTap) {
        const int side = qRound(size_ + 2 + kBadgeOverhang);
        setFixedSize(side, side);
        setToolTip(L::t(QStringLiteral("pic.change")));
        setOnTap(std::move(onTap));
        // The avatar takes no taps of its own: the whole circle is the button.
        avatar_->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* dot = new PicBadgeDot(badgeOf(size_), this);
        dot->setObjectName(QStringLiteral("picBadge"));
        dot->setGeometry(badgeRect().toAlignedRect());
        dot->raise();
    } else {
        setFixedSize(avatar_->size());
    }
}

double PicEditBadge::badgeOf(double size) {
    return std::clamp(0.42 * size, 14.0, 20.0);
}

QRectF PicEditBadge::badgeRect() const {
    const double b = badgeOf(size_);
    return QRectF(width() - b, height() - b, b, b);
}

QPainterPath PicEditBadge::shape() const {
    QPainterPath path;
    path.addEllipse(QRectF(0, 0, size_, size_));
    if (hasBadge()) path.addEllipse(badgeRect());
    return path;
}

void PicEditBadge::paintEvent(QPaintEvent*) {
    if (!hasBadge()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintHighlight(p);
}
