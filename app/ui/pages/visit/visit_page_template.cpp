// VisitPage: the specialty card of the chosen template and switching templates.
#include <QVBoxLayout>

#include "core/l10n/l10n.h"
#include "nuv_ui/controls/field.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/controls/labeled.h"
#include "nuv_ui/controls/picker.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/text_styles.h"
#include "ui/fields/optional_date.h"
#include "ui/pages/visit/visit_page.h"

// The order matters: the values are collected while fields_ still belongs to the old template,
// then fields_ is rebuilt from the same tplValues_. A field id that both templates use therefore
// carries its value across the switch. The index is used unchecked and must be valid for
// MedTemplates::all().
void VisitPage::setTemplate(int index) {
    // What was typed under the template left stays in the values and comes back with it.
    visit_template::collect(fields_, tplValues_);
    collectPlan();
    tplIndex_ = index;
    fields_ = visit_template::build(MedTemplates::all()[tplIndex_], tplValues_);
    buildPlan();
    markEdited();
    redrawSoon();
}

// Builds the input for one field. The reference to the state serves this call alone; the callbacks
// keep the index instead, because setTemplate replaces the whole list and would leave a stored
// reference dangling.
QWidget* VisitPage::fieldInput(int index) {
    const TemplateField& state = fields_[index];
    const QString key = QStringLiteral("tpl-") + state.field.id;
    QPointer<VisitPage> self(this);
    // The edits of one input; a redraw when the look follows the value.
    const auto change = [self, index](const std::function<void(TemplateField&)>& edit, bool redraw) {
        // A signal can arrive after the page is gone or after a switch to a template with fewer
        // fields; the edit is then dropped.
        if (!self || index >= self->fields_.size()) return;
        TemplateField& s = self->fields_[index];
        edit(s);
        // Must follow the edit, since it looks at the new pick to decide whether the kept text
        // goes.
        s.touched();
        self->markEdited();
        if (redraw) self->redrawSoon();
    };
    switch (state.field.kind) {
        case MedFieldKind::choice: {
            // The picker's row number is the pick itself, because choices() puts "—" at row 0.
            // With two options and a kept code, row 3 is the kept code.
            auto* picker = new Picker(
                state.choices(), state.pick,
                [change](int i) { change([i](TemplateField& s) { s.pick = i; }, true); }, !viewOnly_);
            picker->setObjectName(key);
            return picker;
        }
        case MedFieldKind::date: {
            OptionalDateArgs a;
            a.on = state.hasDate;
            a.date = state.date;
            a.enabled = !viewOnly_;
            // Date changes ask for a redraw because the obstetric line in templateBody is computed
            // from the date.
            a.onToggle = [change](bool on) { change([on](TemplateField& s) { s.hasDate = on; }, true); };
            a.onPicked = [change](QDate d) { change([d](TemplateField& s) { s.date = d; }, true); };
            auto* date = new OptionalDate(a);
            date->setObjectName(key);
            return date;
        }
        // Text, long text and numbers share the text member. A number stays as typed here and is
        // normalized when value() is read.
        default: {
            const bool area = state.field.kind == MedFieldKind::longText;
            FieldOptions o;
            o.fontSize = 13.5;
            o.readOnly = viewOnly_;
            if (state.field.kind == MedFieldKind::number) {
                o.keyboard = KeyboardKind::decimal;
                o.ltr = true;
            }
            Field* f = area ? new Area(state.text, viewOnly_, 13.5) : new Field(state.text, o);
            f->setObjectName(key);
            connect(f, &Field::changed, this, [change](const QString& typed) {
                change([typed](TemplateField& s) { s.text = typed; }, false);
            });
            return f;
        }
    }
}

QWidget* VisitPage::templateBody() {
    auto* col = new QWidget;
    auto* box = new QVBoxLayout(col);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(8);
    for (int i = 0; i < fields_.size(); ++i)
        box->addWidget(new Labeled(visit_template::caption(fields_[i].field), fieldInput(i)));
    if (dentalShown())
        for (QWidget* item : dental()) box->addWidget(item);
    if (MedTemplates::all()[tplIndex_].id == QLatin1String("obgyn")) {
        const QString info = visit_template::obInfo(fields_, form_.date);
        // Without a dated "lmp" field the info is empty and no line is added.
        if (!info.isEmpty()) {
            auto* line = new KitText(info, [] { return T::semi(13.5, C::title()); });
            line->setObjectName(QStringLiteral("obInfo"));
            box->addWidget(line);
        }
    }
    return col;
}
