/*
 * Builds a bottom sheet of choices for starting a consent and hands back the one taken. choose()
 * opens the sheet and waits, while content() lays out the square() cards and, for an
 * administrator, a button below them. All of these call the same pick function, which stores the
 * choice and accepts the sheet, and that ends the wait. A sheet closed without being accepted
 * gives no choice.
 */
#include "ui/pages/consent/consent_chooser.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <memory>

#include "core/l10n/l10n.h"
#include "data/local/app_session.h"
#include "nuv_ui/cards/cat_icon.h"
#include "nuv_ui/cards/coat_card.h"
#include "nuv_ui/controls/btn.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/text_styles.h"
#include "ui/nav/bottom_sheet.h"
#include "ui/nav/dialog_wait.h"
#include "ui/pages/consent/consent_rules.h"
#include "ui/parts/equal_grid.h"

namespace {

constexpr int kChooserPaperGlyph = 58386;   // the camera
constexpr int kChooserManageGlyph = 59576;  // the settings wheel
constexpr int kChooserPaperCat = 9;

// The dashed outline of the paper card, drawn over its transparent surface.
class ChooserDash : public QWidget {
  public:
    explicit ChooserDash(QWidget* parent) : QWidget(parent) {
        // The outline covers the whole card, so without this it would take the taps meant for the
        // card.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPen pen(C::lineStrong(), 1.5, Qt::DashLine);
        p.setPen(pen);
        // The inset of 1 leaves room for half of the 1.5 wide pen, 0.75, so the line is not cut at
        // the edges. The radius equals the one square() gives the card.
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 20, 20);
    }
};

class ChooserCard : public CoatCard {
  public:
    ChooserCard(QWidget* child, CoatCardOptions o, std::function<void()> onTap, bool dashed)
        : CoatCard(child, o, std::move(onTap)), dash_(dashed ? new ChooserDash(this) : nullptr) {}

  protected:
    void resizeEvent(QResizeEvent* e) override {
        CoatCard::resizeEvent(e);
        // The outline is in no layout, so it is fitted to the card by hand after each resize;
        // dash_ is null on a card that is not dashed.
        if (dash_) dash_->setGeometry(rect());
    }

  private:
    ChooserDash* dash_;
};

}  // namespace

namespace consent_chooser {

QWidget* square(int cat, int icon, const QString& key, std::function<void()> onTap, const QString& subtitle,
                const QString& title, bool dashed) {
    auto* body = new QWidget;
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);
    col->addWidget(new CatIcon(icon, cat, 48, 15, 26), 0, Qt::AlignHCenter);
    auto* head = new KitText(title, [] { return T::semi(14); });
    // Four cards share a row: a title such as "Consent to an injection or vaccine" needs a third line.
    head->setMaxLines(3);
    head->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    head->setObjectName(key + QStringLiteral("-title"));
    col->addWidget(head);
    auto* sub = new KitText(subtitle, [] { return T::reg(11.5, C::muted()); });
    sub->setMaxLines(2);
    sub->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    col->addWidget(sub);
    CoatCardOptions o;
    o.radius = 20;
    o.padding = QMargins(10, 12, 10, 12);
    o.semanticLabel = title;
    if (dashed) {
        o.fill = QColor(Qt::transparent);
        o.border = QColor(Qt::transparent);
        o.shadow = false;
    }
    auto* card = new ChooserCard(body, o, std::move(onTap), dashed);
    card->setObjectName(key);
    return card;
}

QWidget* content(const QList<ConsentForm>& forms, int width, std::function<void(Choice)> pick) {
    // The cards and the manage button hold the same function through this pointer, so it lives as
    // long as the last of them.
    auto shared = std::make_shared<std::function<void(Choice)>>(std::move(pick));
    auto* w = new QWidget;
    auto* col = new QVBoxLayout(w);
    col->setContentsMargins(16, 4, 16, 16);
    col->setSpacing(8);
    col->addWidget(new KitText(L::t(QStringLiteral("consent.pickTitle")), [] { return T::bold(18); }));
    col->addWidget(
        new KitText(L::t(QStringLiteral("consent.pickSub")), [] { return T::reg(13, C::muted()); }));
    QList<QWidget*> cards;
    const bool arabic = L::isRtl();
    // The colour follows the position in the list and the icon follows the form's id, so
    // reordering the forms can change their colours but not their icons.
    for (int i = 0; i < forms.size(); ++i) {
        const ConsentForm& f = forms.at(i);
        // The English title needs both a left-to-right language and a text that is not blank;
        // otherwise the main title is shown.
        const QString title = !arabic && !f.titleEn.trimmed().isEmpty() ? f.titleEn : f.title;
        // The tap holds its own copy of the form, since the list belongs to the caller and may be
        // gone by then.
        cards << square(
            consent_rules::catOf(i), consent_rules::iconOf(f.id), QStringLiteral("consentForm-") + f.id,
            [shared, f] {
                (*shared)(Choice{Choice::Kind::form, f});
            },
            consent_rules::signersLine(f), title);
    }
    cards << square(
        kChooserPaperCat, kChooserPaperGlyph, QStringLiteral("consentPaper"),
        [shared] {
            (*shared)(Choice{Choice::Kind::paper, {}});
        },
        L::t(QStringLiteral("consent.paperSub")), L::t(QStringLiteral("consent.paper")), true);
    // With 5 forms and the paper card there are 6 cards: at a width of 700 they fill rows of 4 and
    // 2, at 699 three rows of 2.
    auto* grid = new EqualGrid(width >= 700 ? 4 : 2, cards, 10);
    grid->setObjectName(QStringLiteral("consentGrid"));
    col->addWidget(grid);
    if (forms.isEmpty()) {
        auto* none = new KitText(L::t(QStringLiteral("consent.none")), [] { return T::reg(13, C::muted()); });
        none->setObjectName(QStringLiteral("consentNone"));
        none->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        col->addWidget(none);
    }
    if (AppSession::isAdmin()) {
        auto* manage = new Btn(L::t(QStringLiteral("consent.manage")), BtnKind::ghost);
        manage->setObjectName(QStringLiteral("consentManage"));
        manage->setIcon(kChooserManageGlyph);
        manage->setOnPressed([shared] { (*shared)(Choice{Choice::Kind::manage, {}}); });
        col->addWidget(manage, 0, Qt::AlignHCenter);
    }
    return w;
}

QCoro::Task<std::optional<Choice>> choose(QWidget* context, QList<ConsentForm> forms) {
    auto* sheet = new BottomSheet(context, QStringLiteral("consentSheet"), [] { return C::bg(); });
    auto outcome = std::make_shared<std::optional<Choice>>();
    // The width is read once, at opening; without a context it is 0, which gives two columns.
    const int width = context && context->window() ? context->window()->width() : 0;
    // The choice is stored before the sheet is accepted, as accepting ends the wait after which it
    // is read.
    sheet->setContent(content(forms, width, [sheet, outcome](Choice c) {
        *outcome = std::move(c);
        sheet->accept();
    }));
    QCoro::Task<int> closing = dialog_wait::openAndWait(sheet);
    const int code = co_await closing;
    if (code != QDialog::Accepted) co_return std::nullopt;
    co_return *outcome;
}

}  // namespace consent_chooser
