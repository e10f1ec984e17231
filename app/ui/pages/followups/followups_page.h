#pragma once
// The patients told to come back who have not: visits whose follow-up falls between 30 days ago
// and a week ahead, with no later visit and no open clinic booking. From a row the user reminds the
// patient on WhatsApp, books, or opens the file; the list is read on opening and after each of those.
#include <QCoro/QCoroTask>
#include <QDate>
#include <QList>
#include <optional>

#include "app_export.h"
#include "data/records/med_debtor.h"
#include "ui/parts/page_frame.h"

class NUV_APP_EXPORT FollowUpsPage : public PageFrame {
    Q_OBJECT
  public:
    explicit FollowUpsPage(QWidget* parent = nullptr);

    // 0 overdue, 1 today, 2 this week, by the follow-up's date against today's.
    static int _bucket(const FollowUp& row, const QDate& today);
    // The bucket pill's text: "{n} days late" (by plural form), "Today", or the weekday and date.
    static QString _pillText(const FollowUp& row, const QDate& today);

    const std::optional<QList<FollowUp>>& rows() const { return rows_; }
    int filter() const { return filter_; }
    QCoro::Task<> load();

  protected:
    void changeEvent(QEvent* e) override;

  private:
    void redraw();
    QWidget* tile(int bucket, int count);
    QWidget* card(const FollowUp& row, const QDate& today, bool bookable);
    QCoro::Task<> book(FollowUp row);
    QCoro::Task<> remind(FollowUp row);
    QCoro::Task<> open(QString patientId);

    std::optional<QList<FollowUp>> rows_;
    int filter_ = -1;
};
