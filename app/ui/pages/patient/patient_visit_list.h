#pragma once
// The rows of the patient file's visits card as one widget: each visit an outlined box with its head
// line over its facts line, both wrapped to the width. A patient brings up to 200 visits at once, so
// the list measures the rows from shared font measures, paints only the rows a paint exposes, and
// gives assistive tools one button per row instead of being a column of row widgets. UI thread.
#include <QHash>
#include <QList>
#include <QPainterPath>
#include <QRect>
#include <QString>
#include <functional>
#include <utility>
#include <vector>

#include "app_export.h"
#include "nuv_ui/controls/kit_widget.h"
#include "nuv_ui/controls/word_widths.h"
#include "nuv_ui/theme/text_styles.h"

class NUV_APP_EXPORT PatientVisitList : public KitWidget {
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

    int count() const { return static_cast<int>(rows_.size()); }
    QStringList rowIds() const;
    // -1 when no row has the id.
    int indexOf(const QString& id) const;
    const Row& row(int index) const { return rows_[index].texts; }
    TextStyle headStyle(int index) const;
    const TextStyle& factsStyle() const { return factsMade_; }
    // The row's outlined box in the list at its present width; empty for an index out of range.
    QRect rowRect(int index) const;
    // What assistive tools read for the row: the head, then the facts on a line of their own.
    QString rowLabel(int index) const;
    // The row under a point of the list, -1 between rows or outside them.
    int rowAt(const QPoint& at) const;
    // The keyboard's row; -1 before the list first takes focus.
    int current() const { return current_; }
    // Opens the row's visit, as a tap on it does; nothing for an index out of range.
    void tapRow(int index);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;

  protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void restyle() override;

  private:
    // One text of a row: bounds of its natural width from shared word measures, and the width
    // itself, measured only for a width the bounds cannot settle.
    struct Measure {
        WordWidths::Bounds bounds;
        bool paragraph = true;  // holds no line break
        mutable double natural = -1;
    };
    struct Entry {
        Row texts;
        Measure head, facts;
    };
    // Measures what does not depend on the width, after every change of style.
    void measure();
    int rowHeight(const Entry& e, int w) const;
    // Whether the text stands on one line at the inner width `w`, as a kit label decides it.
    bool oneLine(const QString& text, const Measure& m, const TextStyle& style, double w) const;
    // The text's height wrapped to the inner width `w`.
    int textHeight(const QString& text, const Measure& m, const TextStyle& style, double line,
                   double w) const;
    // The top and bottom of every row at the present width, made again when the width changed.
    const std::vector<std::pair<int, int>>& spans() const;
    QPainterPath rowShape(int index) const;
    void setHovered(int index);
    // `reveal` scrolls the row into view, for a move made by the keyboard.
    void setCurrent(int index, bool reveal);
    void updateRow(int index);
    void paintText(QPainter& p, const QRectF& box, const QString& text, const Measure& m,
                   const TextStyle& style) const;

    std::vector<Entry> rows_;
    std::function<void(const QString&)> onTap_;
    TextStyle headMade_, alertMade_, factsMade_;
    double headLine_ = 0, factsLine_ = 0;
    mutable QHash<int, int> heights_;
    mutable std::vector<std::pair<int, int>> spans_;
    mutable int spansWidth_ = -1;
    int pressed_ = -1, hovered_ = -1, current_ = -1;
    // The keyboard's row is lit only while the keyboard leads: after Tab or an arrow, not a click.
    bool keyed_ = false;
};
