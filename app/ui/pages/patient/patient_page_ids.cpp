// PatientPage: the identity document rows and their check.
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include "core/l10n/l10n.h"
#include "core/rules/med_id_rules.h"
#include "nuv_ui/controls/icon_btn.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/controls/picker.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/text_styles.h"
#include "ui/pages/patient/patient_lists.h"
#include "ui/pages/patient/patient_page.h"

namespace {

constexpr int kPatientRemoveGlyph = 57676;  // "close"

}  // namespace

std::optional<QString> PatientPage::validate(PatientIdRow& row) {
    const QString number = MedIdRules::normalize(row.number);
    std::optional<QString> code;
    if (!number.isEmpty())
        code = MedIdRules::validate(patient_lists::countryAt(row.countryIx),
                                    patient_lists::typeAt(row.typeIx), number);
    row.error = code ? std::optional<QString>(L::t(QStringLiteral("med.") + *code)) : std::nullopt;
    return code;
}

QWidget* PatientPage::idRow(int index, bool narrow) {
    QPointer<PatientPage> self(this);
    const PatientIdRow& row = ids_[index];
    const QString suffix = QLatin1Char('-') + QString::number(index);
    // A row is found again by its position; a removal in between makes the change miss, not land elsewhere.
    auto at = [self, index]() -> PatientIdRow* {
        return self && index < self->ids_.size() ? &self->ids_[index] : nullptr;
    };
    auto* country = new Picker(patient_lists::countries(), row.countryIx, [self, at](int ix) {
        if (PatientIdRow* r = at()) {
            r->countryIx = ix;
            self->rebuildLater();
        }
    });
    country->setObjectName(QStringLiteral("ptIdCountry") + suffix);
    country->setFixedWidth(92);
    auto* type = new Picker(patient_lists::typeNames(), row.typeIx, [self, at](int ix) {
        if (PatientIdRow* r = at()) {
            r->typeIx = ix;
            self->rebuildLater();
        }
    });
    type->setObjectName(QStringLiteral("ptIdType") + suffix);
    FieldOptions o;
    o.ltr = true;
    o.hint = L::t(QStringLiteral("med.idNumber"));
    o.fontSize = 14;
    auto* number = field(ids_[index].number, QStringLiteral("ptIdNumber") + suffix, o);
    // Its line is kept while empty, so the message coming or going never moves the fields below.
    auto* error = new KitText(row.error.value_or(QString()), [] { return T::reg(11.5, C::danger()); });
    error->setObjectName(QStringLiteral("ptIdError") + suffix);
    QPointer<KitText> shown(error);
    // The message is set in place, not by a rebuild, so the field keeps the focus and the caret.
    auto check = [self, at, shown] {
        PatientIdRow* r = at();
        if (!r) return;
        self->validate(*r);
        if (shown) shown->setText(r->error.value_or(QString()));
    };
    // Queued: a page being taken down with the caret in the field loses the focus after its rows
    // are gone, and a call queued to it is dropped with it.
    if (QLineEdit* line = number->line())
        connect(line, &QLineEdit::editingFinished, this, check, Qt::QueuedConnection);
    // A message that shows goes as soon as the number is right; none is raised while still typing.
    connect(number, &Field::changed, this, [at, check] {
        if (PatientIdRow* r = at(); r && r->error) check();
    });
    auto* remove = new IconBtn(kPatientRemoveGlyph, [self, index] {
        if (!self || index >= self->ids_.size()) return;
        self->ids_.removeAt(index);
        self->rebuildLater();
    });
    remove->setIconSize(18);
    remove->setObjectName(QStringLiteral("ptIdRemove") + suffix);

    auto* box = new QWidget;
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);
    auto* first = new QHBoxLayout;
    first->setSpacing(6);
    first->addWidget(country);
    if (narrow) {
        first->addWidget(type, 1);
        first->addWidget(remove);
        col->addLayout(first);
        col->addWidget(number);
    } else {
        // Its longest name ("Carte d'identité nationale") shows whole; the number takes what is left.
        type->setMinimumWidth(170);
        first->addWidget(type);
        first->addWidget(number, 1);
        first->addWidget(remove);
        col->addLayout(first);
    }
    col->addWidget(error);
    return box;
}
