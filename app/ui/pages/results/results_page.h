#pragma once
// The department results the signed-in user has not opened yet, critical ones on top, the others
// under Today / Yesterday / Older. Opening one opens its ticket; the bottom button marks all read.
// The list is read on opening and after each of those.
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <optional>

#include "app_export.h"
#include "data/store/results_inbox.h"
#include "ui/parts/page_frame.h"

// What one lab pill says and how it looks.
struct NUV_APP_EXPORT InboxPill {
    enum class Kind { ok, critical, high, plain };
    Kind kind;
    QString text;
};

class NUV_APP_EXPORT ResultsPage : public PageFrame {
    Q_OBJECT
  public:
    explicit ResultsPage(QWidget* parent = nullptr);

    // HH:MM for a time of today, else the day and month (with the year when not this one) and HH:MM.
    static QString hmOrDay(const QDateTime& time, const QDate& today);
    // Critical values first, then the other flagged ones, at most 4, then "+N"; or "All values in
    // range"; nothing without a sheet. Each value pill reads left to right inside an isolate.
    static QList<InboxPill> _pills(const InboxItem& item);
    // "Today", "Yesterday" or "Older" for a result of that day.
    static QString dayLabel(const QDate& day, const QDate& today);

    const std::optional<QList<InboxItem>>& items() const { return items_; }
    QCoro::Task<> load();
    QCoro::Task<> allSeen();

  protected:
    void changeEvent(QEvent* e) override;

  private:
    void redraw();
    QWidget* card(const InboxItem& item, const QDate& today);
    QCoro::Task<> open(QString apptId);

    std::optional<QList<InboxItem>> items_;
    QWidget* footer_ = nullptr;  // the bottom bar, made with the first list and kept
};
