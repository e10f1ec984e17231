// VisitPage: the diagnoses card and adding a diagnosis through the search page.
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/l10n/l10n.h"
#include "core/log/uncaught.h"
#include "data/records/med_templates.h"
#include "data/store/med_ref.h"
#include "nuv_ui/controls/btn.h"
#include "nuv_ui/controls/icon_btn.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/text_styles.h"
#include "ui/nav/dialogs.h"
#include "ui/pages/visit/live_pick_page.h"
#include "ui/pages/visit/visit_dx.h"
#include "ui/pages/visit/visit_page.h"
#include "ui/parts/page_parts.h"

namespace {

// Lists the visit's diagnoses with a star on the primary one and adds new ones through a search
// page. The handlers change visit_.Dx itself through the visit_dx helpers, then mark the visit
// edited and ask for a redraw that draws the rows from the list again. An addition can come from
// the frequent diagnoses, from the ICD search or from the typed text, and all three end in
// visit_dx::add, whose answer decides whether the visit counts as edited.
constexpr int kDxStarGlyph = 59448;     // "star"
constexpr int kDxStarOffGlyph = 59450;  // "star_border"
constexpr int kDxRemoveGlyph = 57676;   // "close"
constexpr int kDxCardGlyph = 57404;     // "assignment"
constexpr QRgb kDxPrimaryAmber = 0xFFB7791F;

}  // namespace

QWidget* VisitPage::dxBody() {
    auto* col = new QWidget;
    auto* box = new QVBoxLayout(col);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(6);
    if (visit_.Dx.isEmpty()) {
        auto* none = new KitText(L::t(QStringLiteral("med.dxNone")), [] { return T::reg(12.5, C::muted()); });
        none->setObjectName(QStringLiteral("dxNone"));
        box->addWidget(none);
    }
    QPointer<VisitPage> self(this);
    for (int i = 0; i < visit_.Dx.size(); ++i) {
        const MedDx& dx = visit_.Dx[i];
        // Copied out of the row because the text style below is a function that can run again
        // after this loop, when a reference into the list might no longer hold.
        const bool primary = dx.IsPrimary;
        auto* row = new QWidget;
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);
        auto* star = new IconBtn(primary ? kDxStarGlyph : kDxStarOffGlyph, [self, i] {
            // The star is drawn in view-only mode too, since it shows which diagnosis is primary,
            // so the mode is tested here. The remove button is instead left out altogether.
            if (!self || self->viewOnly_) return;
            visit_dx::makePrimary(self->visit_.Dx, i);
            self->markEdited();
            self->redrawSoon();
        });
        star->setIconSize(20);
        star->setColor(primary ? C::mean(kDxPrimaryAmber) : C::muted());
        star->setObjectName(QStringLiteral("dxStar-") + QString::number(i));
        line->addWidget(star);
        auto* text =
            new KitText(visit_dx::label(dx), [primary] { return primary ? T::semi(14) : T::reg(14); });
        text->setObjectName(QStringLiteral("dxText-") + QString::number(i));
        line->addWidget(text, 1);
        if (!viewOnly_) {
            auto* remove = new IconBtn(kDxRemoveGlyph, [self, i] {
                if (!self) return;
                visit_dx::remove(self->visit_.Dx, i);
                self->markEdited();
                self->redrawSoon();
            });
            remove->setIconSize(18);
            remove->setObjectName(QStringLiteral("dxRemove-") + QString::number(i));
            line->addWidget(remove);
        }
        box->addWidget(row);
    }
    if (!viewOnly_) {
        auto* add = new Btn(QStringLiteral("+ ") + L::t(QStringLiteral("med.dxAdd")), BtnKind::ghost);
        add->setObjectName(QStringLiteral("addDx"));
        add->setOnPressed([self] {
            if (self) Uncaught::spawn(self->addDx());
        });
        box->addWidget(add, 0, Qt::AlignLeading);
    }
    return col;
}

QCoro::Task<> VisitPage::addDx() {
    QPointer<VisitPage> self(this);
    // The picker answers with an index into this list, so the copy that filled the labels is also
    // the one read after the wait.
    const QList<MedDx> frequent = freqDx_;
    QStringList top;
    for (const MedDx& d : frequent) top << visit_dx::label(d);
    // The id of the chosen template serves as the specialty for the search. It is copied into the
    // search function, which runs while the picker is open.
    const QString specialty = MedTemplates::all()[tplIndex_].id;
    LivePickArgs args;
    args.title = L::t(QStringLiteral("med.dxAdd"));
    args.hint = L::t(QStringLiteral("med.dxPrompt"));
    args.fieldKey = QStringLiteral("dxSearch");
    args.search = [specialty](QString q) -> QCoro::Task<LiveFound> {
        auto finding = MedRef::searchIcd(q, specialty);
        const QList<IcdItem> items = co_await finding;
        LiveFound found;
        for (const IcdItem& item : items) found.labels << item.label();
        // The typed text goes in as the last label, so its index equals the number of found items:
        // 3 after three hits, 0 when nothing was found. The choice below relies on this order.
        found.labels << L::f(QStringLiteral("med.dxFree"), {q});
        // The items travel with their labels, so the code and text of the chosen one can be read
        // without searching again.
        found.payload = items;
        co_return found;
    };
    args.top = top;
    args.topTitle = L::t(QStringLiteral("fee.myDx"));
    args.topIcon = kDxCardGlyph;
    auto picking = dialogs::push(this, new LivePickPage(std::move(args)));
    const QVariant result = co_await picking;
    const std::optional<LivePicked> picked = LivePickPage::pickedOf(result);
    if (!self || !picked) co_return;
    bool added = false;
    // The frequent list is tried first; an index outside it falls through to the search answer.
    if (picked->topIndex >= 0 && picked->topIndex < frequent.size()) {
        const MedDx& f = frequent[picked->topIndex];
        added = visit_dx::add(visit_.Dx, f.Code, f.Text, true);
    } else if (const auto* items = std::any_cast<QList<IcdItem>>(&picked->payload)) {
        // One past the last item is the typed text, which is added with an empty code.
        if (picked->index == items->size())
            added = visit_dx::add(visit_.Dx, QString(), picked->text, false);
        else if (picked->index >= 0 && picked->index < items->size())
            added = visit_dx::add(visit_.Dx, (*items)[picked->index].code,
                                  visit_dx::textOf((*items)[picked->index]), false);
    }
    // Nothing matched or the helper added nothing: the visit stays as it was and is not marked
    // edited.
    if (!added) co_return;
    markEdited();
    redraw();
}
