/*
 * Places patient cells on a fixed grid and builds a row widget the first time its line comes into
 * view. A new list drops the old widgets, takes its full height at once and replays the last shown
 * rectangle; later calls to showArea fill in what is still missing. rows_ runs parallel to
 * patients_, with null for a cell not made yet, so the two must change together.
 */
#include "ui/pages/main/patient_list.h"

#include <QResizeEvent>
#include <algorithm>

#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/theme/text_styles.h"

PatientList::PatientList(RowBuilder builder, QWidget* parent)
    : QWidget(parent), builder_(std::move(builder)) {
    setObjectName(QStringLiteral("patientList"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFixedHeight(0);
}

void PatientList::setPatients(QList<MedPatient> patients, int columns, QString emptyText) {
    qDeleteAll(rows_);
    rows_.clear();
    delete empty_;
    empty_ = nullptr;
    patients_ = std::move(patients);
    columns_ = std::max(1, columns);
    rows_.resize(patients_.size(), nullptr);
    if (patients_.isEmpty()) {
        if (!emptyText.isEmpty()) {
            auto* text = new KitText(
                emptyText, [] { return T::muted(); }, this);
            text->setObjectName(QStringLiteral("patientListEmpty"));
            text->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
            text->setGeometry(0, 0, width(), 60);
            text->show();
            empty_ = text;
        }
        setFixedHeight(empty_ ? 60 : 0);
        return;
    }
    // Rounds up: 5 patients in 2 columns take 3 lines, which makes a height of 3 * 72 + 2 * 10 =
    // 236.
    const int lines = int((patients_.size() + columns_ - 1) / columns_);
    setFixedHeight(lines * cellHeight + (lines - 1) * gap);
    if (!lastArea_.isNull()) showArea(lastArea_);
}

void PatientList::showArea(const QRect& area) {
    lastArea_ = area;
    if (patients_.isEmpty() || area.isEmpty()) return;
    const int step = cellHeight + gap;
    const int firstLine = std::max(0, area.top() / step);
    const int lastLine = std::max(0, area.bottom() / step);
    for (int line = firstLine; line <= lastLine; ++line) {
        for (int c = 0; c < columns_; ++c) {
            const int i = line * columns_ + c;
            if (i >= patients_.size()) return;
            if (rows_[i]) continue;
            QWidget* row = builder_(patients_[i]);
            row->setParent(this);
            place(i, row);
            row->show();
            rows_[i] = row;
        }
    }
}

// Null means either an unknown patient or a row not made yet.
QWidget* PatientList::rowOf(const QString& patientId) const {
    for (int i = 0; i < patients_.size(); ++i)
        if (patients_[i].Id == patientId) return rows_[i];
    return nullptr;
}

int PatientList::madeRows() const {
    return int(std::count_if(rows_.begin(), rows_.end(), [](QWidget* w) { return w != nullptr; }));
}

void PatientList::place(int index, QWidget* row) const {
    const int line = index / columns_;
    int col = index % columns_;
    // Right to left, the first patient of a line goes to the rightmost column.
    if (layoutDirection() == Qt::RightToLeft) col = columns_ - 1 - col;
    const int cellWidth = (width() - (columns_ - 1) * gap) / columns_;
    row->setGeometry(col * (cellWidth + gap), line * (cellHeight + gap), cellWidth, cellHeight);
}

void PatientList::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    for (int i = 0; i < rows_.size(); ++i)
        if (rows_[i]) place(i, rows_[i]);
    if (empty_) empty_->setGeometry(0, 0, width(), 60);
}
