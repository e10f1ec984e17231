#pragma once
// The clinic's lab test catalogue for its administrator: search, group chips, the rows, and the form
// that adds or edits a test on the server. Redrawn at every change of the cached catalogue.
#include <QCoro/QCoroTask>
#include <QPointer>
#include <optional>

#include "app_export.h"
#include "data/records/lab_test.h"
#include "ui/parts/page_frame.h"

class Btn;
class Field;
class KitText;
class LabTestList;
class QVBoxLayout;

class NUV_APP_EXPORT LabTestsPage : public PageFrame {
    Q_OBJECT
  public:
    explicit LabTestsPage(QWidget* parent = nullptr);

    bool loading() const { return loading_; }
    const std::optional<QString>& group() const { return group_; }
    // The rows while the catalogue is not empty; else null.
    LabTestList* list() const;
    // Opens the form for the test, or for a new one; offline it tells why it cannot.
    QCoro::Task<> openForm(std::optional<LabTest> test);

  protected:
    void changeEvent(QEvent* e) override;

  private:
    QCoro::Task<> start();
    void redraw();
    void refilter();
    QWidget* chips();
    QWidget* footer();

    Field* search_;
    QPointer<LabTestList> list_;
    QPointer<KitText> count_;
    QPointer<Btn> add_;
    QVBoxLayout* column_ = nullptr;
    std::optional<QString> group_;
    bool loading_ = true;
};
