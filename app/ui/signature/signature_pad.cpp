/*
 * Builds the signing box from a drawing surface that covers it and one or two corner buttons above
 * that surface. The pad doesn't paint its own paper: it lends paintPaper() to the surface, which
 * keeps the result in its cached picture. Whatever alters the paper, such as the controller's
 * image, the language, the font or the theme, therefore has to end in surface_->redraw(). The
 * owner hears of changes through options_.onChanged, called by the surface after strokes and by
 * the pad after a clear or a closed full page.
 */
#include "ui/signature/signature_pad.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QMetaObject>
#include <QPainter>
#include <QPainterPath>

#include "core/l10n/l10n.h"
#include "core/log/uncaught.h"
#include "nuv_ui/controls/kit_tap.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/glyph.h"
#include "nuv_ui/theme/nuv_palette.h"
#include "nuv_ui/theme/nuv_theme.h"
#include "nuv_ui/theme/text_styles.h"
#include "ui/pics/image_bytes.h"
#include "ui/signature/signature_controller.h"
#include "ui/signature/signature_full_page.h"
#include "ui/signature/signature_ink.h"

namespace {

constexpr double kPadRadius = 14;
constexpr double kPadSide = 16;
// Both lifts are measured up from the bottom edge: in a box 150 high the line lies at y = 120 and
// the caption's rectangle ends at y = 142.
constexpr double kPadLineLift = 30;
constexpr double kPadCaptionLift = 8;
constexpr double kPadCornerInset = 8;
constexpr QRgb kPadCornerFill = 0xFFF1F4F3;

// A small icon-and-label button in a corner of the box; its label follows the language.
class PadCorner : public KitTap {
  public:
    PadCorner(int glyphCode, QString labelKey, QWidget* parent)
        : KitTap(parent), glyph_(glyphCode), labelKey_(std::move(labelKey)) {
        relabel();
    }
    QSize sizeHint() const override {
        const QFontMetricsF m(T::semi(12.5).font());
        // Left margin, icon, gap, label and right margin: a label 40 wide gives 78 by 28.
        // paintEvent() places the icon and text by the same numbers, so they have to change
        // together.
        return QSizeF(8 + 16 + 4 + m.horizontalAdvance(label()) + 10, 28).toSize();
    }

  protected:
    QPainterPath shape() const override {
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 8, 8);
        return path;
    }
    void changeEvent(QEvent* e) override {
        // The new label changes the button's width but not its position; the pad moves it
        // afterwards in placeCorners().
        if (e->type() == QEvent::LanguageChange) relabel();
        KitTap::changeEvent(e);
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(kPadCornerFill));
        p.drawPath(shape());
        paintHighlight(p);
        const QColor ink = argb(NuvTheme::current().ink2);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // Mirrored for right-to-left: in a button 78 wide the icon starts at 54 instead of 8, and
        // the text runs from 6 to 50, aligned towards the icon.
        const QRectF icon(rtl ? width() - 8 - 16 : 8, (height() - 16) / 2.0, 16, 16);
        glyph::paint(p, icon, glyph_, 16, ink);
        TextStyle style = T::semi(12.5, ink);
        p.setFont(style.font());
        p.setPen(ink);
        const QRectF text = rtl ? QRectF(0, 0, icon.left() - 4, height()).adjusted(6, 0, 0, 0)
                                : QRectF(icon.right() + 4, 0, width() - icon.right() - 4, height());
        p.drawText(text, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft), label());
    }

  private:
    QString label() const { return L::t(labelKey_); }
    void relabel() {
        setToolTip(label());
        resize(sizeHint());
        update();
    }

    int glyph_;
    QString labelKey_;
};

}  // namespace

SignaturePad::SignaturePad(SignatureController* controller, SignaturePadOptions options, QWidget* parent)
    : KitWidget(parent), controller_(controller), options_(std::move(options)) {
    setMinimumWidth(120);
    // A positive height is fixed, and the layout can stretch just the width. Otherwise the box
    // takes the height it is offered, from 120 up.
    if (options_.height > 0) {
        setFixedHeight(qRound(options_.height));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    } else {
        setMinimumHeight(120);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }

    // Has to exist before showController() runs below, which redraws it. It gets its own copy of
    // onChanged, so the end of a stroke reaches the owner without passing through the pad.
    surface_ = new SignatureInk(
        controller, options_.onChanged, [this](QPainter& p) { paintPaper(p); }, this);
    surface_->setObjectName(options_.key);

    auto* clear = new PadCorner(kClearGlyph, QStringLiteral("consent.clear"), this);
    clear->setObjectName(QStringLiteral("sigClear"));
    clear->setOnTap([this] {
        if (controller_) controller_->clear();
        // Told on every tap, even if the box was already empty.
        if (options_.onChanged) options_.onChanged();
    });
    clear_ = clear;
    if (options_.allowFull) {
        auto* full = new PadCorner(kFullGlyph, QStringLiteral("consent.full"), this);
        full->setObjectName(QStringLiteral("sigFull"));
        full->setOnTap([this] { openFull(); });
        full_ = full;
    }
    connect(controller, &SignatureController::changed, this, &SignaturePad::showController);
    // The signal reports later changes; this call picks up an image the controller already holds.
    showController();
}

void SignaturePad::showController() {
    // Decoded once per change, not on every paint.
    const std::optional<QByteArray> bytes = controller_ ? controller_->image() : std::nullopt;
    // Equal bytes keep the decoded picture. The redraw below happens regardless, because the
    // caption can change while the bytes do not.
    if (bytes != shownBytes_) {
        shownBytes_ = bytes;
        shown_ = bytes ? image_bytes::decode(*bytes) : QImage();
    }
    // The caption and a shown image are part of the paper under the ink.
    surface_->redraw();
}

void SignaturePad::openFull() {
    if (!controller_) return;
    QPointer<SignaturePad> self(this);
    // The coroutine takes its values as parameters, which are copied into its frame. Captures
    // would live in the temporary lambda, which is gone by the time the page closes.
    Uncaught::spawn([](QPointer<SignaturePad> pad, QPointer<SignatureController> controller,
                       QString hint) -> QCoro::Task<> {
        QCoro::Task<> opening = SignatureFullPage::open(pad.data(), controller, hint);
        co_await opening;
        // Told even when the page was left unconfirmed: the owner re-reads the box either way.
        if (pad && pad->options_.onChanged) pad->options_.onChanged();
    }(self, controller_, options_.hint));
}

QString SignaturePad::caption() const {
    if (controller_ && controller_->showsImage()) return options_.imageName.value_or(options_.hint);
    return options_.hint;
}

QRectF SignaturePad::imageRect(QSizeF imageSize) const {
    // In a 300x150 box the room is 268x106, ending at y = 116, just above the line. A 400x100
    // image is fitted to 268x67 and placed at (16, 49). Small images are enlarged in the same way.
    const QRectF room = QRectF(rect()).adjusted(kPadSide, 10, -kPadSide, -34);
    if (imageSize.isEmpty() || room.isEmpty()) return {};
    const QSizeF fitted = imageSize.scaled(room.size(), Qt::KeepAspectRatio);
    return QRectF(room.center().x() - fitted.width() / 2, room.bottom() - fitted.height(), fitted.width(),
                  fitted.height());
}

void SignaturePad::paintPaper(QPainter& p) const {
    // The surface goes on to draw ink with this painter, so the pen, brush, font and hints set
    // here must not leak out.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The same light paper in every palette, so ink always reads as ink.
    p.setPen(QPen(QColor::fromRgba(kBoxBorder), 1.5));
    p.setBrush(QColor::fromRgba(kBoxFill));
    // Inset by half the 1.5 pen width, so the border isn't cut off at the widget's edge.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), kPadRadius, kPadRadius);

    p.fillRect(QRectF(kPadSide, height() - kPadLineLift, width() - 2 * kPadSide, 1), QColor::fromRgba(kLine));

    const QString text = caption();
    if (!text.isEmpty()) {
        const TextStyle style = T::reg(11.5, C::muted());
        p.setFont(style.font());
        p.setPen(style.color);
        const QFontMetricsF m(p.font());
        const QRectF box(kPadSide, height() - kPadCaptionLift - m.height(), width() - 2 * kPadSide,
                         m.height());
        p.drawText(box, Qt::AlignBottom | (isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft),
                   m.elidedText(text, Qt::ElideRight, box.width()));
    }

    if (!shown_.isNull()) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(imageRect(shown_.size()), shown_);
    }
    p.restore();
}

void SignaturePad::resizeEvent(QResizeEvent*) {
    surface_->setGeometry(rect());
    placeCorners();
}

void SignaturePad::changeEvent(QEvent* e) {
    // The corners keep their side and, after a new language, their new widths; the caption's side,
    // font and colour are in the paper. A parent's font or palette can arrive before the surface.
    if (!surface_) return KitWidget::changeEvent(e);
    switch (e->type()) {
        case QEvent::LayoutDirectionChange:
        case QEvent::LanguageChange:
            // Queued because Qt passes a language change on to the children after this handler.
            // Placed at once, a corner at the right edge would be positioned by its old width.
            QMetaObject::invokeMethod(this, &SignaturePad::placeCorners, Qt::QueuedConnection);
            surface_->redraw();
            break;
        case QEvent::FontChange:
        case QEvent::PaletteChange:
            surface_->redraw();
            break;
        default:
            break;
    }
    KitWidget::changeEvent(e);
}

void SignaturePad::restyle() {
    // The caption's colour is read from the theme while painting, so the cached picture keeps the
    // old one until it is redrawn.
    surface_->redraw();
    KitWidget::restyle();
}

void SignaturePad::placeCorners() {
    const bool rtl = isRightToLeft();
    const auto atStart = [this, rtl](QWidget* w) {
        // The start is the left edge, or the right one in right-to-left. A button 78 wide in a box
        // of 300 lands at x = 8 or at 300 - 8 - 78 = 214.
        w->move(rtl ? int(width() - kPadCornerInset - w->width()) : int(kPadCornerInset),
                int(kPadCornerInset));
    };
    const auto atEnd = [this, rtl](QWidget* w) {
        w->move(rtl ? int(kPadCornerInset) : int(width() - kPadCornerInset - w->width()),
                int(kPadCornerInset));
    };
    atEnd(clear_);
    // The surface fills the whole box and takes every pointer, so a corner beneath it could be
    // neither seen nor tapped.
    clear_->raise();
    if (full_) {
        atStart(full_);
        full_->raise();
    }
}
