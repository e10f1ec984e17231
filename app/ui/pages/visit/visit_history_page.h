#pragma once
// The page a narrow visit editor opens for the patient's earlier record: a header band with the
// back button over the history panel.
#include <QString>

#include "app_export.h"
#include "ui/parts/page_frame.h"
#include "ui/patient_history/patient_history.h"

class NUV_APP_EXPORT VisitHistoryPage : public PageFrame {
    Q_OBJECT
  public:
    // The record of the patient without the visit `currentVisitId`; a tap on a visit runs `onOpen`.
    VisitHistoryPage(QString patientId, QString currentVisitId, PatientHistory::OnOpen onOpen,
                     QWidget* parent = nullptr);

  protected:
    void changeEvent(QEvent* e) override;

  private:
    void head();
};
