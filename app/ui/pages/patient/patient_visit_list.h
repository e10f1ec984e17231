#pragma once
// The rows of the patient file's visits card as one widget: each visit an outlined box with its head
// line over its facts line, both wrapped to the width. A patient brings up to 200 visits at once, so
// the list measures the rows from shared font measures and paints them itself instead of being a
// column of row widgets. UI thread.
#include <QList>
#include <QPainterPath>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "app_export.h"
#include "nuv_ui/theme/text_styles.h"
#include "ui/parts/measured_text.h"
#include "ui/parts/painted_row_list.h"

class NUV_APP_EXPORT PatientVisitList : public PaintedRowList {
    Q_OBJECT
  public:
    struct Row {
        QString id;     // the visit's Id
        QString head;   // date, status word, upload mark
        QString facts;  // may be empty: the row is then one line high
        bool cancelled = false;
    };

    // `onTap` gets the visit's Id of a tapped, pressed (Enter/Space) or accessibly pressed row.
    PatientVisitList(QList<Row> rows, std::function<void(const QString&)> onTap, QWidget* parent = nullptr);

    int count() const override { return static_cast<int>(rows_.size()); }
    QStringList rowIds() const;
    // -1 when no row has the id.
    int indexOf(const QString& id) const;
    const Row& row(int index) const { return rows_[index].texts; }
    TextStyle headStyle(int index) const;
    const TextStyle& factsStyle() const { return factsMade_; }
    // What assistive tools read for the row: the head, then the facts on a line of their own.
    QString rowLabel(int index) const override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    int rowHeight(int index, int w) const override;
    QPainterPath rowShape(const QRectF& box) const override;
    void paintRow(QPainter& p, int index, const QRectF& box) const override;
    void restyle() override;

  private:
    struct Entry {
        Row texts;
        MeasuredText head, facts;
    };
    // Measures what does not depend on the width, after every change of style.
    void measure();
    void paintText(QPainter& p, const QRectF& box, const QString& text, const MeasuredText& m,
                   const TextStyle& style) const;

    std::vector<Entry> rows_;
    TextStyle headMade_, alertMade_, factsMade_;
    double headLine_ = 0, factsLine_ = 0;
};
