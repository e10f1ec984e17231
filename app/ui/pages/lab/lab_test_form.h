#pragma once
// The editor of one lab test of the clinic's catalogue: names, group, kind with its unit and limits
// or its normal text and choices, and the linked price-list services. Saving and deleting are one
// server request each, whose reply replaces the cached catalogue; it pops with true when one worked.
#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QSet>
#include <functional>
#include <optional>

#include "app_export.h"
#include "core/text/js.h"
#include "data/records/lab_test.h"
#include "ui/pages/lab/lab_test_fields.h"
#include "ui/parts/page_frame.h"

class Btn;
class Field;

class NUV_APP_EXPORT LabTestForm : public PageFrame {
    Q_OBJECT
  public:
    explicit LabTestForm(std::optional<LabTest> test, QWidget* parent = nullptr);

    bool busy() const { return busy_; }
    int kind() const { return kind_; }
    // What the fields hold now.
    LabTestFields fields() const;
    QCoro::Task<> save();
    QCoro::Task<> remove();

  protected:
    void changeEvent(QEvent* e) override;

  private:
    using Job = std::function<QCoro::Task<Js>()>;
    QCoro::Task<> run(Job job);
    QCoro::Task<> tell(QString text);
    void redraw();
    void redrawLater();
    void fillGroupChips();
    void arm();
    QWidget* mainCard();
    QWidget* servicesCard();
    QWidget* footer();

    std::optional<LabTest> test_;
    Field* nameEn_;
    Field* name_;
    Field* group_;
    Field* normal_;
    Field* choices_;
    Field* unit_;
    QList<Field*> limits_;  // low, high, women's low and high, critical low and high
    QPointer<QWidget> groupChips_;
    QPointer<Btn> save_;
    QPointer<Btn> delete_;
    QSet<long long> srv_;
    int kind_ = 0;
    bool busy_ = false;
};
