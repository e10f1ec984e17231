/*
 * Lays out a short text and, if a longer one counts, a toggle and a hidden box under it. The
 * constructor builds both states at once; a tap on the toggle then goes through setOpen(), which
 * shows or hides the box and swaps the glyph.
 */
#include "nuv_ui/controls/more_text.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "nuv_ui/cards/fill_box.h"
#include "nuv_ui/controls/icon_line.h"
#include "nuv_ui/controls/kit_tap.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/glyph.h"
#include "nuv_ui/theme/nuv_theme.h"

namespace {

// A tap area whose shape is a rounded rectangle and which paints its highlight alone; the icon and
// label are its children.
class Toggle : public KitTap {
  public:
    Toggle(QWidget* parent) : KitTap(parent) {}

  protected:
    QPainterPath shape() const override {
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 8, 8);
        return path;
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        paintHighlight(p);
    }
};

}  // namespace

bool MoreText::hasMore(const QString& text, const std::optional<QString>& longText) {
    // The presence test comes first, as the others dereference the value. Blankness is judged on
    // trimmed text but equality on the raw one, so "a " beside "a" still counts as more.
    return longText && !longText->trimmed().isEmpty() && *longText != text;
}

MoreText::MoreText(QString text, std::optional<QString> longText, QString toggleLabel, KitText::Style style,
                   Qt::Alignment textAlign, int maxLines, QWidget* parent)
    : QWidget(parent) {
    // An empty function must be replaced before KitText is given it.
    if (!style) style = [] { return T::regular(); };
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    const Qt::Alignment h = textAlign & Qt::AlignHorizontal_Mask;
    auto* shortText = new KitText(text, style, this);
    shortText->setObjectName(QStringLiteral("moreTextShort"));
    shortText->setAlignment(h | Qt::AlignVCenter);
    shortText->setMaxLines(maxLines);
    box->addWidget(shortText);
    // Without a toggle, opened_, longBox_ and toggleIcon_ stay null.
    if (!hasMore(text, longText)) return;
    // Only centred text centres the toggle; any other alignment puts it on the leading side.
    const Qt::Alignment side = (h & Qt::AlignHCenter) ? Qt::AlignHCenter : Qt::AlignLeading;

    auto* toggle = new Toggle(this);
    toggle->setObjectName(QStringLiteral("moreTextToggle"));
    toggle->setAccessibleName(toggleLabel);
    auto* row = new QHBoxLayout(toggle);
    row->setContentsMargins(2, 4, 2, 4);
    row->setSpacing(4);
    toggleIcon_ = new GlyphBox(
        glyph::kMoreClosed, 16, [] { return C::accent(); }, toggle);
    row->addWidget(toggleIcon_);
    row->addWidget(new KitText(
        toggleLabel, [] { return T::semi(12.5, C::accent()); }, toggle));
    box->addWidget(toggle, 0, side);

    // The box and the 2 above it come and go together.
    opened_ = new QWidget(this);
    auto* holder = new QVBoxLayout(opened_);
    holder->setContentsMargins(0, 2, 0, 0);
    longBox_ = new FillBox([] { return C::coatShade(); }, 10, opened_);
    holder->addWidget(longBox_);
    longBox_->setObjectName(QStringLiteral("moreTextLong"));
    auto* inner = new QVBoxLayout(longBox_);
    inner->setContentsMargins(10, 10, 10, 10);
    auto* body = new KitText(
        *longText, [] { return T::reg(13, argb(NuvTheme::current().ink2)); }, longBox_);
    body->setAlignment(h | Qt::AlignVCenter);
    inner->addWidget(body);
    box->addWidget(opened_);
    // Matches open_, which starts false, and the closed glyph set above.
    opened_->hide();
    toggle->setOnTap([this] { setOpen(!open_); });
}

int MoreText::toggleGlyph() const {
    // 0 means there is no toggle.
    return toggleIcon_ ? toggleIcon_->icon() : 0;
}

// Reached only from the toggle's tap, so opened_ and toggleIcon_ exist here.
void MoreText::setOpen(bool open) {
    open_ = open;
    opened_->setVisible(open);
    toggleIcon_->setIcon(open ? glyph::kExpandLess : glyph::kMoreClosed);
}
