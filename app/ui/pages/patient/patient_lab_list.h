#pragma once
// The tests of the patient file's lab card as one widget: each test its name over its facts at the
// start, its newest value and the trend arrow at the end, a thin line under it. A file brings one row
// per test the patient ever had, so the list measures the rows from shared font measures and paints
// them itself instead of being a column of row widgets. UI thread.
#include <QList>
#include <QString>
#include <functional>
#include <utility>
#include <vector>

#include "app_export.h"
#include "nuv_ui/theme/text_styles.h"
#include "ui/parts/measured_text.h"
#include "ui/parts/painted_row_list.h"

class NUV_APP_EXPORT PatientLabList : public PaintedRowList {
    Q_OBJECT
  public:
    using Style = std::function<TextStyle()>;
    struct Row {
        QString name;
        QString facts;  // under the name; may be empty
        QString value;  // laid out left to right
        QString trend;  // "▲", "▼" or empty
        Style valueStyle;
    };

    // `onTap` gets the index of a tapped, pressed (Enter/Space) or accessibly pressed row; without it
    // the rows take no taps.
    explicit PatientLabList(QList<Row> rows, std::function<void(int)> onTap = {}, QWidget* parent = nullptr);

    int count() const override { return static_cast<int>(rows_.size()); }
    const Row& row(int index) const { return rows_[index].texts; }
    const TextStyle& valueStyle(int index) const { return rows_[index].valueMade; }
    // The row's key, "lab-series-" and the test's name.
    QString rowKey(int index) const;
    // -1 when no row has the key.
    int indexOfKey(const QString& key) const;
    // Every text of the row, one a line.
    QString rowLabel(int index) const override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    int rowHeight(int index, int w) const override;
    void paintRow(QPainter& p, int index, const QRectF& box) const override;
    void restyle() override;

  private:
    struct Entry {
        Row texts;
        TextStyle valueMade;
        MeasuredText name, facts;
        double value = 0, trend = 0;  // natural widths
        double valueLine = 0;
    };
    // Measures what does not depend on the width, after every change of style.
    void measure();
    // The width the value and the arrow take at the end of the row.
    int endWidth(const Entry& e) const;
    // The height of the name and of the facts wrapped to the width left beside the value.
    std::pair<int, int> lineHeights(const Entry& e, double w) const;
    std::vector<Entry> rows_;
    TextStyle nameMade_, factsMade_, trendMade_;
    double nameLine_ = 0, factsLine_ = 0, trendLine_ = 0;
};
