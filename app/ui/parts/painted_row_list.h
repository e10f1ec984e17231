#pragma once
// A column of rows that one widget lays out and paints itself, for lists long enough that a widget
// per row would cost more to make, show and lay out than the rows cost to draw. It places the rows
// from the heights its subclass gives, paints only the rows a paint exposes, takes taps, hover and
// the keyboard row by row, and gives assistive tools one button per row. UI thread.
#include <QHash>
#include <QPainterPath>
#include <QRect>
#include <QString>
#include <functional>
#include <utility>
#include <vector>

#include "app_export.h"
#include "nuv_ui/controls/kit_widget.h"

class NUV_APP_EXPORT PaintedRowList : public KitWidget {
    Q_OBJECT
  public:
    // `gap`: the space between two rows. `onTap` gets the index of a tapped, pressed (Enter/Space) or
    // accessibly pressed row; without it the rows take no taps.
    PaintedRowList(int gap, std::function<void(int)> onTap, QWidget* parent = nullptr);

    virtual int count() const = 0;
    // What assistive tools read for the row.
    virtual QString rowLabel(int index) const = 0;
    // The row's box in the list at its present width; empty for an index out of range.
    QRect rowRect(int index) const;
    // The row under a point of the list, -1 between rows or outside them.
    int rowAt(const QPoint& at) const;
    // The keyboard's row; -1 before the list first takes focus.
    int current() const { return current_; }
    bool tappable() const { return bool(onTap_); }
    // Runs the row's action, as a tap on it does; nothing for an index out of range.
    void tapRow(int index);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;

  protected:
    virtual int rowHeight(int index, int w) const = 0;
    // Where a row takes taps and shows its highlight; the whole box by default.
    virtual QPainterPath rowShape(const QRectF& box) const;
    // Paints one row's own face over its highlight.
    virtual void paintRow(QPainter& p, int index, const QRectF& box) const = 0;
    // The rows' heights changed (new measures after a change of style).
    void rowsChanged();

    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

  private:
    // The top and bottom of every row at the present width, made again when the width changed.
    const std::vector<std::pair<int, int>>& spans() const;
    void setHovered(int index);
    // `reveal` scrolls the row into view, for a move made by the keyboard.
    void setCurrent(int index, bool reveal);
    void updateRow(int index);

    int gap_;
    std::function<void(int)> onTap_;
    mutable QHash<int, int> heights_;
    mutable std::vector<std::pair<int, int>> spans_;
    mutable int spansWidth_ = -1;
    int pressed_ = -1, hovered_ = -1, current_ = -1;
    // The keyboard's row is lit only while the keyboard leads: after Tab or an arrow, not a click.
    bool keyed_ = false;
};
