#pragma once
// The side panel of the wide visit editor: the patient's earlier record under its heading, 380 wide,
// on the card shade with a line on its start side.
#include <QWidget>

#include "app_export.h"
#include "nuv_ui/controls/kit_widget.h"

class KitText;
class PatientHistory;

class NUV_APP_EXPORT VisitHistoryPanel : public KitWidget {
    Q_OBJECT
  public:
    static constexpr int kWidth = 380;

    explicit VisitHistoryPanel(PatientHistory* history, QWidget* parent = nullptr);

    PatientHistory* history() const { return history_; }

  protected:
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent* e) override;
    void restyle() override;

  private:
    void keepLineClear();
    PatientHistory* history_;
    KitText* heading_;
};
