/*
 * Wraps a single-line or a multi-line editor and paints the frame around it. The constructor picks
 * the editor from the options, and from then on one of line_ and area_ is set and the other
 * methods branch on that. Edits travel from the editor's change signal to changed(); in an area
 * they first settle the text direction and ask for a new height. The editor holds the focus while
 * the field draws the frame, so an event filter turns focus changes into repaints.
 */
#include "nuv_ui/controls/field.h"

#include <QAbstractTextDocumentLayout>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QProxyStyle>
#include <QTextBlock>
#include <QTextOption>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <iterator>

#include "nuv_ui/cards/shape_pieces.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/field_look.h"
#include "nuv_ui/theme/text_styles.h"

namespace {

// Obscured characters show as "•".
class BulletStyle : public QProxyStyle {
  public:
    int styleHint(StyleHint hint, const QStyleOption* opt, const QWidget* w,
                  QStyleHintReturn* ret) const override {
        // Only the painted character changes: the line edit's text() still returns what was typed.
        if (hint == SH_LineEdit_PasswordCharacter) return 0x2022;
        return QProxyStyle::styleHint(hint, opt, w, ret);
    }
};

Qt::InputMethodHints hintsFor(KeyboardKind kind) {
    switch (kind) {
        case KeyboardKind::phone:
            return Qt::ImhDialableCharactersOnly;
        case KeyboardKind::number:
            return Qt::ImhDigitsOnly;
        case KeyboardKind::decimal:
            return Qt::ImhFormattedNumbersOnly;
        case KeyboardKind::datetime:
            return Qt::ImhDate | Qt::ImhTime;
        case KeyboardKind::email:
            return Qt::ImhEmailCharactersOnly;
        case KeyboardKind::multiline:
        case KeyboardKind::text:
            return Qt::ImhNone;
    }
    // Reached only by a value outside the enum. With no default case, a compiler can warn when a
    // new kind is left out above.
    return Qt::ImhNone;
}

}  // namespace

Field::Field(QString text, FieldOptions options, QWidget* parent)
    : KitWidget(parent), o_(std::move(options)) {
    // Styled before the editor exists: the editor is born with the field's font and palette instead
    // of taking each as a change of its own, a cost a screen of many fields pays once per field.
    applyStyle();
    auto* box = new QVBoxLayout(this);
    const int pad = FieldLook::current().padding;
    box->setContentsMargins(pad, pad, pad, pad);
    Qt::InputMethodHints hints = hintsFor(keyboard());
    if (o_.obscure)
        hints |= Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase;
    else if (o_.noSuggestions)
        hints |= Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase;
    // A limit of exactly one makes a line edit; a higher limit, or none, makes a text area.
    if (o_.maxLines == 1) {
        line_ = new QLineEdit(text, this);
        line_->setFrame(false);
        // This also shortens a starting text that is too long. The signals are connected further
        // down, so that cut does not emit changed().
        if (o_.maxLength) line_->setMaxLength(*o_.maxLength);
        line_->setReadOnly(o_.readOnly);
        line_->setPlaceholderText(o_.hint);
        line_->setAlignment((o_.centered ? Qt::AlignHCenter : Qt::AlignLeading) | Qt::AlignVCenter);
        if (o_.obscure) {
            auto* style = new BulletStyle;
            // setStyle() takes no ownership, so the line edit is made the parent and frees the
            // style with itself.
            style->setParent(line_);
            line_->setStyle(style);
            line_->setEchoMode(QLineEdit::Password);
            if (o_.readOnly) {
                // Neither selectable nor copyable.
                line_->setFocusPolicy(Qt::NoFocus);
                connect(line_, &QLineEdit::selectionChanged, line_, &QLineEdit::deselect);
            }
        }
        connect(line_, &QLineEdit::textChanged, this, &Field::changed);
        connect(line_, &QLineEdit::returnPressed, this, [this] { emit submitted(line_->text()); });
    } else {
        area_ = new QPlainTextEdit(text, this);
        area_->setFrameShape(QFrame::NoFrame);
        area_->setReadOnly(o_.readOnly);
        area_->setPlaceholderText(o_.hint);
        // The default margin would take height that sizeHint() does not count.
        area_->document()->setDocumentMargin(0);
        area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Without a line limit the area grows, so it never scrolls.
        area_->setVerticalScrollBarPolicy(o_.maxLines ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        if (o_.readOnly)
            area_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        connect(area_, &QPlainTextEdit::textChanged, this, [this] {
            // The text is cut at its end, not at the cursor. With a limit of 5, typing x after the
            // b of "abcde" gives "abxcde", which becomes "abxcd" with the cursor still after the
            // x.
            if (o_.maxLength && area_->toPlainText().size() > *o_.maxLength) {
                // Input stops at the limit: drop what went past it.
                QTextCursor c = area_->textCursor();
                // Taken before the text is replaced, which sends the cursor back to the start, and
                // capped because the cursor may stand beyond the cut.
                const int pos = std::min(c.position(), *o_.maxLength);
                area_->setPlainText(area_->toPlainText().left(*o_.maxLength));
                c = area_->textCursor();
                c.setPosition(pos);
                area_->setTextCursor(c);
                // Replacing the text has already run this handler again with the shortened text,
                // and that inner run emitted changed(); going on would emit it twice.
                return;
            }
            followTextDirection();
            updateGeometry();
            emit changed(area_->toPlainText());
        });
    }
    QWidget* ed = editor();
    // Set after the echo mode, which adjusts the hints by itself.
    ed->setInputMethodHints(hints);
    ed->installEventFilter(this);
    // An explicit direction stops the editor from inheriting the screen's. It must come before
    // followTextDirection(), which starts from the area's own direction.
    if (o_.ltr) ed->setLayoutDirection(Qt::LeftToRight);
    if (area_) followTextDirection();
    box->addWidget(ed);
    setFocusProxy(ed);
    // With a fixed vertical policy the layout takes the height from sizeHint(), so a new line
    // count has to be announced with updateGeometry().
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (area_) area_->viewport()->setAutoFillBackground(false);
}

void Field::setMinLines(std::optional<int> lines) {
    // This has no effect on a line edit, which counts as one line, and maxLines wins when it is
    // lower.
    o_.minLines = lines;
    updateGeometry();
}

KeyboardKind Field::keyboard() const {
    if (o_.keyboard) return *o_.keyboard;
    return o_.maxLines == 1 ? KeyboardKind::text : KeyboardKind::multiline;
}

QWidget* Field::editor() const {
    return line_ ? static_cast<QWidget*>(line_) : area_;
}

QString Field::text() const {
    return line_ ? line_->text() : area_->toPlainText();
}

// changed() is emitted for text set here as well as for typed text, so a slot that calls back into
// this must expect to be entered again.
void Field::setText(const QString& text) {
    if (line_)
        line_->setText(text);
    else
        area_->setPlainText(text);
}

void Field::setHint(const QString& hint) {
    o_.hint = hint;
    if (line_)
        line_->setPlaceholderText(hint);
    else
        area_->setPlaceholderText(hint);
}

void Field::applyStyle() {
    // Set on the field rather than on its editor, which inherits both.
    setFont(T::reg(o_.fontSize).font());
    setPalette(fieldPalette());
}

QPalette Field::fieldPalette() {
    const FieldLook look = FieldLook::current();
    // The order matters: the setColor() calls below pick each colour by its index.
    const QColor colors[] = {C::ink(), look.hint.color, C::accent(), C::onAccent()};
    // Every field of a theme shares one palette: a field then copies a reference, and a widget given
    // the palette it already has does no work at all.
    static QPalette shared;
    static QColor made[std::size(colors)];
    static bool ready = false;
    // The palette is made again only when one of the four colours differs from those it was built
    // with, which is how a theme change gets through. The ready flag covers the first call, when
    // nothing has been built yet.
    if (!ready || !std::equal(std::begin(colors), std::end(colors), std::begin(made))) {
        QPalette pal;
        pal.setColor(QPalette::Base, Qt::transparent);
        pal.setColor(QPalette::Text, colors[0]);
        pal.setColor(QPalette::PlaceholderText, colors[1]);
        pal.setColor(QPalette::Highlight, colors[2]);
        pal.setColor(QPalette::HighlightedText, colors[3]);
        shared = pal;
        std::copy(std::begin(colors), std::end(colors), std::begin(made));
        ready = true;
    }
    return shared;
}

void Field::restyle() {
    applyStyle();
    KitWidget::restyle();
}

// Counts lines as seen, wrapped ones included. Three paragraphs with one wrapped onto a second
// line give 3 + 1 = 4; a minLines of 6 raises that to 6, and a maxLines of 5 then lowers it to 5.
int Field::linesShown() const {
    if (line_) return 1;
    const int have = std::max(
        1, area_->document()->blockCount() + [this] {
            // Each block is already counted once, so only its further lines are added. A block not
            // laid out yet reports no lines, and the max() keeps it from counting as minus one.
            int extra = 0;
            for (QTextBlock b = area_->document()->begin(); b.isValid(); b = b.next())
                if (b.layout()) extra += std::max(0, b.layout()->lineCount() - 1);
            return extra;
        }());
    int n = std::max(have, o_.minLines.value_or(1));
    if (o_.maxLines) n = std::min(n, *o_.maxLines);
    return n;
}

QSize Field::sizeHint() const {
    const int pad = FieldLook::current().padding;
    const QFontMetricsF fm(T::reg(o_.fontSize).font());
    // With a line spacing of 18.4 and padding of 10, three lines of an area need 56 + 20 = 76, and
    // a line edit needs 23 + 20 = 43.
    const int h = qCeil(fm.lineSpacing() * linesShown() + (line_ ? 4 : 0)) + 2 * pad;
    return QSize(200, h);
}

QSize Field::minimumSizeHint() const {
    return QSize(60, sizeHint().height());
}

bool Field::eventFilter(QObject* watched, QEvent* e) {
    // The border's width and colour depend on the editor's focus, yet the field paints them, so it
    // must repaint itself. The event is only observed here and still goes on.
    if (watched == editor() && (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut)) update();
    return KitWidget::eventFilter(watched, e);
}

void Field::followTextDirection() {
    if (!area_) return;
    // The text's first letter decides, as a paragraph of either script is written; an area with
    // none yet follows the screen, so the cursor and the hint stand where the user will write.
    Qt::LayoutDirection dir = area_->layoutDirection();
    // A left-to-right field skips the scan and keeps the area's direction. Digits, spaces and
    // punctuation decide nothing, so in "12 ab" it is the a that counts.
    const QString text = o_.ltr ? QString() : area_->toPlainText();
    for (const QChar c : text) {
        const QChar::Direction d = c.direction();
        if (d == QChar::DirL) {
            dir = Qt::LeftToRight;
            break;
        }
        if (d == QChar::DirR || d == QChar::DirAL) {
            dir = Qt::RightToLeft;
            break;
        }
    }
    // The plain text layout takes the alignment as it stands: a leading edge is not turned for a
    // right-to-left paragraph, so the side is given as it is seen.
    QTextOption option = area_->document()->defaultTextOption();
    const Qt::Alignment side = Qt::AlignAbsolute | (dir == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
    // Setting the option lays the whole document out again, so this return spares that work on
    // most keystrokes.
    if (option.textDirection() == dir && option.alignment() == side) return;
    option.setTextDirection(dir);
    option.setAlignment(side);
    area_->document()->setDefaultTextOption(option);
}

void Field::changeEvent(QEvent* e) {
    KitWidget::changeEvent(e);
    // An area with no letters takes its side from the layout direction, so the side is worked out
    // again.
    if (e->type() == QEvent::LayoutDirectionChange) followTextDirection();
}

void Field::showEvent(QShowEvent* e) {
    KitWidget::showEvent(e);
    if (o_.autofocus && !focusedOnce_) {
        focusedOnce_ = true;
        // The zero delay lets the showing finish before the focus moves. The editor is the timer's
        // context, so nothing runs if it is destroyed first. The flag keeps a later showing from
        // taking the focus again.
        QTimer::singleShot(0, editor(), [ed = editor()] { ed->setFocus(Qt::OtherFocusReason); });
    }
}

namespace {
// Key: the border width, the radius, the fill, the border colour. Layers: the fill, the border, as a
// rounded rectangle drawn with both fills and then strokes it.
void fieldDraw(QPainter& p, const QRectF& rect, const ShapeKey& k, int layer) {
    const double w = k.real(0), radius = k.real(1);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The stroke is centred on this path: with a width of 2 the path lies 1 inside and the stroke
    // covers 0 to 2, staying within the rectangle.
    const QRectF r = rect.adjusted(w / 2, w / 2, -w / 2, -w / 2);
    if (layer == 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(k.color(2));
    } else {
        p.setPen(QPen(k.color(3), w));
        p.setBrush(Qt::NoBrush);
    }
    p.drawRoundedRect(r, radius, radius);
    p.restore();
}
}  // namespace

void Field::paintEvent(QPaintEvent*) {
    if (o_.bare) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    shape_pieces::paint(p, rect(), chrome());
}

ShapeLook Field::chrome() const {
    const FieldLook look = FieldLook::current();
    const bool focused = editor()->hasFocus();
    // Disabled is tested first, so a disabled field never shows the focused border.
    const double w = !isEnabled() ? look.borderWidth : focused ? look.focusedWidth : look.borderWidth;
    const QColor border = !isEnabled() ? look.borderDisabled : focused ? look.borderFocused : look.border;
    ShapeLook frame{fieldDraw, 2};
    // The width is compared in device pixels: a border of 1 gives 1 at a ratio of 1, but 2 at a
    // ratio of 1.5.
    frame.liveFrom = w * devicePixelRatioF() <= 1 ? 1 : 2;
    frame.keepable = look.fill.alpha() == 255 || look.fill.alpha() == 0;
    // fieldDraw() reads these by position, so both must keep the same order.
    frame.key.add(w).add(look.radius).add(look.fill).add(border);
    // The corner's curve ends half a border plus the radius from the edge, and one more pixel is
    // added. A width of 2 and a radius of 12 give 13 + 1 = 14; with a radius of 0 the border width
    // stands in, giving 3 + 1 = 4.
    const int bend = int(std::ceil(w / 2 + std::max(look.radius, w))) + 1;
    frame.bend = QMargins(bend, bend, bend, bend);
    return frame;
}

// The options are filled by position, so adding or moving a member of FieldOptions means revising
// this list too.
Area::Area(QString text, bool readOnly, double fontSize, QWidget* parent)
    : Field(std::move(text),
            FieldOptions{{},
                         KeyboardKind::multiline,
                         false,
                         false,
                         readOnly,
                         false,
                         false,
                         false,
                         std::nullopt,
                         std::nullopt,
                         2,
                         fontSize},
            parent) {}
