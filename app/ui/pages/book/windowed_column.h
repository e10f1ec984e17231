#pragma once
// A week-grid column that builds only the rows near the visible part: after `waitFrames` frames of
// an empty box it shows the rows within 88 px of the viewport for one frame, then switches to
// paging: the rows of the page before, the current page and the next (352 px each) plus the
// viewport, rebuilt only when the scroll offset crosses a page boundary.
#include <QList>
#include <QMap>
#include <QPointer>
#include <QScrollBar>
#include <QWidget>
#include <functional>

#include "app_export.h"

// One row box of a column; `make` is empty for an empty box, which is never built.
struct NUV_APP_EXPORT BookRow {
    int height = 44;
    std::function<QWidget*(QWidget* parent)> make;
};

class NUV_APP_EXPORT WindowedColumn : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kPage = 352;
    static constexpr int kFollowMargin = 88;

    // `controller` is the grid's vertical scroll bar (may be null: offset 0).
    WindowedColumn(QList<BookRow> rows, int height, int viewport, QScrollBar* controller, int waitFrames,
                   QWidget* parent = nullptr);

    // The column replaced by a new one of the same place: the listener moves to a new controller,
    // the page is read again and the rows rebuilt.
    void setColumn(QList<BookRow> rows, int height, int viewport, QScrollBar* controller);

    int page() const { return page_; }
    int waiting() const { return wait_; }
    bool following() const { return follow_; }
    // The indexes of the rows built now, top to bottom.
    QList<int> placed() const { return built_.keys(); }
    // How many times the window was worked out again (tests).
    int _builds() const { return builds_; }

  protected:
    void resizeEvent(QResizeEvent* e) override;

  private:
    int currentPage() const;
    int offset() const;
    void next();
    void onScroll();
    void rebuild();
    void listen(QScrollBar* controller);

    QList<BookRow> rows_;
    int height_;
    int viewport_;
    QPointer<QScrollBar> controller_;
    QMetaObject::Connection listening_;
    int page_ = 0;
    int wait_;
    bool follow_ = true;
    QMap<int, QWidget*> built_;
    int builds_ = 0;
};
