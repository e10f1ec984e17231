/*
 * Turns a lab sheet into a column of widgets: a box naming the critical values, one row per value
 * with group headings between, and the note. build() empties the column and fills it again, both
 * at construction and on a language change, because translated text is fixed when a widget is
 * made. Colours go to the text widgets as functions instead, so they can be read again later. The
 * static helpers work out headings and texts from the values alone; the compact form leaves out
 * the critical box and the flag pills and mutes the text.
 */
#include "ui/lab_view/lab_sheet_view.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "core/l10n/l10n.h"
#include "core/text/format.h"
#include "data/records/lab.h"
#include "nuv_ui/cards/fill_box.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/controls/kit_widget.h"
#include "nuv_ui/controls/rebuild.h"
#include "nuv_ui/theme/c.h"
#include "ui/lab_view/lab_flag_colors.h"
#include "ui/lab_view/lab_flag_pill.h"

namespace {

constexpr int kLabRowPad = 5, kLabGap = 6, kLabValueGap = 8;

// A value's row, with its thin bottom line.
class LabRowFrame : public KitWidget {
  public:
    using KitWidget::KitWidget;

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(QRectF(0, height() - 1, width(), 1), C::line());
    }
};

// The note: selectable, always plain text, restyled on a rebuild.
class LabNoteText : public QLabel {
  public:
    LabNoteText(const QString& text, bool compact) : QLabel(text), compact_(compact) {
        setObjectName(QStringLiteral("labNote"));
        // Set outright because QLabel's automatic format would treat a note that looks like HTML
        // as markup.
        setTextFormat(Qt::PlainText);
        setWordWrap(true);
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        restyle();
    }

  protected:
    bool event(QEvent* e) override {
        // The font and colour were copied into the label, so a rebuild has to fetch them again;
        // the event ends here and every other one goes to QLabel.
        if (e->type() == RebuildEvent::kind()) {
            restyle();
            return true;
        }
        return QLabel::event(e);
    }

  private:
    void restyle() {
        const TextStyle s = T::reg(13, compact_ ? C::muted() : C::ink());
        setFont(s.font());
        QPalette pal = palette();
        pal.setColor(QPalette::WindowText, s.color);
        setPalette(pal);
    }
    bool compact_;
};

}  // namespace

LabSheetView::LabSheetView(LabSheet sheet, PreviousOf previousOf, bool compact, QWidget* parent)
    : QWidget(parent), sheet_(std::move(sheet)), previousOf_(std::move(previousOf)), compact_(compact) {
    setObjectName(QStringLiteral("labSheet"));
    box_ = new QVBoxLayout(this);
    box_->setContentsMargins(0, 0, 0, 0);
    box_->setSpacing(0);
    // Comes last, since build() works on box_ and reads the members set above.
    build();
}

// Only the value just before is compared, so a group must lie together to get a single heading:
// groups A, A, B give headings at 0 and 2, but A, B, A gives three. The final scan covers the
// whole sheet and counts an ungrouped value as different, so A, A and an empty group still give a
// heading at 0, while A, A, A gives none.
bool LabSheetView::_headingBefore(const QList<LabValue>& values, qsizetype index) {
    const QString& group = values.at(index).g;
    if (group.isEmpty()) return false;
    if (index > 0 && values.at(index - 1).g == group) return false;
    return std::any_of(values.begin(), values.end(), [&](const LabValue& v) { return v.g != group; });
}

// A value "5.1" with unit "mmol/L" gives "5.1 mmol/L", and a flag adds its mark after another
// space; an empty unit or flag adds no space.
QString LabSheetView::_valueText(const LabValue& value) {
    QString text = value.v;
    if (!value.u.isEmpty()) text += u' ' + value.u;
    if (!value.f.isEmpty()) text += u' ' + Lab::flagMark(value.f);
    return text;
}

// Collects subtitle, range and previous reading in that order and joins only those present, so a
// missing part leaves no stray separator. The previous reading is shown with its own unit, which
// need not be the current one.
QString LabSheetView::_detailLine(const LabValue& value, const std::optional<LabPoint>& previous) {
    QStringList parts;
    if (const QString sub = value.subtitle(); !sub.isEmpty()) parts << sub;
    if (const QString range = Lab::rangeShown(value); !range.isEmpty())
        parts << L::f(QStringLiteral("lab.rangeLine"), {range});
    if (previous) {
        const LabValue& was = previous->second;
        const QString shown = was.u.isEmpty() ? was.v : was.v + u' ' + was.u;
        parts << L::f(QStringLiteral("lab.prev"),
                      {format::ltrRun(shown), format::ltrRun(format::ymd(previous->first))});
    }
    return parts.join(QStringLiteral(" · "));
}

void LabSheetView::changeEvent(QEvent* e) {
    if (e->type() == QEvent::LanguageChange) build();
    QWidget::changeEvent(e);
}

void LabSheetView::build() {
    // Deleting a layout item does not delete its widget, so the widget goes first; for a spacing
    // item it is null and the delete does nothing. Inner layouts belong to the row and frame
    // widgets and go with them.
    while (QLayoutItem* item = box_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QList<LabValue>& values = sheet_.values;
    if (!compact_) {
        QStringList critical;
        for (const LabValue& v : values)
            if (Lab::critical(v.f)) critical << v.displayName();
        if (!critical.isEmpty()) {
            // The critical line's box.
            auto* frame = new FillBox([] { return C::dangerSoft(); }, 10);
            auto* inner = new QVBoxLayout(frame);
            inner->setContentsMargins(10, 8, 10, 8);
            auto* line =
                new KitText(L::f(QStringLiteral("lab.critical"), {critical.join(QStringLiteral("، "))}),
                            [] { return T::semi(13, C::danger()); });
            line->setObjectName(QStringLiteral("labCritical"));
            inner->addWidget(line);
            box_->addWidget(frame);
            box_->addSpacing(kLabGap);
        }
    }
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (_headingBefore(values, i)) {
            auto* heading = new KitText(values[i].g, [] { return T::semi(13, C::accent()); });
            heading->setObjectName(QStringLiteral("labGroup"));
            heading->setContentsMargins(0, kLabRowPad, 0, 0);
            box_->addWidget(heading);
        }
        box_->addWidget(_row(values[i], int(i)));
    }
    // A note of blanks counts as none, but a real note is shown untrimmed.
    if (!sheet_.note.trimmed().isEmpty()) {
        box_->addSpacing(kLabGap);
        box_->addWidget(new LabNoteText(sheet_.note, compact_));
    }
}

QWidget* LabSheetView::_row(const LabValue& value, int index) {
    auto* row = new LabRowFrame;
    row->setObjectName(QStringLiteral("labRow-%1").arg(index));
    auto* line = new QHBoxLayout(row);
    // The extra pixel at the bottom is the one LabRowFrame paints its line in.
    line->setContentsMargins(0, kLabRowPad, 0, kLabRowPad + 1);
    line->setSpacing(kLabValueGap);

    // A local copy lets the style functions below outlive this call without capturing the view.
    const bool compact = compact_;
    auto* start = new QVBoxLayout;
    start->setSpacing(2);
    auto* name = new KitText(value.displayName(),
                             [compact] { return T::semi(13.5, compact ? C::muted() : C::ink()); });
    name->setObjectName(QStringLiteral("labName"));
    start->addWidget(name);
    // Calling an empty std::function throws, so a view made without a lookup skips it.
    const std::optional<LabPoint> previous = previousOf_ ? previousOf_(value) : std::nullopt;
    if (const QString detail = _detailLine(value, previous); !detail.isEmpty()) {
        auto* small = new KitText(detail, [] { return T::reg(11.5, C::muted()); });
        small->setObjectName(QStringLiteral("labDetail"));
        start->addWidget(small);
    }
    line->addLayout(start, 1);

    auto* end = new QVBoxLayout;
    end->setSpacing(2);
    const QString flag = value.f;
    // Holds copies of flag and compact, as `value` is only a reference. A flagged value is bold in
    // both forms, but takes the flag's colour only in the full one.
    auto* shown = new KitText(_valueText(value), [flag, compact] {
        if (flag.isEmpty()) return T::reg(13.5, compact ? C::muted() : C::ink());
        return T::bold(13.5, compact ? C::muted() : lab_view::labFlagColors(flag).first);
    });
    shown->setObjectName(QStringLiteral("labValue"));
    shown->setLtr(true);
    shown->setWrap(false);
    shown->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    end->addWidget(shown, 0, Qt::AlignTrailing);
    // The compact form still shows the flag through the mark in the value text.
    if (!flag.isEmpty() && !compact) end->addWidget(new LabFlagPill(flag), 0, Qt::AlignTrailing);
    // Keeps the value at the top when the name side is taller.
    end->addStretch(1);
    line->addLayout(end);
    return row;
}
