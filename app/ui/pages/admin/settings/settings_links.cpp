// SettingsPage: the link cards among its sections, each opening a page of its own. Nothing on this
// page is read again when such a page closes: its unsaved edits stay as they were.
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include "core/l10n/l10n.h"
#include "core/log/uncaught.h"
#include "nuv_ui/cards/cat_icon.h"
#include "nuv_ui/cards/coat_card.h"
#include "nuv_ui/controls/icon_line.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/nuv_theme.h"
#include "ui/nav/dialogs.h"
#include "ui/pages/admin/settings/settings_page.h"
#include "ui/pages/consent/consent_forms_page.h"
#include "ui/pages/consent/my_signature_page.h"
#include "ui/pages/mode/theme_page.h"
#include "ui/parts/back_icon.h"
#include "ui/theme/theme_choice.h"

namespace {

constexpr int kSettingsPaletteGlyph = 58378;    // "palette"
constexpr int kSettingsSignatureGlyph = 57685;  // "gesture"
constexpr int kSettingsConsentGlyph = 59507;    // "description"

// Opens the page over the settings and forgets it: the settings keep their state while it is shown.
void pushOverSettings(SettingsPage* from, QWidget* next) {
    Uncaught::spawn([](QPointer<SettingsPage> page, QWidget* shown) -> QCoro::Task<> {
        auto opening = dialogs::push(page, shown);
        co_await opening;
    }(from, next));
}

}  // namespace

QString SettingsPage::themeName() {
    return ThemeChoice::name(NuvTheme::current());
}

QWidget* SettingsPage::link(int icon, int colourIndex, const QString& title, const QString& subtitle,
                            std::function<void()> onTap, const QString& key) {
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The same tile as the section cards' heads, so links and sections line up in the column.
    row->addWidget(new CatIcon(icon, colourIndex, 34, 11, 19.0), 0, Qt::AlignVCenter);
    row->addSpacing(10);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(1);
    auto* head = new KitText(title, [] { return T::semi(15.5); });
    head->setWrap(false);
    head->setMaxLines(1);
    head->setObjectName(key + QStringLiteral("-title"));
    titles->addWidget(head);
    auto* sub = new KitText(subtitle, [] { return T::reg(12.5, C::muted()); });
    sub->setMaxLines(2);
    sub->setObjectName(key + QStringLiteral("-subtitle"));
    titles->addWidget(sub);
    row->addLayout(titles, 1);
    row->addSpacing(8);
    auto* chevron = new GlyphBox(endChevron(), 22, [] { return C::muted(); });
    chevron->setObjectName(key + QStringLiteral("-chevron"));
    row->addWidget(chevron, 0, Qt::AlignVCenter);

    CoatCardOptions o;
    o.borderWidth = 1;
    o.radius = 18;
    o.shadow = true;
    o.semanticLabel = title;
    auto* card = new CoatCard(content, o, std::move(onTap));
    card->setObjectName(key);
    return card;
}

QWidget* SettingsPage::themeLink() {
    QPointer<SettingsPage> self(this);
    const QString key = QStringLiteral("setTheme");
    QWidget* card = link(
        kSettingsPaletteGlyph, 3, L::t(QStringLiteral("theme.title")), themeName(),
        [self] {
            if (self) pushOverSettings(self, new ThemePage);
        },
        key);
    themeSubtitle_ = card->findChild<KitText*>(key + QStringLiteral("-subtitle"));
    return card;
}

QWidget* SettingsPage::consentFormsLink() {
    QPointer<SettingsPage> self(this);
    return link(
        kSettingsConsentGlyph, 2, L::t(QStringLiteral("consent.title")), L::t(QStringLiteral("consent.sub")),
        [self] {
            if (self) pushOverSettings(self, new ConsentFormsPage);
        },
        QStringLiteral("setConsent"));
}

QWidget* SettingsPage::mySignatureLink() {
    QPointer<SettingsPage> self(this);
    return link(
        kSettingsSignatureGlyph, 0, L::t(QStringLiteral("consent.mySignature")),
        L::t(QStringLiteral("consent.mySignatureHint")),
        [self] {
            if (self) pushOverSettings(self, new MySignaturePage);
        },
        QStringLiteral("setMySignature"));
}
