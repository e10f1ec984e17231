/*
 * Lists the insurance companies as cards and opens the form for one of them or for a new one.
 * load() turns the reply into companies_ and error_, and redraw() makes the page body from them:
 * the error, the waiting body, or the list with its footer. The cards and the footer's button both
 * lead to edit(), which hands load() over as the reload to run after the form. The state is kept
 * apart from the widgets, so a change of language rebuilds the page without a request.
 */
#include "ui/pages/companies/ins_companies_page.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/l10n/l10n.h"
#include "core/log/uncaught.h"
#include "core/text/format.h"
#include "net/api_client.h"
#include "nuv_ui/cards/bottom_bar.h"
#include "nuv_ui/cards/coat_card.h"
#include "nuv_ui/cards/empty_state.h"
#include "nuv_ui/controls/btn.h"
#include "nuv_ui/controls/icon_line.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/controls/pill.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/text_styles.h"
#include "ui/billing/ins_mark.h"
#include "ui/billing/ins_wording.h"
#include "ui/pages/companies/ins_company_form.h"
#include "ui/parts/clinic_header.h"
#include "ui/parts/hint_text.h"
#include "ui/parts/page_parts.h"
#include "ui/parts/request_outcome.h"

namespace {

constexpr int kCompForward = 58828;  // "chevron_right"
constexpr int kCompBack = 58827;     // "chevron_left"

QString compT(const char* key) {
    return L::t(QString::fromLatin1(key));
}

}  // namespace

InsCompaniesPage::InsCompaniesPage(QWidget* parent) : PageFrame(parent) {
    setObjectName(QStringLiteral("insCompaniesPage"));
    setHeader(new ClinicHeader(compT("ins.companies"), compT("ins.companiesSub")));
    // Draws the waiting body first, as companies_ is still unset; load() redraws when its request
    // ends.
    redraw();
    Uncaught::spawn(load());
}

// Joins the patient share and, only when above zero, the discount: a discPct of 10 adds a part
// with "10%", a discPct of 0 leaves the share alone.
QString InsCompaniesPage::details(const InsCompany& company) {
    QStringList parts{L::f(QStringLiteral("ins.share"), {company.shareLabel()})};
    if (company.discPct > 0)
        parts << L::f(QStringLiteral("ins.disc"), {format::fmtNum(company.discPct) + u'%'});
    return format::joinDot(parts);
}

void InsCompaniesPage::changeEvent(QEvent* e) {
    if (e->type() == QEvent::LanguageChange) {
        // The header gets its texts when it is made, so it is made again along with the body.
        setHeader(new ClinicHeader(compT("ins.companies"), compT("ins.companiesSub")));
        redraw();
    }
    PageFrame::changeEvent(e);
}

// A reply replaces the list. Without one, the list is dropped if the server was reached and kept
// if it was not, so a lost connection does not throw away what was read before.
QCoro::Task<> InsCompaniesPage::load() {
    QPointer<InsCompaniesPage> self(this);
    QCoro::Task<request_outcome::Fetched> asking = request_outcome::fetch(ApiClient::insCompanies());
    const request_outcome::Fetched fetched = co_await asking;
    if (!self) co_return;
    if (fetched.reply) {
        // Filled apart and assigned once complete, so companies_ goes from the old list to the new
        // one in a single step.
        QList<InsCompany> list;
        for (const Js& c : fetched.reply->list(QStringLiteral("companies")))
            list.append(InsCompany::fromJson(c.raw()));
        companies_ = list;
    } else if (fetched.reached) {
        companies_.reset();
    }
    // Taken over in every case: a load that brings no error also clears the one left by an earlier
    // load.
    error_ = fetched.error;
    redraw();
}

// The order of the tests matters: an error hides a list still held, and an unset companies_ means
// nothing to show yet, which is not the same as an empty list. The footer is part of the last case
// only, so a new company can be added only once a list is held.
void InsCompaniesPage::redraw() {
    if (error_) {
        setBody(page_parts::failedText(*error_, QStringLiteral("insError")));
        return;
    }
    if (!companies_) {
        setBody(page_parts::waitingBody(QStringLiteral("insLoading")));
        return;
    }
    auto* body = new QWidget;
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    // A list that was read but holds nothing gets the empty state, still with the footer below, so
    // the first company can be added from here.
    if (companies_->isEmpty()) {
        EmptyStateOptions o;
        o.message = compT("ins.noneText");
        auto* none = new EmptyState(InsMark::kGlyph, 1, compT("ins.noneTitle"), o);
        none->setObjectName(QStringLiteral("insEmpty"));
        col->addWidget(none, 1);
    } else {
        QVBoxLayout* list = nullptr;
        QScrollArea* scroll = page_parts::scrollColumn(&list);
        for (const InsCompany& c : *companies_) list->addWidget(card(c));
        // Keeps a short list of cards at the top of the scroll area.
        list->addStretch(1);
        col->addWidget(scroll, 1);
    }
    col->addWidget(footer());
    setBody(body);
}

// Builds the card of one company; the company's id ends the object names, which tells the cards
// apart.
QWidget* InsCompaniesPage::card(const InsCompany& company) {
    auto* inner = new QWidget;
    auto* row = new QHBoxLayout(inner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(new InsMark(false));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(new KitText(ins_wording::companyLabel(company), [] { return T::bold(15); }));
    auto* facts = new KitText(details(company), [] { return T::reg(12.5, C::muted()); });
    facts->setObjectName(QStringLiteral("insDetails-") + company.id);
    texts->addWidget(facts);
    texts->addWidget(new KitText(L::n(QStringLiteral("ins.policies"), company.policies),
                                 [] { return T::reg(12, C::muted()); }));
    if (!company.active) {
        auto* stopped = dash::plainPill(compT("ins.compStopped"));
        stopped->setObjectName(QStringLiteral("insStopped-") + company.id);
        texts->addWidget(stopped, 0, Qt::AlignLeading);
    }
    row->addLayout(texts, 1);
    // The chevron points the way reading goes: right as a rule, left in a right-to-left language.
    row->addWidget(new GlyphBox(L::isRtl() ? kCompBack : kCompForward, 22, [] { return C::muted(); }));
    QPointer<InsCompaniesPage> self(this);
    // The company is captured by value, because a later load() replaces the list that the
    // reference points into.
    auto* card = new CoatCard(inner, {}, [self, company] {
        if (self) Uncaught::spawn(self->edit(company));
    });
    card->setObjectName(QStringLiteral("insComp-") + company.id);
    if (!company.active) {
        // An effect set on the card fades everything in it, texts and mark included. The card
        // still takes presses, so a stopped company can be opened and made active again.
        auto* fade = new QGraphicsOpacityEffect(card);
        fade->setOpacity(kStoppedOpacity);
        card->setGraphicsEffect(fade);
    }
    return card;
}

QWidget* InsCompaniesPage::footer() {
    auto* bar = new QWidget;
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    // The stretch of 1 gives the hint the free width and leaves the button its own size at the end
    // of the row.
    row->addWidget(new HintText(
                       QStringLiteral("ins.companiesHint"), [] { return T::reg(12.5, C::muted()); },
                       Qt::AlignLeading, 2),
                   1);
    auto* add = new Btn(QStringLiteral("+ ") + compT("ins.newCompany"), BtnKind::primary);
    add->setObjectName(QStringLiteral("insNew"));
    QPointer<InsCompaniesPage> self(this);
    // No company means a new one: the form then starts from an empty InsCompany.
    add->setOnPressed([self] {
        if (self) Uncaught::spawn(self->edit(std::nullopt));
    });
    row->addWidget(add);
    return new BottomBar(bar, QMargins(16, 10, 16, 10));
}

// One path for both uses, told apart only by whether company holds a value. The form takes the
// company over by move and works on its own copy.
QCoro::Task<> InsCompaniesPage::edit(std::optional<InsCompany> company) {
    // The essentials carry the companies that policies, bills and prices use.
    QCoro::Task<> editing = request_outcome::editThenReload(this, new InsCompanyForm(std::move(company)),
                                                            [this] { return load(); });
    co_await editing;
}
