#pragma once
// One appointment block of a book column: its status colours, time or status icon, the patient,
// a "+N" badge for the further appointments inside its rows, and a second line by status.
#include <QDateTime>

#include "app_export.h"
#include "data/records/med_appt.h"
#include "nuv_ui/controls/kit_tap.h"

class NUV_APP_EXPORT BookBlock : public KitTap {
    Q_OBJECT
  public:
    // Named "bk-" + the appointment's id; `now` gives the wait of a waiting patient.
    BookBlock(MedAppt appt, int others, QDateTime now, QWidget* parent = nullptr);

    QString firstLine() const;
    QString secondLine() const;
    QString badge() const;  // "+N", or empty

  protected:
    void paintEvent(QPaintEvent* e) override;

  private:
    MedAppt appt_;
    int others_;
    QDateTime now_;
};
