/*
 * Shows one appointment as a row: a painted time box with a connector to the next row, and a
 * tappable body with the name, a status pill or arrival chip, and a line of details. The
 * constructor builds the child widgets once from the appointment and the options, while paintEvent
 * draws the box from the stored copy. Both rely on the same size constants, so the space left free
 * matches what is painted. A changed appointment needs a new row.
 */
#include "ui/pages/appointments/appt_row.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "core/l10n/l10n.h"
#include "core/text/format.h"
#include "data/local/app_session.h"
#include "nuv_ui/controls/chip_btn.h"
#include "nuv_ui/controls/kit_tap.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/controls/pill.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/category_colors.h"
#include "nuv_ui/theme/glyph.h"
#include "nuv_ui/theme/text_styles.h"
#include "ui/pages/send_dept/send_dept_rules.h"

namespace {

constexpr int kApptRowBoxW = 56;
constexpr int kApptRowBoxH = 30;
// Box and gap together reserve 66 pixels before the body.
constexpr int kApptRowGap = 10;
constexpr int kApptRowBelow = 12;

// Only statuses 1 and 2 get a colour of their own, so the patients now in the clinic stand out;
// the rest share the neutral fill.
QColor apptRowBoxFill(int status) {
    if (status == 1) return Cat::soft(2);
    if (status == 2) return C::mean(0xFFDDF0EC);
    return C::tone(0xFFF1F4F3);
}

QColor apptRowTimeColor(int status) {
    if (status == 0) return C::muted();
    if (status == 1) return C::mean(0xFF3B4699);
    if (status == 2) return C::accentDeep();
    return C::muted();
}

// Status 3 adds a tick to the plain pill; 0, 4 and 5 show text alone.
QWidget* apptRowPill(const MedAppt& a) {
    const QString text = ApptRow::pillText(a);
    if (a.Status == 1) return dash::catPill(text, 2, 59995);
    if (a.Status == 2) return dash::catPill(text, 0, 61705);
    if (a.Status == 3) return dash::plainPill(text, glyph::kTick);
    return dash::plainPill(text);
}

}  // namespace

ApptRow::ApptRow(const MedAppt& appt, Options options, QWidget* parent)
    : QWidget(parent), appt_(appt), last_(options.last) {
    setObjectName(QStringLiteral("apptRow-") + appt.Id);
    auto* row = new QHBoxLayout(this);
    // The margin below is the stretch that the connector crosses to reach the next row; the last
    // row has neither.
    row->setContentsMargins(0, 0, 0, last_ ? 0 : kApptRowBelow);
    row->setSpacing(0);
    // Room for the painted time box, on the reading-start side (a box layout mirrors its items).
    row->addSpacing(kApptRowBoxW + kApptRowGap);
    auto* body = new KitTap;
    body->setObjectName(QStringLiteral("apptBody-") + appt.Id);
    body->setOnTap(std::move(options.onTap));
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(4, 4, 4, 4);
    col->setSpacing(3);
    auto* first = new QHBoxLayout;
    first->setSpacing(8);
    auto* name = new KitText(nameLine(appt), [] { return T::semi(14.5, C::ink()); });
    name->setWrap(false);
    // The name takes the width that the pill or chip leaves over, and stays on one line.
    first->addWidget(name, 1);
    // The chip takes the pill's place, so a row offers the arrival or shows its status, not both.
    if (options.arriveChip) {
        auto* arrive = new ChipBtn(L::t(QStringLiteral("dash.arrived")), std::move(options.onArrive), 57716);
        arrive->setObjectName(QStringLiteral("apArrive-") + appt.Id);
        first->addWidget(arrive);
    } else {
        QWidget* pill = apptRowPill(appt);
        pill->setObjectName(QStringLiteral("apPill-") + appt.Id);
        first->addWidget(pill);
    }
    col->addLayout(first);
    const QString details = detailLine(appt, options.deptId);
    if (!details.isEmpty()) {
        auto* line = new KitText(details, [] { return T::reg(12.5, C::muted()); });
        line->setMaxLines(2);
        col->addWidget(line);
    }
    row->addWidget(body, 1);
    // Done, no-show and cancelled rows fade. The effect sits on the row itself, so it dims the
    // painted box along with the children.
    if (appt.Status >= 3) {
        auto* fade = new QGraphicsOpacityEffect(this);
        fade->setOpacity(0.6);
        setGraphicsEffect(fade);
    }
}

QString ApptRow::pillText(const MedAppt& appt) {
    QString text = send_dept::apptStatusText(appt);
    // The queue text matters only while the patient is waiting or with the doctor.
    if ((appt.Status == 1 || appt.Status == 2) && !appt.queueText().isEmpty())
        text += QStringLiteral(" · ") + appt.queueText();
    return text;
}

QString ApptRow::nameLine(const MedAppt& appt) {
    if (appt.PatientId) return appt.PatientName;
    return appt.PatientName + QStringLiteral("  · ") + L::t(QStringLiteral("med.apUnreg"));
}

QString ApptRow::detailLine(const MedAppt& appt, const QString& deptId) {
    const MedEssentials& med = AppSession::med();
    QStringList parts{L::t(QStringLiteral("med.apK.") + appt.Kind), appt.DoctorName};
    // A referral names its own department, and deptId is then ignored; a department that is gone
    // gets a text instead of an empty arrow.
    if (send_dept::isReferral(appt)) {
        const QString name = med.deptName(appt.DeptId);
        parts << (name.isEmpty() ? L::t(QStringLiteral("tk.deptGone")) : QStringLiteral("→ ") + name);
    } else if (!deptId.isEmpty()) {
        parts << med.deptName(deptId);
    }
    if (const std::optional<MedDoctorItem> to = med.doctorOf(appt.ForDoctor); to && !appt.ForDoctor.isEmpty())
        parts << L::f(QStringLiteral("tk.forLine"), {to->fullName.isEmpty() ? to->userName : to->fullName});
    // The arrival time is shown only while waiting, even though the appointment keeps it
    // afterwards.
    if (appt.Status == 1 && appt.ArrivedAt)
        parts << L::f(QStringLiteral("dash.arrivedAt"), {format::hm(*appt.ArrivedAt)});
    if (appt.Dirty) parts << L::t(QStringLiteral("med.notUploaded"));
    return format::joinDot(parts);
}

double ApptRow::opacity() const {
    const auto* fade = qobject_cast<QGraphicsOpacityEffect*>(graphicsEffect());
    // A row without the effect counts as fully opaque.
    return fade ? fade->opacity() : 1.0;
}

void ApptRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // In right-to-left the box moves to the far edge: in a row 400 wide it starts at 344, where
    // the mirrored layout left its room.
    const QRectF box(rtl ? width() - kApptRowBoxW : 0, 4, kApptRowBoxW, kApptRowBoxH);
    if (!last_) {
        p.setPen(Qt::NoPen);
        p.setBrush(C::tone(0xFFE2EAE8));
        // The line is 2 wide, centred under the box, and runs from its bottom at 34 to the row's
        // end, so a row 70 high gets 36 pixels of it.
        p.drawRect(QRectF(box.center().x() - 1, box.bottom(), 2, height() - box.bottom()));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(apptRowBoxFill(appt_.Status));
    p.drawRoundedRect(box, 10, 10);
    QFont font = T::semi(13).font();
    p.setFont(font);
    p.setPen(apptRowTimeColor(appt_.Status));
    // Keeps hours before minutes in right-to-left languages too.
    p.setLayoutDirection(Qt::LeftToRight);
    p.drawText(box, Qt::AlignCenter, format::hm(appt_.StartAt));
}
