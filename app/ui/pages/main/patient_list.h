#pragma once
// The patient list of the main page: fixed-height cells in one or two columns, whose widgets are made
// only for the cells in view, so a new list of hundreds of patients shows in the same frame.
#include <QList>
#include <QWidget>
#include <functional>

#include "app_export.h"
#include "data/records/med_patient.h"

class NUV_APP_EXPORT PatientList : public QWidget {
    Q_OBJECT
  public:
    using RowBuilder = std::function<QWidget*(const MedPatient&)>;
    static constexpr int cellHeight = 72;
    static constexpr int gap = 10;

    PatientList(RowBuilder builder, QWidget* parent = nullptr);
    // Replaces the list; an empty text is shown instead of rows when it is empty.
    void setPatients(QList<MedPatient> patients, int columns, QString emptyText);
    // Makes the widgets of the cells that intersect the rectangle (in this widget's coordinates).
    void showArea(const QRect& area);
    int columns() const { return columns_; }
    // The row widgets made so far, by patient id.
    QWidget* rowOf(const QString& patientId) const;
    int madeRows() const;

  protected:
    void resizeEvent(QResizeEvent* e) override;

  private:
    void place(int index, QWidget* row) const;
    RowBuilder builder_;
    QList<MedPatient> patients_;
    QList<QWidget*> rows_;
    QWidget* empty_ = nullptr;
    int columns_ = 1;
    QRect lastArea_;
};
