#pragma once
// The rows of the lab test list, drawn by one view so that a catalogue of thousands filters at
// typing speed: title over its facts on the leading side, the normal value and the women's range on
// the trailing side.
#include <QListView>
#include <functional>

#include "app_export.h"
#include "data/records/lab_test.h"

class NUV_APP_EXPORT LabTestList : public QListView {
    Q_OBJECT
  public:
    explicit LabTestList(std::function<void(const LabTest&)> onTap, QWidget* parent = nullptr);

    // Shows these tests in this order; the group goes into each row's facts when `showGroup`.
    void setTests(QList<LabTest> tests, bool showGroup);
    const QList<LabTest>& tests() const;
    // The row of the test with that id; -1 when it is not shown.
    int rowOf(const QString& id) const;

  private:
    class Model;
    Model* model_;
};
