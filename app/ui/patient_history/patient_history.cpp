/*
 * Reads a patient's visits and lab history once and shows the result as a scrolling column, tests
 * above visits. The constructor draws the loading state and starts load(), which fills either
 * visits_ and series_ or error_ and then redraws. body() chooses what to show from those fields
 * alone: the error, a progress bar, a note that there is nothing, or the column. redraw() can
 * therefore rebuild the panel from what is held, as it does on a language change, without reading
 * again.
 */
#include "ui/patient_history/patient_history.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

#include "core/l10n/l10n.h"
#include "core/log/crash.h"
#include "core/log/uncaught.h"
#include "core/text/format.h"
#include "data/records/lab.h"
#include "data/store/med_store.h"
#include "nuv_ui/cards/coat_card.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/text_styles.h"
#include "ui/lab_view/lab_flag_colors.h"
#include "ui/lab_view/lab_sheet_view.h"
#include "ui/parts/page_parts.h"

namespace {

// A limit of 1 turns wrapping off instead of setting a line limit.
KitText* histText(const QString& text, KitText::Style style, const QString& key, int maxLines = 0) {
    auto* t = new KitText(text, std::move(style));
    t->setObjectName(key);
    if (maxLines == 1)
        t->setWrap(false);
    else
        t->setMaxLines(maxLines);
    return t;
}

// A panel-wide message (loading, nothing to show, a failed read), centred.
QWidget* histCentred(QWidget* inner) {
    auto* holder = new QWidget;
    auto* box = new QVBoxLayout(holder);
    box->setContentsMargins(16, 16, 16, 16);
    box->addStretch(1);
    box->addWidget(inner, 0, Qt::AlignHCenter);
    box->addStretch(1);
    return holder;
}

}  // namespace

PatientHistory::PatientHistory(QString patientId, QString currentVisitId, OnOpen onOpen, QWidget* parent)
    : QWidget(parent),
      patientId_(std::move(patientId)),
      currentVisitId_(std::move(currentVisitId)),
      onOpen_(std::move(onOpen)) {
    setObjectName(QStringLiteral("patientHistoryPanel"));
    box_ = new QVBoxLayout(this);
    box_->setContentsMargins(0, 0, 0, 0);
    // box_ must exist by now, as redraw() adds to it. This comes before load(), which may reach
    // its own redraw() before the constructor returns if its reads finish without waiting.
    redraw();
    Uncaught::spawn(load());
}

// The list can be shorter than the read: of 30 visits that include the current one and two with
// status 2, 27 remain.
QList<MedVisit> PatientHistory::_listed(const QList<MedVisit>& read, const QString& currentVisitId) {
    QList<MedVisit> out;
    for (const MedVisit& v : read)
        if (v.Id != currentVisitId && v.Status != 2) out << v;
    return out;
}

QString PatientHistory::_rxText(const MedVisit& visit) {
    if (!visit.Rx || visit.Rx->Lines.isEmpty()) return {};
    QStringList lines;
    // Trimming drops the space left when a line has no strength: "A" with "5 mg" and "B" with none
    // give "℞ A 5 mg، B".
    for (const MedRxLine& line : visit.Rx->Lines) lines << (line.Drug + u' ' + line.Strength).trimmed();
    return QStringLiteral("℞ ") + lines.join(QStringLiteral("، "));
}

QCoro::Task<> PatientHistory::load() {
    // The panel may be destroyed while a read is awaited, so results go into locals and self is
    // checked after each wait before a member is used.
    QPointer<PatientHistory> self(this);
    std::exception_ptr failure;
    QList<MedVisit> visits;
    QList<LabEntry> history;
    try {
        // The limit applies before the current and cancelled visits are left out.
        auto readingVisits = MedStore::visitsForPatient(patientId_, maxVisits);
        visits = co_await readingVisits;
        // The second read takes patientId_ from the panel, so the panel must still be there.
        if (!self) co_return;
        auto readingLabs = MedStore::labHistory(patientId_);
        history = co_await readingLabs;
    } catch (...) {
        // Kept for later instead of handled here, so that the check below also guards the failure
        // path.
        failure = std::current_exception();
    }
    if (!self) co_return;
    // A record that cannot be read is told, never left behind an endless spinner.
    if (failure) {
        Crash::log(failure, QStringLiteral("PatientHistory.Load"));
        error_ = Crash::describe(failure);
    } else {
        // Reached only when both reads worked: if the lab read fails, the visits already read are
        // dropped and the error is shown. visits_ is set even when the list is empty, which is
        // what ends loading().
        visits_ = _listed(visits, currentVisitId_);
        series_ = Lab::series(history);
    }
    redraw();
}

void PatientHistory::changeEvent(QEvent* e) {
    // The texts are looked up while body() builds the widgets, so a new language needs new
    // widgets.
    if (e->type() == QEvent::LanguageChange) redraw();
    QWidget::changeEvent(e);
}

void PatientHistory::redraw() {
    // Deleting null is harmless on the first call, and a deleted widget leaves its layout by
    // itself. The deletion is immediate, so redraw() must not be called from a handler of a widget
    // inside shown_.
    delete shown_;
    shown_ = body();
    box_->addWidget(shown_);
}

QWidget* PatientHistory::body() {
    // Tested before visits_, which stays unset after a failure and would otherwise show the
    // progress bar for good.
    if (error_) {
        auto* message = histText(
            L::t(QStringLiteral("error")) + QStringLiteral(": ") + *error_,
            [] { return T::reg(13, C::danger()); }, QStringLiteral("histError"));
        message->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        return histCentred(message);
    }
    if (!visits_) return histCentred(page_parts::busyBar(QStringLiteral("histLoading")));
    // visits_ has a value from here on. Either list alone is enough for the column, and each
    // section appears only when it has entries.
    if (visits_->isEmpty() && series_.isEmpty()) {
        auto* none = histText(
            L::t(QStringLiteral("hist.none")), [] { return T::reg(13, C::muted()); },
            QStringLiteral("histNone"));
        none->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        return histCentred(none);
    }
    QVBoxLayout* col = nullptr;
    QScrollArea* area = page_parts::scrollColumn(&col, 8);
    area->setObjectName(QStringLiteral("patientHistory"));
    if (!series_.isEmpty()) {
        col->addWidget(histText(
            L::t(QStringLiteral("lab.tests")), [] { return T::semi(14, C::ink()); },
            QStringLiteral("histTestsHead")));
        // With 20 series the first 12 are shown, in the order they are held; the rest are left
        // out.
        const qsizetype shown = std::min<qsizetype>(series_.size(), maxTests);
        for (qsizetype i = 0; i < shown; ++i) col->addWidget(testLine(series_.at(i)));
        col->addSpacing(12);
    }
    if (!visits_->isEmpty()) {
        col->addWidget(histText(
            L::t(QStringLiteral("hist.visits")), [] { return T::semi(14, C::ink()); },
            QStringLiteral("histVisitsHead")));
        for (const MedVisit& v : *visits_) col->addWidget(visitBox(v));
    }
    // Takes the spare height, so a short history stays at the top.
    col->addStretch(1);
    return area;
}

QWidget* PatientHistory::testLine(const LabSeries& series) {
    const LabValue& value = series.latest;
    auto* line = new QWidget;
    line->setObjectName(QStringLiteral("hist-test-") + value.key());
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 2, 0, 2);
    row->setSpacing(8);
    row->addWidget(
        histText(
            value.displayName(), [] { return T::reg(13, C::ink()); }, QStringLiteral("histTestName"), 1),
        1);
    // Copied because the style function outlives this call, while value only refers into series_,
    // which is not the line's to keep.
    const QString flag = value.f;
    auto* shown = histText(
        LabSheetView::_valueText(value),
        [flag] {
            return flag.isEmpty() ? T::reg(13, C::ink()) : T::bold(13, lab_view::labFlagColors(flag).first);
        },
        QStringLiteral("histTestValue"), 1);
    shown->setLtr(true);
    row->addWidget(shown);
    // first() needs a list that is not empty; a series without points shows its value with no
    // date.
    if (!series.points.isEmpty()) {
        auto* date = histText(
            format::ymd(series.points.first().first), [] { return T::reg(11.5, C::muted()); },
            QStringLiteral("histTestDate"), 1);
        date->setLtr(true);
        row->addWidget(date);
    }
    return line;
}

// The heading is there for every visit; complaint, diagnoses and prescription get a line only when
// they have text, so an absent one leaves no gap.
QWidget* PatientHistory::visitBox(const MedVisit& visit) {
    auto* inner = new QWidget;
    auto* col = new QVBoxLayout(inner);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(3);
    col->addWidget(histText(
        format::joinDot({format::ymd(visit.VisitDate), visit.DoctorName}),
        [] { return T::semi(13.5, C::ink()); }, QStringLiteral("histVisitHead")));
    if (const QString complaint = format::firstLine(visit.Complaint); !complaint.isEmpty())
        col->addWidget(histText(
            complaint, [] { return T::reg(13, C::ink()); }, QStringLiteral("histComplaint"), 2));
    if (!visit.Dx.isEmpty())
        col->addWidget(histText(
            L::t(QStringLiteral("med.dx")) + QStringLiteral(": ") + visit.dxText(),
            [] { return T::reg(12.5, C::ink()); }, QStringLiteral("histDx"), 2));
    if (const QString rx = _rxText(visit); !rx.isEmpty())
        col->addWidget(histText(
            rx, [] { return T::reg(12.5, C::ink()); }, QStringLiteral("histRx"), 3));
    // The tap comes later, so the handler holds its own copy of the id instead of a reference to
    // the visit.
    const QString id = visit.Id;
    // Lets the handler test that the panel still exists before it reads onOpen_, which may itself
    // be empty.
    QPointer<PatientHistory> self(this);
    auto* box = new EdgeBox(inner, QMargins(12, 10, 12, 10), std::nullopt, std::nullopt, [self, id] {
        if (self && self->onOpen_) self->onOpen_(id);
    });
    box->setObjectName(QStringLiteral("hist-") + id);
    return box;
}
