/*
 * Builds one square as a tree of widgets inside a tappable card. The constructor fills a column
 * from the top: the picture row made by priceSquareTop, the title, the second name and the
 * department line where there is one, then the price. Nothing here updates a square afterwards, so
 * a changed service, use count or language needs a new one. Object names end in the service id,
 * which keeps them apart when many squares share a page.
 */
#include "ui/pages/services/price_square.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/l10n/l10n.h"
#include "core/text/format.h"
#include "nuv_ui/cards/coat_card.h"
#include "nuv_ui/controls/icon_line.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/controls/pill.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/text_styles.h"
#include "ui/pics/pic_avatar.h"

namespace {

// The state is tested before the count: a stopped service with 5 uses shows only the stopped pill,
// an active one with 5 shows the count, and an active one with 0 shows nothing at the end of the
// row.
QWidget* priceSquareTop(const PriceListEntry& s, long long uses, const QString& title) {
    auto* top = new QWidget;
    auto* row = new QHBoxLayout(top);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(PicAvatar::service(s.id, title, 50), 0, Qt::AlignTop);
    row->addStretch(1);
    const QString id = QString::number(s.id);
    if (!s.active) {
        auto* stopped = dash::plainPill(L::t(QStringLiteral("srv.stopped")));
        stopped->setObjectName(QStringLiteral("srvStopped-") + id);
        row->addWidget(stopped, 0, Qt::AlignTop);
    } else if (uses > 0) {
        auto* use = new QWidget;
        auto* line = new QHBoxLayout(use);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(3);
        line->addWidget(new GlyphBox(PriceSquare::kUseGlyph, 15, [] { return C::accent(); }));
        auto* count = new KitText(L::f(QStringLiteral("srv.useMonth"), {uses}),
                                  [] { return T::semi(11.5, C::accent()); });
        count->setObjectName(QStringLiteral("srvUse-") + id);
        count->setWrap(false);
        line->addWidget(count);
        row->addWidget(use, 0, Qt::AlignTop);
    }
    return top;
}

}  // namespace

PriceSquare::PriceSquare(const PriceListEntry& s, long long uses, const QString& dept,
                         std::function<void()> onTap, QWidget* parent)
    : QWidget(parent) {
    const QString id = QString::number(s.id);
    setObjectName(QStringLiteral("srv-") + id);
    const QString lang = L::lang();
    const QString title = s.title(lang);
    auto* inner = new QWidget;
    auto* col = new QVBoxLayout(inner);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(4);
    col->addWidget(priceSquareTop(s, uses, title));
    auto* name = new KitText(title, [] { return T::semi(14); });
    name->setObjectName(QStringLiteral("srvTitle-") + id);
    name->setMaxLines(2);
    col->addWidget(name);
    if (const QString other = s.second(lang); !other.isEmpty()) {
        auto* second = new KitText(other, [] { return T::reg(12, C::muted()); });
        second->setObjectName(QStringLiteral("srvSecond-") + id);
        second->setWrap(false);
        col->addWidget(second);
    }
    if (!dept.isEmpty()) {
        auto* line = new QWidget;
        line->setObjectName(QStringLiteral("srvDept-") + id);
        auto* box = new QHBoxLayout(line);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(4);
        box->addWidget(new GlyphBox(kDeptGlyph, 14, [] { return C::muted(); }));
        auto* text = new KitText(dept, [] { return T::reg(12, C::muted()); });
        text->setWrap(false);
        box->addWidget(text, 1);
        col->addWidget(line);
    }
    // Takes up the height that an absent second name or department line leaves free, so the price
    // stays at the bottom of the square.
    col->addStretch(1);
    auto* price = new KitText(format::n0(s.price), [] { return T::bold(17); });
    price->setObjectName(QStringLiteral("srvPrice-") + id);
    price->setWrap(false);
    price->setLtr(true);
    col->addWidget(price, 0, Qt::AlignLeading);
    CoatCardOptions o;
    o.padding = {12, 12, 12, 12};
    o.semanticLabel = title;
    auto* card = new CoatCard(inner, o, std::move(onTap));
    card->setObjectName(QStringLiteral("srvCard-") + id);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(card);
    // Only a stopped square gets an effect. It covers the whole widget, card and texts alike, and
    // the widget owns it once it is set.
    if (!s.active) {
        auto* fade = new QGraphicsOpacityEffect(this);
        fade->setOpacity(kStoppedOpacity);
        setGraphicsEffect(fade);
    }
}

// Read back from the effect itself, so no second copy of the state is kept: 0.55 for a stopped
// service, 1.0 where there is no effect.
double PriceSquare::opacity() const {
    const auto* fade = qobject_cast<QGraphicsOpacityEffect*>(graphicsEffect());
    return fade ? fade->opacity() : 1.0;
}
