/*
 * Builds one account's card from a saved credential, without keeping a copy of it. The base card
 * receives an empty widget plus the tap handler, and the constructor then fills that widget from
 * left to right in a left-to-right layout: avatar, text column, optional mark. The avatar comes
 * from the picture store when a readable picture is there and from the initials otherwise. Lines
 * with nothing to say are not created, so a card's height depends on its data.
 */
#include "ui/pages/accounts/account_tile.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "core/l10n/l10n.h"
#include "core/rules/user_names.h"
#include "nuv_ui/controls/initials_avatar.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/controls/pill.h"
#include "nuv_ui/theme/c.h"
#include "sync/catalogues/pic_store.h"

namespace {

constexpr int kSwitchTileAvatar = 40;

// The user's picture from the clinic's picture store, cut to a circle.
class AccountPhoto : public KitWidget {
  public:
    AccountPhoto(QImage image, QWidget* parent) : KitWidget(parent), image_(std::move(image)) {
        setFixedSize(kSwitchTileAvatar, kSwitchTileAvatar);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath circle;
        // The ellipse takes the widget's full square, so the circle touches all four edges and the
        // clip hides the picture's corners.
        circle.addEllipse(QRectF(rect()));
        p.setClipPath(circle);
        p.drawImage(QRectF(rect()), image_);
    }

  private:
    QImage image_;
};

// The first part of the scope, up to the colon, is the picture store's key: "north:7" looks under
// "north", and a scope without a colon is used whole. The user name is lower-cased for the lookup.
// A missing entry, missing bytes or bytes that do not decode each fall through to the initials, so
// the caller gets a widget in every case.
QWidget* accountAvatar(const SavedCred& account, QWidget* parent) {
    const QString slug = account.scope().section(u':', 0, 0);
    if (const auto pic = PicStore::of(slug, QStringLiteral("user"), account.userName.toLower())) {
        if (const auto bytes = PicStore::photo(slug, *pic)) {
            QImage image;
            if (image.loadFromData(*bytes) && !image.isNull()) return new AccountPhoto(image, parent);
        }
    }
    return new InitialsAvatar(account.shown(), account.userName, kSwitchTileAvatar, false, parent);
}

}  // namespace

// A store "North" and user "sam" give both parts with the dot between them; a store of only spaces
// leaves just "sam", without a dot. When both are blank the result is empty, which the constructor
// takes as the sign to add no second line.
QString AccountTile::secondLine(const SavedCred& account) {
    QStringList parts;
    if (!account.storeName.trimmed().isEmpty()) parts << UserNames::isolate(account.storeName);
    if (!account.userName.trimmed().isEmpty()) parts << UserNames::isolate(account.userName);
    return parts.join(QStringLiteral("  ·  "));
}

AccountTile::AccountTile(const SavedCred& account, bool current, long long pending, std::function<void()> onTap,
                         QWidget* parent)
    : CoatCard(new QWidget, [current] {
          CoatCardOptions o;
          o.border = current ? std::optional<QColor>(C::accent()) : std::nullopt;
          o.semanticLabel = QString();
          return o;
      }(), std::move(onTap), parent) {
    setObjectName(QStringLiteral("sw-") + account.scope());
    setAccessibleName(account.shown());
    QWidget* body = child();
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(accountAvatar(account, body), 0, Qt::AlignVCenter);
    auto* col = new QVBoxLayout;
    col->setSpacing(2);
    auto* name = new KitText(account.shown(), [] { return T::semi(15); }, body);
    name->setObjectName(QStringLiteral("sw-name"));
    name->setWrap(false);
    name->setMaxLines(1);
    col->addWidget(name);
    const QString second = secondLine(account);
    if (!second.isEmpty()) {
        auto* line = new KitText(second, [] { return T::reg(12, C::muted()); }, body);
        line->setObjectName(QStringLiteral("sw-line"));
        line->setWrap(false);
        line->setMaxLines(1);
        col->addWidget(line);
    }
    // Zero and negative counts add no line.
    if (pending > 0) {
        auto* waiting =
            new KitText(L::f(QStringLiteral("sw.pending"), {pending}), [] { return T::reg(12, C::amber()); }, body);
        waiting->setObjectName(QStringLiteral("sw-pending"));
        waiting->setWrap(false);
        col->addWidget(waiting);
    }
    // The text column takes all the spare width, which keeps the mark at the far end of the row.
    row->addLayout(col, 1);
    if (current) {
        auto* mark = new Pill(L::t(QStringLiteral("sw.current")), [] { return C::accent(); },
                              [] { return C::accentSoft(); });
        mark->setObjectName(QStringLiteral("sw-current"));
        row->addWidget(mark, 0, Qt::AlignVCenter);
    }
}
