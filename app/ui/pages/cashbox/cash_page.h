#pragma once
// The daily cash box: what the server counts as collected on the shown day (today when it opens, then
// day by day into the past), its receipts and collectors, the last seven days' totals and what the
// clinic's patients still owe by this device's records. Prints the day's box.
#include <QCoro/QCoroTask>
#include <QDate>
#include <QList>
#include <QPointer>
#include <optional>
#include <utility>

#include "app_export.h"
#include "ui/pages/cashbox/cash_box.h"
#include "ui/parts/page_frame.h"

class NUV_APP_EXPORT CashPage : public PageFrame {
    Q_OBJECT
  public:
    explicit CashPage(QWidget* parent = nullptr);

    const QDate& day() const { return day_; }
    const std::optional<CashBox>& box() const { return box_; }
    const std::optional<QString>& error() const { return error_; }
    bool busy() const { return busy_; }
    const QList<CashWeekDay>& week() const { return week_; }
    const std::optional<std::pair<double, int>>& dues() const { return dues_; }
    bool weekLoaded() const { return weekDone_; }

    // Loads the shown day; a reply that comes back after another day was chosen is dropped.
    QCoro::Task<> load();
    // Shows that day (its date part); a day after today is ignored.
    void setDay(const QDate& day);
    void move(int days);

  protected:
    void changeEvent(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

  private:
    QCoro::Task<> loadWeek();
    QCoro::Task<> loadDues();
    void redraw();
    QWidget* header();
    QWidget* dayRow();
    QWidget* bodyOf(const CashBox& box);
    QWidget* totalCard(const CashBox& box);
    QWidget* mini(const QString& caption, const QString& value, bool warm, const QString& key,
                  std::function<void()> onTap);
    QWidget* weekCard();
    QWidget* usersCard(const CashBox& box);
    QWidget* receiptsCard(const CashBox& box);
    QWidget* receiptRow(const CashItem& item, int position, bool named);

    QDate day_;
    std::optional<CashBox> box_;
    std::optional<QString> error_;
    bool busy_ = true;
    bool wide_ = false;
    bool weekDone_ = false;
    QList<CashWeekDay> week_;
    std::optional<std::pair<double, int>> dues_;
};
