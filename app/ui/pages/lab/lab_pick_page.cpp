/*
 * Shows the lab catalogue with a search field, group chips and a checkbox per test, and hands the
 * picks back when the page is popped. pick_ holds the filter and the picks; the widgets are built
 * from it and report changes to it. A new group or language goes through redraw(), which rebuilds
 * the header, chips and list, while a search or a tick needs only refreshList(), which replaces
 * the rows and updates the add button.
 */
#include "ui/pages/lab/lab_pick_page.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/l10n/l10n.h"
#include "core/text/format.h"
#include "nuv_ui/cards/bottom_bar.h"
#include "nuv_ui/controls/btn.h"
#include "nuv_ui/controls/chip_face.h"
#include "nuv_ui/controls/field.h"
#include "nuv_ui/controls/flow_layout.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/theme/c.h"
#include "sync/catalogues/lab_store.h"
#include "ui/nav/nav.h"
#include "ui/parts/clinic_header.h"
#include "ui/parts/page_parts.h"

LabPickPage::LabPickPage(QList<LabTest> tests, QSet<QString> present, QWidget* parent)
    : PageFrame(parent), pick_(std::move(tests), std::move(present)) {
    setObjectName(QStringLiteral("labPickPage"));
    FieldOptions o;
    o.hint = L::t(QStringLiteral("lab.search"));
    o.noSuggestions = true;
    search_ = new Field({}, o, this);
    search_->setObjectName(QStringLiteral("lab-search"));
    // Typing refreshes the list alone, so the search field stays in place and keeps its focus and
    // cursor.
    connect(search_, &Field::changed, this, [this](const QString& text) {
        pick_.setQuery(text);
        refreshList();
    });
    auto* bar = new QWidget;
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    // Must exist before the redraw() below, which ends in refreshList(), where this button gets
    // its label and handler.
    add_ = new Btn({}, BtnKind::primary);
    add_->setObjectName(QStringLiteral("lab-pick-add"));
    add_->setFullWidth(true);
    row->addWidget(add_, 1);
    setFooter(new BottomBar(bar, QMargins(16, 10, 16, 10)));
    redraw();
}

// An invalid or different value gives an empty list, so a page closed without a result reads as
// nothing picked.
QList<LabTest> LabPickPage::pickedOf(const QVariant& result) {
    return result.value<QList<LabTest>>();
}

void LabPickPage::changeEvent(QEvent* e) {
    if (e->type() == QEvent::LanguageChange) {
        // The field outlives each redraw, so its hint has to be translated separately.
        if (search_->line()) search_->line()->setPlaceholderText(L::t(QStringLiteral("lab.search")));
        redraw();
    }
    PageFrame::changeEvent(e);
}

void LabPickPage::redrawLater() {
    page_parts::later(this, [this] { redraw(); });
}

void LabPickPage::redraw() {
    setHeader(new ClinicHeader(L::t(QStringLiteral("lab.pickTitle"))));
    // Taken out of the old body before setBody() replaces it, so that the field and its text are
    // not lost with that body.
    search_->setParent(this);
    auto* body = new QWidget;
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(16, 12, 16, 0);
    col->setSpacing(10);
    col->addWidget(search_);
    search_->show();
    auto* chips = new QWidget;
    auto* flow = new FlowLayout(chips, 6, 6);
    QPointer<LabPickPage> self(this);
    const auto choose = [self](std::optional<QString> group) {
        return [self, group] {
            if (!self) return;
            self->pick_.setGroup(group);
            // Redrawn once the chip's tap is over: the chip is one of those made anew.
            self->redrawLater();
        };
    };
    flow->addWidget(page_parts::choiceChip(L::t(QStringLiteral("lab.all")), !pick_.group(),
                                           QStringLiteral("lab-pick-chip-all"), choose(std::nullopt)));
    // The groups come from the whole catalogue, not from the shown tests, so a search does not
    // make chips disappear.
    for (const QString& g : LabStore::groups(pick_.tests()))
        flow->addWidget(
            page_parts::choiceChip(g, pick_.group() == g, QStringLiteral("lab-pick-chip-") + g, choose(g)));
    col->addWidget(chips);
    QVBoxLayout* rows = nullptr;
    QScrollArea* area = page_parts::scrollColumn(&rows, 2);
    // Set before refreshList() runs at the end, since that is where the rows are put in.
    list_ = area;
    col->addWidget(area, 1);
    setBody(body);
    refreshList();
}

void LabPickPage::refreshList() {
    auto* area = qobject_cast<QScrollArea*>(list_.data());
    if (!area) return;
    auto* inner = new QWidget;
    auto* col = new QVBoxLayout(inner);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(2);
    QPointer<LabPickPage> self(this);
    // Offered only within a group that has something to pick. It acts on the shown tests, so a
    // search narrows it: if 4 of a group's 10 tests match and none is in the editor, it picks
    // those 4.
    if (pick_.group() && !pick_.selectable().isEmpty()) {
        auto* all = new Btn(
            L::t(pick_.allPicked() ? QStringLiteral("lab.pickNone") : QStringLiteral("lab.pickGroup")),
            BtnKind::ghost);
        all->setObjectName(QStringLiteral("lab-pick-group"));
        all->setOnPressed([self] {
            if (!self) return;
            self->pick_.toggleSelectable();
            // Queued, because refreshList() destroys the very button whose press is being handled.
            QMetaObject::invokeMethod(
                self,
                [self] {
                    if (self) self->refreshList();
                },
                Qt::QueuedConnection);
        });
        auto* line = new QHBoxLayout;
        line->addWidget(all);
        line->addStretch();
        col->addLayout(line);
    }
    for (const LabTest& t : pick_.shown()) col->addWidget(row(t));
    col->addStretch();
    // QScrollArea deletes its previous widget here, and all the old rows go with it.
    area->setWidget(inner);
    // Counts picks hidden by the filter as well: with 5 picked and 2 of them shown, the number is
    // 5.
    add_->setLabel(L::f(QStringLiteral("lab.pickAdd"), {pick_.count()}));
    if (pick_.count() == 0) {
        add_->setOnPressed({});
        return;
    }
    add_->setOnPressed([self] {
        if (!self) return;
        // Pops only while this page is on top, so a late second press cannot close another page.
        if (auto* nav = qobject_cast<Nav*>(self->parentWidget()); nav && nav->top() == self)
            nav->pop(QVariant::fromValue(self->pick_.result()));
    });
}

QWidget* LabPickPage::row(const LabTest& test) {
    auto* line = new QWidget;
    auto* box = new QHBoxLayout(line);
    box->setContentsMargins(4, 4, 4, 4);
    box->setSpacing(10);
    auto* tick = new QCheckBox(line);
    tick->setObjectName(QStringLiteral("lab-pick-") + test.title());
    tick->setAccessibleName(test.title());
    const bool present = pick_.present(test);
    // Set before the signal is connected; otherwise drawing a picked test would call toggle() and
    // unpick it.
    tick->setChecked(present || pick_.picked(test));
    tick->setEnabled(!present);
    QPointer<LabPickPage> self(this);
    connect(tick, &QCheckBox::toggled, this, [self, test](bool) {
        if (!self) return;
        self->pick_.toggle(test);
        // The group button and the count follow, once this toggle is over.
        QMetaObject::invokeMethod(
            self,
            [self] {
                if (self) self->refreshList();
            },
            Qt::QueuedConnection);
    });
    box->addWidget(tick, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    texts->addWidget(page_parts::ink(test.title(), 14, 600));
    // The group is named only when no group is chosen; within one, each row would repeat it.
    const QString facts =
        format::joinDot({test.toValue(1).subtitle(), test.unit, pick_.group() ? QString() : test.grp});
    if (!facts.isEmpty()) texts->addWidget(page_parts::muted(facts, 12));
    box->addLayout(texts, 1);
    return line;
}
