/*
 * Draws the controller's attachments as cards, with optional buttons for adding a photo, a file or
 * a consent. The view does not edit the list itself: after an attachment is closed or a consent
 * filed it asks the controller to load, and the controller's changed signal brings redraw, which
 * rebuilds the cards. The controller is held by QPointer and may go before the view, so it is
 * tested before use in handlers and after waits.
 */
#include "ui/pages/attachments/attachments_view.h"

#include <QEvent>
#include <QVBoxLayout>

#include "core/l10n/l10n.h"
#include "core/log/uncaught.h"
#include "core/text/format.h"
#include "data/store/med_store.h"
#include "nuv_ui/cards/cat_icon.h"
#include "nuv_ui/cards/coat_card.h"
#include "nuv_ui/controls/btn.h"
#include "nuv_ui/controls/flow_layout.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/theme/c.h"
#include "ui/nav/dialogs.h"
#include "ui/pages/attachments/attachment_adding.h"
#include "ui/pages/attachments/attachment_kinds.h"
#include "ui/pages/attachments/attachment_page.h"
#include "ui/pages/attachments/attachments_controller.h"
#include "ui/pages/consent/consent_page.h"

// The controller must exist at construction, where its ticket id may be read and its signal is
// connected.
AttachmentsView::AttachmentsView(AttachmentsController* controller, bool canAdd,
                                 std::optional<bool> canRemove, QWidget* parent)
    : QWidget(parent), controller_(controller), canAdd_(canAdd), canRemove_(canRemove) {
    setObjectName(QStringLiteral("attachments"));
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(8);
    if (canAdd_) {
        auto* buttons = new QWidget;
        auto* flow = new FlowLayout(buttons, 8, 6);
        const auto addButton = [this, flow](const char* key, const char* text, bool photoOnly) {
            auto* b = new Btn(L::t(QString::fromLatin1(text)), BtnKind::plain);
            b->setObjectName(QString::fromLatin1(key));
            // Captures values rather than the surrounding locals, as the press comes long after
            // the constructor has returned. Nothing happens once the controller is gone.
            b->setOnPressed([this, photoOnly] {
                if (controller_) Uncaught::spawn(attachment_adding::add(this, controller_, photoOnly));
            });
            flow->addWidget(b);
        };
        addButton("attCamera", "med.attCamera", true);
        addButton("attFile", "med.attFile", false);
        // A consent belongs to the patient or a visit, never to a ticket.
        if (!controller_->apptId()) {
            auto* consent = new Btn(L::t(QStringLiteral("consent.take")), BtnKind::plain);
            consent->setObjectName(QStringLiteral("attConsent"));
            consent->setOnPressed([this] { Uncaught::spawn(takeConsent()); });
            flow->addWidget(consent);
        }
        box->addWidget(buttons);
    }
    list_ = new QVBoxLayout;
    list_->setSpacing(8);
    box->addLayout(list_);
    connect(controller_, &AttachmentsController::changed, this, &AttachmentsView::redraw);
    // The controller may have loaded before this view was made, in which case no signal is due, so
    // its current list is drawn now.
    redraw();
}

// The size is whole KB rounded down: 2,047 bytes shows as 1 KB and anything under 1,024 as 0 KB.
// The visit and ticket notes appear only where the list is not already limited to a visit or
// ticket, so a patient's list can show both.
QString AttachmentsView::_detailOf(const MedAttachment& a, const AttachmentsController& c) {
    QString line = format::ymd(a.TakenAt) + u' ' + format::hm(a.TakenAt) + QStringLiteral(" · ") +
                   QString::number(a.SizeBytes / 1024) + QStringLiteral(" KB");
    if (a.Dirty) line += QStringLiteral(" · ") + L::t(QStringLiteral("med.notUploaded"));
    if (a.VisitId && !c.visitId()) line += QStringLiteral(" · ") + L::t(QStringLiteral("med.attOfVisit"));
    if (a.ApptId && !c.apptId()) line += QStringLiteral(" · ") + L::t(QStringLiteral("tk.attOfTicket"));
    return line;
}

void AttachmentsView::changeEvent(QEvent* e) {
    // Cards hold text that is already translated, so a language change rebuilds them.
    if (e->type() == QEvent::LanguageChange) redraw();
    QWidget::changeEvent(e);
}

void AttachmentsView::redraw() {
    // takeAt hands over the layout item, which does not own its widget, so both have to be
    // deleted. Without this, old cards would stay visible as children of the view.
    while (QLayoutItem* item = list_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // A list that has not loaded yet and one that loaded empty are both drawn as the "none" text.
    const QList<MedAttachment> items =
        controller_ ? controller_->items().value_or(QList<MedAttachment>{}) : QList<MedAttachment>{};
    if (items.isEmpty()) {
        auto* none = new KitText(L::t(QStringLiteral("med.attNone")), [] { return T::reg(13, C::muted()); });
        none->setObjectName(QStringLiteral("attNone"));
        list_->addWidget(none);
        return;
    }
    for (const MedAttachment& a : items) list_->addWidget(card(a));
}

// Builds one card: icon, title and detail line. It dereferences controller_, which holds because
// redraw has items to draw only when the controller is alive.
QWidget* AttachmentsView::card(const MedAttachment& a) {
    auto* body = new QWidget;
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(new CatIcon(a.icon(), 1, 36, 10), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = new KitText(attachment_kinds::titleOf(a), [] { return T::semi(14); });
    title->setObjectName(QStringLiteral("attTitle"));
    texts->addWidget(title);
    auto* detail = new KitText(_detailOf(a, *controller_), [] { return T::reg(11.5, C::muted()); });
    detail->setObjectName(QStringLiteral("attDetail"));
    texts->addWidget(detail);
    row->addLayout(texts, 1);
    CoatCardOptions o;
    o.padding = QMargins(12, 10, 12, 10);
    o.radius = 12;
    o.shadow = false;
    // The attachment is captured by value: the parameter refers to an element of redraw's local
    // list, which is gone by the time of a tap.
    auto* card = new CoatCard(body, o, [this, a] { Uncaught::spawn(open(a)); });
    card->setObjectName(QStringLiteral("att-") + a.Id);
    return card;
}

QCoro::Task<> AttachmentsView::open(MedAttachment attachment) {
    QPointer<AttachmentsView> self(this);
    // The flag passed is just one condition. The page also asks for the right to treat and, for a
    // consent, for an administrator.
    QCoro::Task<QVariant> showing =
        dialogs::push(this, new AttachmentPage(attachment, canRemove_.value_or(canAdd_)));
    co_await showing;
    if (!self || !controller_) co_return;
    // Reloads whatever was done on the page, so a removal there disappears from the list without
    // its result being examined.
    QCoro::Task<> loading = controller_->load();
    co_await loading;
}

QCoro::Task<> AttachmentsView::takeConsent() {
    QPointer<AttachmentsView> self(this);
    if (!controller_) co_return;
    // Copied before the first wait, since the controller may be gone when the patient record
    // arrives.
    const std::optional<QString> visitId = controller_->visitId();
    QCoro::Task<std::optional<MedPatient>> reading = MedStore::get(controller_->patientId());
    const std::optional<MedPatient> patient = co_await reading;
    if (!patient || !self) co_return;
    QCoro::Task<bool> taking = consent_page::takeConsent(this, *patient, QString(), visitId);
    const bool filed = co_await taking;
    // A consent that was not filed changed nothing here, so the list is reloaded only after a
    // filed one.
    if (!filed || !self || !controller_) co_return;
    QCoro::Task<> loading = controller_->load();
    co_await loading;
}
