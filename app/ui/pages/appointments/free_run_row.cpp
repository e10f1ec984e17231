/*
 * Shows one run of free slots as a tappable row and paints its outline. The constructor words the
 * run once through desk_rules and hands the tap to the base class, so the row keeps no copy of the
 * run. shape() gives the outline that paintEvent strokes.
 */
#include "ui/pages/appointments/free_run_row.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include "core/l10n/l10n.h"
#include "core/text/format.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/text_styles.h"
#include "ui/pages/main/main_glyph.h"

FreeRunRow::FreeRunRow(const desk_rules::FreeRun& run, std::function<void()> onTap, QWidget* parent)
    : KitTap(parent) {
    // Named by the start alone, which is enough within a day because two runs never begin at the
    // same slot.
    setObjectName(QStringLiteral("apFree-") + format::hm(run.first));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(8);
    row->addWidget(mainGlyph(57669, 18, [] { return C::accentDeep(); }));
    auto* time = new KitText(desk_rules::freeTimeText(run.first, run.last),
                             [] { return T::bold(13.5, C::accentDeep()); });
    time->setObjectName(QStringLiteral("apFreeTime"));
    // Without this a range such as 10:00–11:30 could appear with its ends swapped in right-to-left
    // text.
    time->setLtr(true);
    time->setWrap(false);
    row->addWidget(time);
    auto* who = new KitText(targetsLine(run), [] { return T::reg(13.5, C::accentDeep()); });
    who->setObjectName(QStringLiteral("apFreeWho"));
    who->setWrap(false);
    row->addWidget(who, 1);
    row->addWidget(
        new KitText(L::t(QStringLiteral("med.apBook")), [] { return T::bold(13.5, C::accentDeep()); }));
    setOnTap(std::move(onTap));
}

QString FreeRunRow::targetsLine(const desk_rules::FreeRun& run) {
    QStringList labels;
    for (const QuickTarget& t : run.targets) labels << t.label();
    return L::f(QStringLiteral("book.freeFor"), {desk_rules::freeTargetsText(labels)});
}

QPainterPath FreeRunRow::shape() const {
    QPainterPath path;
    // The inset is half the 1.5 pen, which keeps the whole stroke inside the widget.
    path.addRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 12, 12);
    return path;
}

void FreeRunRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Dashes 6 long every 10, in pen widths.
    QPen pen(C::tone(0xFFB9D2CC), 1.5);
    pen.setDashPattern({6 / 1.5, 4 / 1.5});
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape());
    // Painted last, so the highlight lies over the outline.
    paintHighlight(p);
}
