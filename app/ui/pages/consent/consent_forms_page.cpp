/*
 * Shows the forms list from the page's own state: the forms read, two tables of use counts and the
 * selected id. load() fills that state and redraw() rebuilds header and body from it, so a new
 * selection, a new form, a language change or a change between wide and narrow layout ends in
 * redraw(). When wide, the editor sits beside the list and calls load() through its callback; when
 * narrow, a pushed page does so, and load() runs again after it closes. The coroutines hold the
 * page through a QPointer and test it after waiting, because the page may be gone by then.
 */
#include "ui/pages/consent/consent_forms_page.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/l10n/l10n.h"
#include "core/log/uncaught.h"
#include "data/local/app_session.h"
#include "data/store/med_store.h"
#include "nuv_ui/cards/cat_icon.h"
#include "nuv_ui/cards/coat_card.h"
#include "nuv_ui/cards/empty_state.h"
#include "nuv_ui/controls/flow_layout.h"
#include "nuv_ui/controls/icon_line.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/controls/pill.h"
#include "nuv_ui/controls/round_btn.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/text_styles.h"
#include "sync/catalogues/consent_forms.h"
#include "ui/nav/dialogs.h"
#include "ui/pages/consent/consent_edit_page.h"
#include "ui/pages/consent/consent_editor.h"
#include "ui/pages/consent/consent_rules.h"
#include "ui/parts/back_icon.h"
#include "ui/parts/clinic_header.h"
#include "ui/parts/page_parts.h"

namespace {

constexpr int kFormsNewGlyph = 57669;      // "add"
constexpr int kFormsWarnGlyph = 57346;     // "warning"
constexpr int kFormsInfoGlyph = 59534;     // "info"
constexpr int kFormsManagerGlyph = 59543;  // "lock"
constexpr int kFormsEmptyCat = 9;

}  // namespace

// The first redraw() runs while forms_ is still unset and so puts up the busy bar; load() then
// replaces it. Nothing waits for load(), so it is handed to Uncaught::spawn.
ConsentFormsPage::ConsentFormsPage(QWidget* parent) : PageFrame(parent) {
    setObjectName(QStringLiteral("consentFormsPage"));
    redraw();
    Uncaught::spawn(load());
}

// The order of the tests matters. The administrator test comes first and holds in the demo too,
// while the demo and a pending registration leave before the connection and server build are
// looked at.
std::optional<QString> ConsentFormsPage::blockedReason() {
    if (!AppSession::isAdmin()) return L::t(QStringLiteral("consent.managerOnly"));
    // The demo and a pending registration keep the forms on this device.
    if (AppSession::demo() || AppSession::pendingReg()) return std::nullopt;
    if (AppSession::offline()) return L::t(QStringLiteral("consent.online"));
    if (AppSession::med().serverBuild < consent_rules::kFormsServerBuild)
        return L::t(QStringLiteral("consent.serverOld"));
    return std::nullopt;
}

// The two tables are added, and a key that is not in one counts as 0: 3 uses by id and 2 by title
// give 5, and a form never signed gives 0. The title part is looked up by the present title, so
// forms with the same title show the same title count.
int ConsentFormsPage::usesOf(const ConsentForm& form) const {
    return byForm_.value(form.id) + byTitle_.value(form.title);
}

// Everything is read into locals and moved into the fields only after the last wait, so the page
// never shows a new list with old counts and a destroyed page is not written to. The clinic scope
// is taken once at the start so that both counts are for the same clinic.
QCoro::Task<> ConsentFormsPage::load() {
    QPointer<ConsentFormsPage> self(this);
    const QString slug = AppSession::clinicScope();
    QCoro::Task<QList<ConsentForm>> reading = ConsentForms::all();
    QList<ConsentForm> forms = co_await reading;
    QCoro::Task<QHash<QString, int>> countingTitles = MedStore::consentUses(slug);
    QHash<QString, int> byTitle = co_await countingTitles;
    QCoro::Task<QHash<QString, int>> countingForms = MedStore::consentFormUses(slug);
    QHash<QString, int> byForm = co_await countingForms;
    if (!self) co_return;
    forms_ = std::move(forms);
    byTitle_ = std::move(byTitle);
    byForm_ = std::move(byForm);
    // An existing selection is kept over a reload, so saving does not jump to another form. If its
    // form is no longer in the list, redraw() shows the first one in the editor.
    if (!selected_ && !forms_->isEmpty()) selected_ = forms_->first().id;
    redraw();
}

// Builds header and body anew on each call, so whatever must outlast a redraw has to live in the
// page's fields and not in a widget. The body is one of three: a busy bar until the forms are
// read, a notice for those who are not administrators, or the list with its editor.
void ConsentFormsPage::redraw() {
    const std::optional<QString> reason = blockedReason();
    const bool admin = AppSession::isAdmin();
    QList<QWidget*> actions;
    if (admin && !reason) {
        QPointer<ConsentFormsPage> self(this);
        auto* add = new RoundBtn(kFormsNewGlyph, [self] {
            if (self) Uncaught::spawn(self->newForm());
        });
        add->setObjectName(QStringLiteral("consentNew"));
        add->setTip(L::t(QStringLiteral("consent.new")));
        actions << add;
    }
    // The header is set before the early returns, so the title and the new button are there while
    // the forms load. A click that early is harmless to the list: newForm() gives up while forms_
    // is unset.
    setHeader(new ClinicHeader(L::t(QStringLiteral("consent.title")), L::t(QStringLiteral("consent.sub")),
                               actions));
    // Remembers which layout this redraw is for, since resizeEvent() compares against it. It is
    // set before the early returns so that resizing during loading does not redraw at each step.
    wide_ = width() >= kWideFrom;
    if (!forms_) {
        auto* wait = new QWidget;
        auto* box = new QVBoxLayout(wait);
        box->addStretch();
        box->addWidget(page_parts::busyBar(QStringLiteral("consentLoading")));
        box->addStretch();
        setBody(wait);
        return;
    }
    // blockedReason() gives a reason for this case too, but a band above the list is not enough
    // here: the list itself must stay hidden.
    if (!admin) {
        auto* empty =
            new EmptyState(kFormsManagerGlyph, kFormsEmptyCat, L::t(QStringLiteral("consent.managerOnly")));
        empty->setObjectName(QStringLiteral("consentManagerOnly"));
        setBody(empty);
        return;
    }
    auto* body = new QWidget;
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(12, 12, 12, 12);
    col->setSpacing(12);
    if (reason) {
        auto* band = new QWidget;
        auto* bandRow = new QHBoxLayout(band);
        bandRow->setContentsMargins(12, 10, 12, 10);
        bandRow->addWidget(new IconLine(kFormsWarnGlyph, *reason, C::highText, 13), 1);
        band->setObjectName(QStringLiteral("consentBlocked"));
        band->setAutoFillBackground(true);
        QPalette pal = band->palette();
        pal.setColor(QPalette::Window, C::highFill());
        band->setPalette(pal);
        col->addWidget(band);
    }
    if (wide_) {
        auto* row = new QHBoxLayout;
        row->setSpacing(16);
        QWidget* rows = list(true);
        rows->setFixedWidth(kListWidth);
        row->addWidget(rows);
        // Points into forms_ and is used only within this call; the editor takes its form by
        // value. It stays null only when the list is empty, and then a stretch keeps the list at
        // its side.
        const ConsentForm* shown = nullptr;
        for (const ConsentForm& f : *forms_)
            if (selected_ && f.id == *selected_) shown = &f;
        if (!shown && !forms_->isEmpty()) shown = &forms_->first();
        if (shown) {
            // The editor runs this after a change so that list and counts are read again. A
            // lambda's coroutine reaches its captures through the closure, so self is read only
            // before the wait, during which the editor holding the closure may be replaced.
            QPointer<ConsentFormsPage> self(this);
            row->addWidget(new ConsentEditor(
                               *shown,
                               [self]() -> QCoro::Task<> {
                                   if (!self) co_return;
                                   QCoro::Task<> loading = self->load();
                                   co_await loading;
                               },
                               reason.has_value(), true),
                           1);
        } else {
            row->addStretch(1);
        }
        col->addLayout(row, 1);
    } else {
        col->addWidget(list(false), 1);
    }
    setBody(body);
}

// Needs forms_ to be set, which redraw() has checked. The inner widget follows the width of the
// area, so rows wrap instead of scrolling sideways, and the closing stretch keeps a few rows at
// the top.
QWidget* ConsentFormsPage::list(bool wide) {
    auto* area = new QScrollArea;
    area->setObjectName(QStringLiteral("consentList"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* inner = new QWidget;
    auto* col = new QVBoxLayout(inner);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    for (int i = 0; i < forms_->size(); ++i) col->addWidget(row(forms_->at(i), i, wide));
    col->addWidget(new IconLine(kFormsInfoGlyph, L::t(QStringLiteral("consent.starterNote")), C::muted, 12));
    col->addStretch();
    area->setWidget(inner);
    return area;
}

QWidget* ConsentFormsPage::row(const ConsentForm& form, int position, bool wide) {
    auto* body = new QWidget;
    auto* line = new QHBoxLayout(body);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);
    line->addWidget(new CatIcon(consent_rules::iconOf(form.id), consent_rules::catOf(position), 40, 12, 21),
                    0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    // A right-to-left interface shows the main title. Otherwise the English one is used, unless it
    // is empty or only spaces, and then the main title stands in.
    const QString title = form.title.isEmpty()                ? L::t(QStringLiteral("consent.new"))
                          : L::isRtl()                        ? form.title
                          : !form.titleEn.trimmed().isEmpty() ? form.titleEn
                                                              : form.title;
    auto* head = new KitText(title, [] { return T::bold(14.5); });
    head->setMaxLines(2);
    head->setObjectName(QStringLiteral("consentRowTitle-") + form.id);
    texts->addWidget(head);
    auto* signers = new KitText(consent_rules::signersLine(form), [] { return T::reg(12, C::muted()); });
    signers->setWrap(false);
    texts->addWidget(signers);
    auto* pills = new QWidget;
    auto* flow = new FlowLayout(pills, 6, 4);
    auto* uses = dash::plainPill(L::n(QStringLiteral("consent.uses"), usesOf(form), usesOf(form)));
    uses->setObjectName(QStringLiteral("consentUses-") + form.id);
    flow->addWidget(uses);
    if (!form.stored)
        flow->addWidget(dash::highPill(L::t(QStringLiteral("consent.starterPill")), std::nullopt,
                                       QStringLiteral("consentStarter-") + form.id));
    if (!form.active) {
        auto* stopped = dash::plainPill(L::t(QStringLiteral("consent.stopped")));
        stopped->setObjectName(QStringLiteral("consentStopped-") + form.id);
        flow->addWidget(stopped);
    }
    texts->addWidget(pills);
    line->addLayout(texts, 1);
    if (!wide)
        line->addWidget(new GlyphBox(endChevron(), 22, [] { return C::muted(); }), 0, Qt::AlignVCenter);

    // Only the wide layout marks a row, because only there is the selected form open beside the
    // list.
    const bool chosen = wide && selected_ && *selected_ == form.id;
    CoatCardOptions o;
    o.radius = 14;
    o.padding = QMargins(12, 10, 12, 10);
    o.shadow = false;
    if (chosen) {
        o.border = C::accent();
        o.borderWidth = 2;
    }
    QPointer<ConsentFormsPage> self(this);
    // The handler keeps its own copy of the form, so it does not depend on forms_, which load()
    // replaces. When wide, only the id is stored and redraw() finds the form again; when narrow,
    // the copy goes to the edit page.
    auto* card = new CoatCard(body, o, [self, form, wide] {
        if (!self) return;
        if (wide) {
            self->selected_ = form.id;
            self->redraw();
        } else {
            Uncaught::spawn(self->openNarrow(form));
        }
    });
    card->setObjectName(QStringLiteral("consentRow-") + form.id);
    // A stopped form is drawn at 60 percent but stays clickable, so it can still be opened. The
    // card owns the effect.
    if (!form.active) {
        auto* fade = new QGraphicsOpacityEffect(card);
        fade->setOpacity(0.6);
        card->setGraphicsEffect(fade);
    }
    return card;
}

// The form is taken by value because the coroutine goes on after its caller's reference may have
// ended. Whether the page is read-only is settled once, when it opens.
QCoro::Task<> ConsentFormsPage::openNarrow(ConsentForm form) {
    QPointer<ConsentFormsPage> self(this);
    auto reloading = [self]() -> QCoro::Task<> {
        if (!self) co_return;
        QCoro::Task<> loading = self->load();
        co_await loading;
    };
    // The callback refreshes the list while the edit page is still open; the load() after the wait
    // covers whatever else happened before it closed.
    QCoro::Task<QVariant> editing =
        dialogs::push(this, new ConsentEditPage(std::move(form), reloading, blockedReason().has_value()));
    co_await editing;
    if (!self) co_return;
    QCoro::Task<> loading = load();
    co_await loading;
}

// The id is waited for first, so the page and its list are tested again before use. When wide, the
// new form must be in forms_, since redraw() looks up the editor's form there; when narrow, it
// goes straight to the edit page and the list is left alone.
QCoro::Task<> ConsentFormsPage::newForm() {
    QPointer<ConsentFormsPage> self(this);
    QCoro::Task<QString> taking = ConsentForms::newId();
    const QString id = co_await taking;
    if (!self || !forms_) co_return;
    ConsentForm fresh;
    fresh.id = id;
    if (width() >= kWideFrom) {
        // Kept in the list only until the page reads its forms again: it is stored when saved.
        forms_->append(fresh);
        selected_ = id;
        redraw();
        co_return;
    }
    QCoro::Task<> opening = openNarrow(fresh);
    co_await opening;
}

// Redraws only when the width crosses kWideFrom: 899 to 900 rebuilds the page, 900 to 1200 does
// not, so the editor and its typed text stay during ordinary resizing.
void ConsentFormsPage::resizeEvent(QResizeEvent* e) {
    PageFrame::resizeEvent(e);
    if ((width() >= kWideFrom) != wide_) redraw();
}

// The texts are translated when the widgets are built, so a new language needs new widgets.
void ConsentFormsPage::changeEvent(QEvent* e) {
    if (e->type() == QEvent::LanguageChange) redraw();
    PageFrame::changeEvent(e);
}
