#pragma once
// One appointment of the book's lists: a time box in the status colours with a line down to the next
// row, the patient's name with the status pill or the arrive chip, and a line of details. Rows of a
// closed status (done, no-show, cancelled) are drawn at 60 % opacity.
#include <QString>
#include <QWidget>
#include <functional>

#include "app_export.h"
#include "data/records/med_appt.h"

class NUV_APP_EXPORT ApptRow : public QWidget {
    Q_OBJECT
  public:
    struct Options {
        bool last = false;        // no line down to a next row, no space below
        QString deptId;           // the department it counts under
        bool arriveChip = false;  // the one-tap arrival in place of the pill
        std::function<void()> onTap;
        std::function<void()> onArrive;
    };
    ApptRow(const MedAppt& appt, Options options, QWidget* parent = nullptr);

    // The status pill's text: the status (a referral's own for 2) and, waiting or called in, the queue.
    static QString pillText(const MedAppt& appt);
    // Kind, doctor, department, the doctor a result goes to, arrival, not uploaded: the non-blank ones.
    static QString detailLine(const MedAppt& appt, const QString& deptId);
    // The name line: the stored name, marked when no patient file is linked.
    static QString nameLine(const MedAppt& appt);
    double opacity() const;

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    MedAppt appt_;
    bool last_;
};
