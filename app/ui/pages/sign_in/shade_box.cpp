/*
 * Wraps a frameless line editor in a box that paints the border and background itself. The options
 * are read once in the constructor to set up the editor, while colours and font are applied again
 * on each restyle. The box watches the editor's focus events because its border colour depends on
 * them. For a secret field one flag, changed through setRevealed(), drives both the echo mode and
 * the eye.
 */
#include "ui/pages/sign_in/shade_box.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QProxyStyle>

#include "core/l10n/l10n.h"
#include "nuv_ui/controls/kit_tap.h"
#include "nuv_ui/theme/glyph.h"
#include "nuv_ui/controls/icon_line.h"
#include "nuv_ui/theme/c.h"

namespace {

constexpr int kShadeEyeOpen = 59636;    // visibility
constexpr int kShadeEyeClosed = 59637;  // visibility_off

// Hidden characters show as "•", as everywhere else in the kit.
class ShadeBulletStyle : public QProxyStyle {
  public:
    int styleHint(StyleHint hint, const QStyleOption* opt, const QWidget* w,
                  QStyleHintReturn* ret) const override {
        // The style hint is the character's code, here the bullet U+2022.
        if (hint == SH_LineEdit_PasswordCharacter) return 0x2022;
        return QProxyStyle::styleHint(hint, opt, w, ret);
    }
};

// The eye at the end of a secret field: open while the text is hidden (tap to show), struck while shown.
class RevealTap : public KitTap {
  public:
    // The button keeps no state of its own: it asks this function at each paint, so the eye can't
    // disagree with the field, but the owner must call update() after a change.
    RevealTap(std::function<bool()> shown, QWidget* parent) : KitTap(parent), shown_(std::move(shown)) {
        setFixedSize(34, 30);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        paintHighlight(p);
        glyph::paint(p, rect(), shown_() ? kShadeEyeClosed : kShadeEyeOpen, 20, C::muted());
    }

  private:
    std::function<bool()> shown_;
};

}  // namespace

ShadeBox::ShadeBox(ShadeBoxOptions options, QWidget* parent)
    : KitWidget(parent), o_(std::move(options)), edit_(new QLineEdit(this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 4, 6, 4);
    row->setSpacing(6);
    if (o_.icon) row->addWidget(new GlyphBox(*o_.icon, 18, [] { return C::muted(); }, this));
    edit_->setFrame(false);
    edit_->setPlaceholderText(o_.placeholder);
    // AlignLeading follows the layout direction, so the text starts at the right in a
    // right-to-left layout unless ltr is set.
    edit_->setAlignment((o_.centered ? Qt::AlignHCenter : Qt::AlignLeading) | Qt::AlignVCenter);
    if (o_.ltr) edit_->setLayoutDirection(Qt::LeftToRight);
    Qt::InputMethodHints hints = Qt::ImhNone;
    if (o_.secret) {
        auto* style = new ShadeBulletStyle;
        // QWidget::setStyle does not take ownership, so the style is made a child of the editor
        // and is deleted with it.
        style->setParent(edit_);
        edit_->setStyle(style);
        edit_->setEchoMode(QLineEdit::Password);
        // Asks an on-screen keyboard not to suggest, capitalise or remember what is typed.
        hints |= Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase;
    } else if (o_.noSuggestions) {
        hints |= Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase;
    }
    edit_->setInputMethodHints(hints);
    edit_->installEventFilter(this);
    row->addWidget(edit_, 1);
    if (o_.secret && o_.revealToggle) {
        reveal_ = new RevealTap([this] { return revealed_; }, this);
        reveal_->setOnTap([this] { setRevealed(!revealed_); });
        reveal_->setAccessibleName(L::t(QStringLiteral("login.pass")));
        // Kept out of the tab order: Tab goes from the secret to the next field or button.
        reveal_->setFocusPolicy(Qt::NoFocus);
        row->addWidget(reveal_);
    }
    // Giving focus to the box puts the cursor in the editor.
    setFocusProxy(edit_);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    applyStyle();
}

void ShadeBox::clear() {
    edit_->clear();
    setRevealed(false);
}

void ShadeBox::setRevealed(bool on) {
    // clear() calls this for ordinary fields too; without the return it would switch them to
    // password echo.
    if (!o_.secret) return;
    revealed_ = on;
    edit_->setEchoMode(on ? QLineEdit::Normal : QLineEdit::Password);
    if (reveal_) reveal_->update();
}

void ShadeBox::applyStyle() {
    TextStyle st = T::reg(o_.fontSize, C::ink());
    QFont f = st.font();
    if (o_.letterSpacing > 0) f.setLetterSpacing(QFont::AbsoluteSpacing, o_.letterSpacing);
    edit_->setFont(f);
    QPalette pal = edit_->palette();
    // The editor's own background is transparent so that the fill painted by the box shows
    // through.
    pal.setColor(QPalette::Base, Qt::transparent);
    pal.setColor(QPalette::Text, st.color);
    pal.setColor(QPalette::PlaceholderText, C::muted());
    pal.setColor(QPalette::Highlight, C::accent());
    pal.setColor(QPalette::HighlightedText, C::onAccent());
    edit_->setPalette(pal);
}

void ShadeBox::restyle() {
    applyStyle();
    KitWidget::restyle();
}

bool ShadeBox::eventFilter(QObject* watched, QEvent* e) {
    // The box is repainted but the event is passed on, so the editor still handles its focus.
    if (watched == edit_ && (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut)) update();
    return KitWidget::eventFilter(watched, e);
}

QSize ShadeBox::sizeHint() const {
    const QFontMetricsF fm(edit_->font());
    // A font 17 high gives 35 and so the minimum of 44; one 30 high gives 48.
    return QSize(200, std::max(44, qCeil(fm.height()) + 18));
}

void ShadeBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in on each side keeps the one-pixel border inside the widget and on whole
    // pixels: a width of 200 runs from 0.5 to 199.5.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(edit_->hasFocus() ? C::accent() : C::line(), 1));
    p.setBrush(C::coatShade());
    p.drawRoundedRect(r, o_.radius, o_.radius);
}
