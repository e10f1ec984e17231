// VisitPage: the dental chart and the treatment plan under the dental template's fields.
#include <QCheckBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/l10n/l10n.h"
#include "core/log/uncaught.h"
#include "core/text/format.h"
#include "data/records/med_templates.h"
#include "nuv_ui/controls/btn.h"
#include "nuv_ui/controls/field.h"
#include "nuv_ui/controls/flow_layout.h"
#include "nuv_ui/controls/icon_btn.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/controls/picker.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/look.h"
#include "nuv_ui/theme/text_styles.h"
#include "ui/nav/dialogs.h"
#include "ui/pages/visit/tooth_legend_chip.h"
#include "ui/pages/visit/tooth_tile.h"
#include "ui/pages/visit/visit_dental.h"
#include "ui/pages/visit/visit_page.h"
#include "ui/parts/hint_text.h"

namespace {

constexpr int kDentalRemoveGlyph = 57676;  // "close"

// A button that keeps to the start side of the full-width column.
QWidget* dentalAtStart(QWidget* button) {
    auto* w = new QWidget;
    auto* row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(button);
    row->addStretch(1);
    return w;
}

}  // namespace

// Whether the current template has the dental part. tplIndex_ is used as it is, so it must be a
// valid index into MedTemplates::all().
bool VisitPage::dentalShown() const {
    return MedTemplates::all()[tplIndex_].dental;
}

// Reads the plan rows out of tplValues_ and replaces whatever planRows_ held. Edits not yet
// written back by collectPlan() are lost, so that has to come first where they matter.
void VisitPage::buildPlan() {
    planRows_ = dentalShown() ? visit_dental::planRows(tplValues_) : QList<DentalPlanRow>();
}

// The way back from buildPlan(): writes the edited rows into tplValues_. Under a template without
// the dental part buildPlan() leaves planRows_ empty, and writing that list would wipe the stored
// plan.
void VisitPage::collectPlan() {
    // Under another template the stored plan stays as it is and comes back with the dental one.
    if (dentalShown()) visit_dental::collectPlan(planRows_, tplValues_);
}

// The done rows are read from tplValues_, not from planRows_, so the latest edits are collected
// first. That is why a getter changes the page's state.
QList<DentalDoneRow> VisitPage::donePlanRows() {
    collectPlan();
    return visit_dental::doneRows(tplValues_);
}

// Both figures come from planRows_, so they follow each keystroke without the plan being
// collected.
QString VisitPage::planTotalText() const {
    return L::f(QStringLiteral("med.txTotal"), {format::n0(visit_dental::planTotal(planRows_, false)),
                                                format::n0(visit_dental::planTotal(planRows_, true))});
}

// The object name is more than a label: pickToothState() finds the tile by it to recolour it, so
// the two must be built alike. In view-only mode the tile gets no tap handler.
QWidget* VisitPage::tooth(int number) {
    const QString state = visit_dental::toothState(tplValues_, number);
    auto* tile = new ToothTile(number, QColor(MedTemplates::toothStateColor(state)));
    tile->setObjectName(QStringLiteral("tooth-") + QString::number(number));
    if (!viewOnly_) {
        QPointer<VisitPage> self(this);
        tile->setOnTap([self, number] {
            if (self) Uncaught::spawn(self->pickToothState(number));
        });
    }
    return tile;
}

QCoro::Task<> VisitPage::pickToothState(int number) {
    QPointer<VisitPage> self(this);
    QStringList names;
    // Listed in the order of toothStates(), so the chosen index leads straight back to the state.
    for (const MedToothState& s : MedTemplates::toothStates())
        names << MedTemplates::toothStateText(s.word.key);
    auto choosing =
        dialogs::actionSheet(this, L::f(QStringLiteral("med.toothPick"), {QString::number(number)}), names);
    const std::optional<int> chosen = co_await choosing;
    // The page may have been closed while the sheet was open, so this comes before any member is
    // touched. A dismissed sheet or an index outside the list changes nothing.
    if (!self || !chosen || *chosen < 0 || *chosen >= names.size()) co_return;
    const QString state = MedTemplates::toothStates()[*chosen].word.key;
    visit_dental::setToothState(tplValues_, number, state);
    markEdited();
    // Only the tile shows the state: it changes colour in place instead of the card being rebuilt.
    if (auto* tile = findChild<ToothTile*>(QStringLiteral("tooth-") + QString::number(number)))
        tile->setFill(QColor(MedTemplates::toothStateColor(state)));
}

QWidget* VisitPage::teethRow(const QList<int>& teeth) {
    auto* row = new QWidget;
    // The chart is drawn as the mouth is seen, whatever the direction of the interface.
    row->setLayoutDirection(Qt::LeftToRight);
    auto* box = new QHBoxLayout(row);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(2);
    // Equal stretch makes the tiles share the width evenly.
    for (int number : teeth) box->addWidget(tooth(number), 1);
    return row;
}

// Builds the widgets for one plan row. The handlers keep the row's index, not a reference to it,
// because adding or removing rows can move the list's elements; `plan` is used only while
// building.
QWidget* VisitPage::planRow(int row) {
    const DentalPlanRow& plan = planRows_[row];
    const QString suffix = QStringLiteral("-") + QString::number(row);
    QPointer<VisitPage> self(this);
    // The member pointer lets one helper serve both the tooth and the cost.
    const auto numberField = [&](const QString& key, const QString& hint, QString DentalPlanRow::*member) {
        FieldOptions o;
        o.hint = hint;
        o.keyboard = KeyboardKind::decimal;
        o.ltr = true;
        o.fontSize = 13;
        o.readOnly = viewOnly_;
        auto* f = new Field(plan.*member, o);
        f->setObjectName(key + suffix);
        connect(f, &Field::changed, this, [self, row, member](const QString& typed) {
            // Widgets keep their old index until the redraw. With three rows and one removed, a
            // late signal from the widget of row 2 finds a size of 2 and is dropped.
            if (!self || row >= self->planRows_.size()) return;
            self->planRows_[row].*member = typed;
            self->markEdited();
            // Only the total follows the typing: the field keeps its focus and cursor.
            if (self->planTotal_) self->planTotal_->setText(self->planTotalText());
        });
        return f;
    };
    auto* toothField =
        numberField(QStringLiteral("planTooth"), L::t(QStringLiteral("med.txTooth")), &DentalPlanRow::tooth);
    toothField->setFixedWidth(64);
    auto* cost =
        numberField(QStringLiteral("planCost"), L::t(QStringLiteral("med.txCost")), &DentalPlanRow::cost);
    auto* proc = new Picker(
        plan.procedures(), plan.proc,
        [self, row](int i) {
            if (!self || row >= self->planRows_.size()) return;
            self->planRows_[row].proc = i;
            self->markEdited();
            self->redrawSoon();
        },
        !viewOnly_);
    proc->setObjectName(QStringLiteral("planProc") + suffix);
    auto* done = new QCheckBox;
    done->setObjectName(QStringLiteral("planDone") + suffix);
    done->setFixedSize(32, 32);
    // Set before the signal is connected, so drawing a row that is already done does not mark the
    // visit as edited.
    done->setChecked(plan.done);
    done->setEnabled(!viewOnly_);
    connect(done, &QCheckBox::toggled, this, [self, row](bool on) {
        if (!self || row >= self->planRows_.size()) return;
        self->planRows_[row].done = on;
        self->markEdited();
        if (self->planTotal_) self->planTotal_->setText(self->planTotalText());
    });
    QWidget* remove = nullptr;
    if (viewOnly_) {
        // An empty box takes the button's place in view-only mode, so the line keeps its shape.
        remove = new QWidget;
        remove->setFixedSize(40, 38);
    } else {
        auto* button = new IconBtn(kDentalRemoveGlyph, [self, row] {
            if (!self || row >= self->planRows_.size()) return;
            // The rows after this one move up by one, so they must be rebuilt with new indexes and
            // names.
            self->planRows_.removeAt(row);
            self->markEdited();
            self->redrawSoon();
        });
        button->setIconSize(18);
        button->setObjectName(QStringLiteral("planRemove") + suffix);
        remove = button;
    }
    auto* line = new QWidget;
    auto* lineRow = new QHBoxLayout(line);
    lineRow->setContentsMargins(0, 0, 0, 0);
    lineRow->setSpacing(6);
    lineRow->addWidget(toothField);
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("planRow") + suffix);
    auto* col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);
    // On a narrow screen the procedure gets a line of its own and the cost stretches; otherwise
    // all share one line and the cost is fixed at 100.
    if (look::isNarrow(this)) {
        col->addWidget(proc);
        lineRow->addWidget(cost, 1);
    } else {
        lineRow->addWidget(proc, 1);
        cost->setFixedWidth(100);
        lineRow->addWidget(cost);
    }
    lineRow->addWidget(done);
    lineRow->addWidget(remove);
    col->addWidget(line);
    return w;
}

// Returns the dental widgets as a flat list in display order, for the caller to place. The plan
// lines are drawn from planRows_, so buildPlan() must have filled it beforehand.
QList<QWidget*> VisitPage::dental() {
    QPointer<VisitPage> self(this);
    QList<QWidget*> items;
    auto* chart = new KitText(L::t(QStringLiteral("med.toothChart")), [] { return T::semi(14); });
    chart->setObjectName(QStringLiteral("toothChart"));
    items << chart;
    items << new HintText(QStringLiteral("med.toothHint"), [] { return T::reg(12.5, C::muted()); });
    items << teethRow(visit_dental::upperRow(primaryTeeth_));
    items << teethRow(visit_dental::lowerRow(primaryTeeth_));
    if (!viewOnly_) {
        auto* other = new Btn(
            L::t(primaryTeeth_ ? QStringLiteral("med.teethPermanent") : QStringLiteral("med.teethPrimary")),
            BtnKind::ghost);
        other->setObjectName(QStringLiteral("teethSwitch"));
        other->setOnPressed([self] {
            if (!self) return;
            // Stores the edited rows before the redraw. The switch itself only changes which teeth
            // are drawn, so the visit is not marked as edited.
            self->collectPlan();
            self->primaryTeeth_ = !self->primaryTeeth_;
            self->redrawSoon();
        });
        items << dentalAtStart(other);
    }
    auto* legend = new QWidget;
    legend->setObjectName(QStringLiteral("toothLegend"));
    auto* flow = new FlowLayout(legend, 6, 4);
    // The first state is skipped, so the legend has no chip for it.
    for (const MedToothState& s : MedTemplates::toothStates().mid(1))
        flow->addWidget(new ToothLegendChip(MedTemplates::toothStateText(s.word.key), QColor(s.color)));
    items << legend;
    auto* plan = new KitText(L::t(QStringLiteral("med.txPlan")), [] { return T::semi(14); });
    plan->setObjectName(QStringLiteral("txPlan"));
    auto* gap = new QWidget;
    // Even at zero height it is an item of its own, so a spaced column puts its spacing on both
    // sides of it and sets the plan apart.
    gap->setFixedHeight(0);
    items << gap << plan;
    for (int i = 0; i < planRows_.size(); ++i) items << planRow(i);
    // Cleared first, because with no rows no label is made and the handlers test this pointer
    // before writing to it.
    planTotal_ = nullptr;
    if (!planRows_.isEmpty()) {
        auto* total = new KitText(planTotalText(), [] { return T::semi(13.5); });
        total->setObjectName(QStringLiteral("planTotal"));
        planTotal_ = total;
        items << total;
    }
    if (!viewOnly_) {
        auto* add = new Btn(QStringLiteral("+ ") + L::t(QStringLiteral("med.txAdd")), BtnKind::ghost);
        add->setObjectName(QStringLiteral("planAdd"));
        add->setOnPressed([self] {
            if (!self) return;
            // The rows so far are written back before the blank one joins; the new row reaches
            // tplValues_ only with the next collectPlan().
            self->collectPlan();
            self->planRows_ << DentalPlanRow();
            self->markEdited();
            self->redrawSoon();
        });
        items << dentalAtStart(add);
    }
    return items;
}
