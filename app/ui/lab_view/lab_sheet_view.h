#pragma once
// One lab result sheet, read-only: the critical values, the values with their group headings,
// ranges, previous readings and flags, and the note; a compact form for older results.
#include <QWidget>
#include <functional>
#include <optional>

#include "app_export.h"
#include "data/records/lab_sheet.h"

class QVBoxLayout;

class NUV_APP_EXPORT LabSheetView : public QWidget {
    Q_OBJECT
  public:
    // The previous reading of the same test, when there is one.
    using PreviousOf = std::function<std::optional<LabPoint>(const LabValue&)>;

    explicit LabSheetView(LabSheet sheet, PreviousOf previousOf = {}, bool compact = false,
                          QWidget* parent = nullptr);

    // Whether a group heading stands before the value at `index`: its group is not empty, differs
    // from the one before, and the sheet holds more than one group.
    static bool _headingBefore(const QList<LabValue>& values, qsizetype index);
    // Value, unit and flag mark, as the row shows them.
    static QString _valueText(const LabValue& value);
    // The small line under a value's name; empty when it has none of its parts.
    static QString _detailLine(const LabValue& value, const std::optional<LabPoint>& previous);

  protected:
    void changeEvent(QEvent* e) override;

  private:
    void build();
    QWidget* _row(const LabValue& value, int index);

    LabSheet sheet_;
    PreviousOf previousOf_;
    bool compact_;
    QVBoxLayout* box_;
};
