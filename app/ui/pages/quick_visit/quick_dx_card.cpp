/*
 * Holds a working copy of the visit's diagnoses and draws the hits, chips and tiles from it. Tiles
 * and chips change that copy through toggle(), which redraws and then emits edited(); a picked hit
 * goes the same way unless it is already chosen. The visit itself stays untouched until
 * writeInto() copies the list back. Searches run as coroutines, and seq_ decides which answer may
 * still be shown. The search field sits outside the body that rebuild() replaces, so a redraw
 * leaves the field and its text in place.
 */
#include "ui/pages/quick_visit/quick_dx_card.h"

#include <QEvent>
#include <QVBoxLayout>

#include "core/l10n/l10n.h"
#include "core/log/uncaught.h"
#include "data/records/med_templates.h"
#include "data/store/med_ref.h"
#include "nuv_ui/controls/field.h"
#include "nuv_ui/controls/flow_layout.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/controls/tag_chip.h"
#include "nuv_ui/theme/c.h"
#include "ui/pages/quick_visit/quick_card_frame.h"
#include "ui/pages/quick_visit/quick_search.h"
#include "ui/pages/quick_visit/quick_square.h"
#include "ui/pages/visit/visit_dx.h"
#include "ui/parts/equal_grid.h"

namespace {

constexpr int kQdxCardGlyph = 59205;
constexpr int kQdxCategory = 1;
// With the free-text row after them, a search shows at most 8 + 1 = 9 rows.
constexpr int kQdxHits = 8;
constexpr int kQdxRemoveGlyph = 57676;  // "close"

// "Code · Text" without the blank parts.
QString qdxChipLabel(const MedDx& dx) {
    QStringList parts;
    // The parts are tested trimmed but added as they are. A free-text diagnosis has an empty code,
    // so "" and "Cough" read as "Cough" without a leading dot.
    if (!dx.Code.trimmed().isEmpty()) parts << dx.Code;
    if (!dx.Text.trimmed().isEmpty()) parts << dx.Text;
    return parts.join(QStringLiteral(" · "));
}

}  // namespace

// The order matters: makeQuery() puts the field into the frame's content, so the frame must exist
// first, and rebuild() reads the field's text through body(), so the field must exist before it.
QuickDxCard::QuickDxCard(const MedVisit& visit, bool wide, QWidget* parent)
    : QWidget(parent), dx_(visit.Dx), specialty_(QStringLiteral("general")), wide_(wide) {
    setObjectName(QStringLiteral("qvDxCard"));
    for (const MedTemplate& t : MedTemplates::all())
        if (t.id == visit.Template) specialty_ = t.id;
    search_ = [](QString query, QString specialty, int max) {
        return MedRef::searchIcd(query, specialty, max);
    };
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    frame_ = new QuickCardFrame(kQdxCategory, kQdxCardGlyph, L::t(QStringLiteral("med.dx")));
    outer->addWidget(frame_);
    makeQuery();
    rebuild();
}

void QuickDxCard::makeQuery() {
    QPointer<QuickDxCard> self(this);
    // The old field goes in and its replacement comes back (null on the first call). query_ must
    // take the result, since body() and pick() read the field through it.
    query_ = quick_search::remade(query_, L::t(QStringLiteral("qk.dxSearch")), QStringLiteral("qvDxSearch"),
                                  frame_->content(), this, [self](const QString& text) {
                                      if (self) Uncaught::spawn(self->search(text));
                                  });
}

void QuickDxCard::writeInto(MedVisit& visit) const {
    visit.Dx = dx_;
}

void QuickDxCard::setFrequent(QList<MedDx> frequent) {
    frequent_ = std::move(frequent);
    rebuild();
}

void QuickDxCard::setWide(bool wide) {
    // Without this, a repeated call with the same layout would rebuild all tiles for nothing.
    if (wide == wide_) return;
    wide_ = wide;
    rebuild();
}

void QuickDxCard::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    if (e->type() != QEvent::LanguageChange) return;
    frame_->setTitle(L::t(QStringLiteral("med.dx")));
    // The hint is the field's own: a field in the new language takes over what was typed.
    makeQuery();
    rebuild();
}

// The text is taken by value, so the coroutine owns it however long the search is suspended.
QCoro::Task<> QuickDxCard::search(QString text) {
    QPointer<QuickDxCard> self(this);
    // The number is taken before the blank test, so clearing the field also outdates a search
    // still running.
    const int mine = ++seq_;
    const QString query = text.trimmed();
    if (query.isEmpty()) {
        hits_.clear();
        rebuild();
        co_return;
    }
    auto finding = search_(query, specialty_, kQdxHits);
    // While this waits, the earlier hits stay on show. If "co" starts search 1 and "cou" search 2,
    // an answer to 1 that comes late finds seq_ at 2 and is dropped. The card itself may be gone
    // by then, so self is tested before any member is read.
    const QList<IcdItem> found = co_await finding;
    // A later keystroke, or a cleared field, has made this answer stale.
    if (!self || seq_ != mine) co_return;
    hits_ = found;
    rebuild();
}

void QuickDxCard::pick(const MedDx& dx) {
    // toggle() would take off a diagnosis that is already chosen, whereas picking a hit must only
    // ever add.
    if (!visit_dx::has(dx_, dx)) toggle(dx);
    // The signals are blocked below, so emptying the field does not start search(). Its work for a
    // blank field is done here by hand: outdating a running search and dropping the hits.
    ++seq_;
    hits_.clear();
    const QSignalBlocker quiet(query_);
    query_->setText(QString());
    // Needed although toggle() has rebuilt already: at that point the field still held the query,
    // so the hit rows were drawn again.
    rebuild();
}

void QuickDxCard::toggle(const MedDx& dx) {
    visit_dx::toggle(dx_, dx);
    rebuild();
    // Emitted last, so a listener that calls diagnoses() or writeInto() gets the new list.
    emit edited();
}

void QuickDxCard::rebuild() {
    if (body_) {
        // The tapped tile or row may be the one asking: it goes once its handler has returned.
        body_->hide();
        // Unparenting takes the old body out of the layout at once, while deleteLater() leaves the
        // object alive until control is back in the event loop.
        body_->setParent(nullptr);
        body_->deleteLater();
    }
    body_ = body();
    frame_->content()->addWidget(body_);
}

QWidget* QuickDxCard::body() {
    auto* col = new QWidget;
    auto* box = new QVBoxLayout(col);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(8);
    QPointer<QuickDxCard> self(this);
    const QString query = query_->text().trimmed();
    if (!query.isEmpty()) {
        for (int i = 0; i < hits_.size(); ++i) {
            const IcdItem& hit = hits_[i];
            // Copied into the lambda, because pick() clears hits_ while the row's handler is still
            // running.
            const MedDx dx{hit.code, visit_dx::textOf(hit), false};
            box->addWidget(quick_search::hitRow(
                hit.label(),
                [self, dx] {
                    if (self) self->pick(dx);
                },
                false, QStringLiteral("qvDxHit-") + QString::number(i)));
        }
        // Offered for any text that is not blank, even before the search has answered or when it
        // finds nothing.
        const MedDx free{QString(), query, false};
        box->addWidget(quick_search::hitRow(
            L::f(QStringLiteral("med.dxFree"), {query}),
            [self, free] {
                if (self) self->pick(free);
            },
            true, QStringLiteral("qvDxFree")));
    }
    QList<int> chipped;
    for (int i = 0; i < dx_.size(); ++i)
        if (!visit_dx::has(frequent_, dx_[i])) chipped << i;
    if (!chipped.isEmpty()) {
        auto* chips = new QWidget;
        auto* flow = new FlowLayout(chips, 6, 6);
        for (int i : chipped) {
            const MedDx dx = dx_[i];
            TagChipOptions o;
            o.icon = kQdxRemoveGlyph;
            o.fill = C::accentSoft();
            o.border = C::accent();
            o.textColor = C::ink();
            auto* chip = new TagChip(qdxChipLabel(dx), o);
            // The number is the position in dx_, not among the chips: if the first and third
            // diagnoses have chips, the names end in 0 and 2.
            chip->setObjectName(QStringLiteral("qvDxChip-") + QString::number(i));
            // A tap on a chosen diagnosis's chip takes it off again.
            chip->setOnTap([self, dx] {
                if (self) self->toggle(dx);
            });
            flow->addWidget(chip);
        }
        box->addWidget(chips);
    }
    if (!frequent_.isEmpty()) {
        QList<QWidget*> tiles;
        // Both limits fill whole rows: 12 is two rows of 6, 9 is three rows of 3. Five frequent
        // diagnoses give five tiles in either layout.
        const int shown = std::min<int>(frequent_.size(), wide_ ? 12 : 9);
        for (int i = 0; i < shown; ++i) {
            const MedDx dx = frequent_[i];
            auto* tile = new QuickSquare(dx.Text.isEmpty() ? dx.Code : dx.Text, dx.Code,
                                         visit_dx::has(dx_, dx), [self, dx] {
                                             if (self) self->toggle(dx);
                                         });
            tile->setObjectName(QStringLiteral("qvDxTile-") + QString::number(i));
            tiles << tile;
        }
        box->addWidget(new EqualGrid(wide_ ? 6 : 3, tiles, 8));
    } else if (dx_.isEmpty() && query.isEmpty()) {
        auto* none = new KitText(L::t(QStringLiteral("med.dxNone")), [] { return T::reg(12.5, C::muted()); });
        none->setObjectName(QStringLiteral("qvDxNone"));
        box->addWidget(none);
    }
    return col;
}
