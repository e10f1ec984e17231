/*
 * Lists the materials held in the session and lets the user add, edit or remove them. The page
 * keeps no copy of the list: redraw builds a card for each entry of AppSession, so a change shows
 * only after the session's essentials are reloaded and redraw has run. Editing leaves the reload
 * to the editor page, while remove does it itself. busy_ is true while a removal runs, and the
 * redraw that follows each change of it takes the handlers off the buttons and cards or puts them
 * back.
 */
#include "ui/pages/materials/materials_page.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/l10n/l10n.h"
#include "core/log/crash.h"
#include "core/log/uncaught.h"
#include "data/local/app_session.h"
#include "data/records/med_essentials.h"
#include "net/api_client.h"
#include "nuv_ui/cards/coat_card.h"
#include "nuv_ui/cards/empty_state.h"
#include "nuv_ui/controls/btn.h"
#include "nuv_ui/controls/icon_btn.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/text_styles.h"
#include "session/sign_in.h"
#include "ui/nav/dialogs.h"
#include "ui/pages/materials/material_edit_page.h"
#include "ui/pages/materials/material_text.h"
#include "ui/parts/clinic_header.h"
#include "ui/parts/hint_text.h"
#include "ui/parts/page_parts.h"
#include "ui/parts/request_outcome.h"

namespace {

constexpr int kMatItemGlyph = 57669;
constexpr int kMatCompoundGlyph = 59979;
constexpr int kMatEmptyGlyph = 61491;
constexpr int kMatRemoveGlyph = 59506;

QString materialsTitle() {
    return L::t(QStringLiteral("mat.title"));
}

}  // namespace

MaterialsPage::MaterialsPage(QWidget* parent) : PageFrame(parent) {
    setObjectName(QStringLiteral("materialsPage"));
    redraw();
}

void MaterialsPage::changeEvent(QEvent* e) {
    if (e->type() == QEvent::LanguageChange) redraw();
    PageFrame::changeEvent(e);
}

void MaterialsPage::redraw() {
    setHeader(new ClinicHeader(materialsTitle(), L::t(QStringLiteral("mat.sub"))));
    QVBoxLayout* col = nullptr;
    QScrollArea* area = page_parts::scrollColumn(&col);
    col->addWidget(new HintText(QStringLiteral("mat.hint"), [] { return T::reg(12.5, C::muted()); }));
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    QPointer<MaterialsPage> self(this);
    // This helper captures by reference because it is used only within this call. The press
    // handler inside it outlives the call, so it holds the guarded page pointer and the flag by
    // value.
    const auto addButton = [&](const char* key, const char* label, int icon, bool compound) {
        auto* b = new Btn(L::t(QString::fromLatin1(label)), BtnKind::ghost);
        b->setObjectName(QString::fromLatin1(key));
        b->setIcon(icon);
        b->setFullWidth(true);
        b->setOnPressed(busy_ ? std::function<void()>() : [self, compound] {
            if (self) Uncaught::spawn(self->edit(std::nullopt, compound));
        });
        buttons->addWidget(b, 1);
    };
    addButton("matAddItem", "mat.addItem", kMatItemGlyph, false);
    addButton("matAddCompound", "mat.addCompound", kMatCompoundGlyph, true);
    col->addLayout(buttons);
    // A reference into the session's own list, good only for this uninterrupted rebuild; anything
    // that runs later needs its own copy, as the card handlers have.
    const QList<MedMaterial>& all = AppSession::med().materials;
    if (all.isEmpty()) {
        EmptyStateOptions o;
        o.message = L::t(QStringLiteral("mat.none"));
        auto* empty = new EmptyState(kMatEmptyGlyph, 3, L::t(QStringLiteral("mat.emptyTitle")), o);
        empty->setObjectName(QStringLiteral("matEmpty"));
        col->addWidget(empty, 1);
    }
    for (const MedMaterial& m : all) col->addWidget(card(m));
    if (busy_) col->addWidget(page_parts::busyBar(QStringLiteral("matBusy")));
    col->addStretch();
    setBody(area);
}

QWidget* MaterialsPage::card(const MedMaterial& m) {
    auto* inner = new QWidget;
    auto* row = new QHBoxLayout(inner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    auto* title =
        new KitText(m.compound ? QStringLiteral("⚗ ") + m.name : m.name, [] { return T::semi(14.5); });
    title->setObjectName(QStringLiteral("matTitle-") + m.id);
    texts->addWidget(title);
    auto* detail = new KitText(material_text::detail(m), [] { return T::reg(12.5, C::muted()); });
    detail->setObjectName(QStringLiteral("matDetail-") + m.id);
    // The facts read left to right, against the edge the reading starts from.
    detail->setLtr(true);
    detail->setAlignment((L::lang() == QLatin1String("ar") ? Qt::AlignRight : Qt::AlignLeft) |
                         Qt::AlignVCenter);
    texts->addWidget(detail);
    row->addLayout(texts, 1);
    QPointer<MaterialsPage> self(this);
    auto* remove = new IconBtn(
        kMatRemoveGlyph, busy_ ? std::function<void()>() : [self, m] {
            if (self) Uncaught::spawn(self->remove(m));
        });
    remove->setObjectName(QStringLiteral("matRemove-") + m.id);
    remove->setColor(C::danger());
    remove->setEnabled(!busy_);
    row->addWidget(remove, 0, Qt::AlignVCenter);
    auto* card = new CoatCard(
        inner, {}, busy_ ? std::function<void()>() : [self, m] {
            if (self) Uncaught::spawn(self->edit(m));
        });
    card->setObjectName(QStringLiteral("matCard-") + m.id);
    // Disabling the card also disables the widgets inside it, as Qt passes the disabled state down
    // to children.
    card->setEnabled(!busy_);
    return card;
}

// Without a material, the editor starts from an empty one of the kind given by compound. With a
// material, that argument is ignored and the material's own flag counts.
QCoro::Task<> MaterialsPage::edit(std::optional<MedMaterial> material, bool compound) {
    QPointer<MaterialsPage> self(this);
    MedMaterial start = material.value_or(MedMaterial{});
    if (!material) start.compound = compound;
    QCoro::Task<QVariant> editing = dialogs::push(this, new MaterialEditPage(std::move(start)));
    const QVariant saved = co_await editing;
    // The editor pops with true after a successful save, which has already reloaded the
    // essentials, so drawing again is enough. Any other result leaves the list as it is.
    if (self && saved == QVariant(true)) redraw();
}

// The material is taken by value because the coroutine goes on using it after its waits, when a
// reference into the session's list might no longer hold.
QCoro::Task<> MaterialsPage::remove(MedMaterial material) {
    if (busy_) co_return;
    QPointer<MaterialsPage> self(this);
    QCoro::Task<bool> asking = dialogs::confirm(this, L::t(QStringLiteral("mat.delete")),
                                                L::f(QStringLiteral("mat.deleteAsk"), {material.name}));
    const bool yes = co_await asking;
    // The page can be closed while the question is open, so it is checked before any member is
    // used.
    if (!self || !yes) co_return;
    busy_ = true;
    redraw();
    std::optional<QString> message;
    std::exception_ptr failure;
    try {
        // A refusal arrives as a reply and sets the message here, while a failed call arrives as
        // an exception. A failure of the reload ends in the same handler, and its text then
        // replaces a refusal's.
        QCoro::Task<Js> removing = ApiClient::materialDelete(material.id);
        const Js reply = co_await removing;
        if (!request_outcome::accepted(reply))
            message = request_outcome::refusalText(reply, QStringLiteral("error"));
        // A refused removal may still have changed the list elsewhere: the essentials are read again.
        QCoro::Task<> reloading = SignIn::loadEssentials();
        co_await reloading;
    } catch (...) {
        // The exception is only stored here: the alert further down has to be awaited, and C++
        // doesn't allow co_await inside a handler.
        failure = std::current_exception();
    }
    // Comes before the check on the page, so a failure is logged even when the page has been
    // closed in the meantime.
    if (failure) {
        Crash::log(failure, QStringLiteral("MaterialsPage.Remove"));
        message = request_outcome::failureText(failure, QStringLiteral("mat.online"));
    }
    if (!self) co_return;
    // The page is made usable again before the alert is awaited, so it doesn't stay busy for as
    // long as the message is open.
    busy_ = false;
    redraw();
    if (message) {
        QCoro::Task<> telling = dialogs::alert(this, materialsTitle(), *message);
        co_await telling;
    }
}
