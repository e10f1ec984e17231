#pragma once
// The 64-px time column of a book grid: the first row's time and every full hour, read left to
// right, 10 px from the reading-start edge.
#include <QWidget>

#include "app_export.h"
#include "data/records/work_hours.h"

class NUV_APP_EXPORT TimeColumn : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kWidth = 64;
    TimeColumn(WorkHours view, int rows, QWidget* parent = nullptr);
    // The labels by row; rows without one are left out.
    QMap<int, QString> labels() const;

  protected:
    void paintEvent(QPaintEvent* e) override;

  private:
    WorkHours view_;
    int rows_;
};
