/*
 * Builds the two-field row for a blood pressure and decides whether its values need confirming.
 * The layout part wraps each field with a caption and puts a slash between them. The storing part
 * is a coroutine: plausible or incomplete values pass at once, others wait for the user's answer
 * in a dialog.
 */
#include "ui/parts/pressure_pair.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/l10n/l10n.h"
#include "core/text/format.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/text_styles.h"
#include "ui/nav/dialogs.h"

namespace {

// The field with its name under it; the name follows the interface language, the field its own key.
QWidget* ppNamed(Field* field, const QString& nameKey) {
    const QString name = L::t(nameKey);
    field->setHint(name);
    auto* caption = new KitText(name, [] { return T::reg(11, C::muted()); });
    caption->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    caption->setWrap(false);
    // Taken from the field's object name at this moment, so the field has to be named before row()
    // is called.
    caption->setObjectName(field->objectName() + QStringLiteral("Name"));
    auto* box = new QWidget;
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(2);
    col->addWidget(field);
    col->addWidget(caption);
    return box;
}

}  // namespace

namespace pressure_pair {

QWidget* row(Field* systolic, Field* diastolic, double slashSize) {
    auto* pair = new QWidget;
    pair->setLayoutDirection(Qt::LeftToRight);
    auto* line = new QHBoxLayout(pair);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(4);
    line->addWidget(ppNamed(systolic, QStringLiteral("med.bpSys")), 1, Qt::AlignTop);
    auto* slash = new KitText(QStringLiteral("/"), [slashSize] { return T::semi(slashSize, C::muted()); });
    // Level with the fields, not with the names under them.
    line->addWidget(slash, 0, Qt::AlignTop);
    // Given the height of a field without its caption, so that the slash shares the field's band
    // at the top of the line.
    slash->setFixedHeight(systolic->sizeHint().height());
    line->addWidget(ppNamed(diastolic, QStringLiteral("med.bpDia")), 1, Qt::AlignTop);
    return pair;
}

// 120 over 80 passes, while 80 over 120 and 90 over 90 are doubtful. A missing part or a diastolic
// of 0 or less raises no question.
bool doubtful(std::optional<long long> systolic, std::optional<long long> diastolic) {
    return systolic && diastolic && *diastolic > 0 && *systolic <= *diastolic;
}

QCoro::Task<bool> mayStore(QWidget* context, std::optional<long long> systolic,
                           std::optional<long long> diastolic) {
    // Past this line both values are present, which the dereferences in the question's text rely
    // on.
    if (!doubtful(systolic, diastolic)) co_return true;
    dialogs::ConfirmOptions o;
    o.yes = L::t(QStringLiteral("med.bpKeep"));
    o.no = L::t(QStringLiteral("med.bpChange"));
    auto asking = dialogs::confirm(
        context, L::t(QStringLiteral("med.bpCheck")),
        L::f(QStringLiteral("med.bpAsk"),
             {format::ltrRun(QString::number(*systolic)), format::ltrRun(QString::number(*diastolic))}),
        o);
    const bool keep = co_await asking;
    co_return keep;
}

}  // namespace pressure_pair
