#pragma once
// The statistics screen: the period, the scope and an optional condition, the figures the server
// works out for them (native cards from its data object, else its own page), its print and the CSV
// export.
// The chosen period and scope are kept in the device's preferences.
#include <QCoro/QCoroTask>
#include <QDate>
#include <QPointer>
#include <functional>
#include <optional>

#include "app_export.h"
#include "core/text/js.h"
#include "ui/parts/page_frame.h"

class Field;
class HtmlView;

class NUV_APP_EXPORT StatsPage : public PageFrame {
    Q_OBJECT
  public:
    explicit StatsPage(QWidget* parent = nullptr);

    // Today's local date as the screen counts periods from it; tests set a fixed day (none: the clock).
    static void setToday(std::function<QDate()> today);
    static QDate today();

    int period() const { return period_; }
    int view() const { return view_; }
    bool busy() const { return busy_; }
    const std::optional<QString>& error() const { return error_; }
    const std::optional<QString>& html() const { return html_; }
    const std::optional<QString>& csv() const { return csv_; }
    const std::optional<Js>& data() const { return data_; }
    // The current period's first and last day.
    std::pair<QDate, QDate> range() const;

    void setPeriod(int index);
    void setView(int index);
    // Asks the server for the figures of the current choices. A later call supersedes an earlier
    // one: only the reply of the newest request changes what is shown.
    QCoro::Task<> load();
    // Saves the CSV and says where it went; a failure is told in an alert.
    QCoro::Task<> exportCsv();
    // Opens the print screen on the server's page (made inert; also while the native cards show) and
    // completes when it closes. Nothing without a page.
    QCoro::Task<> print();

  protected:
    void changeEvent(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

  private:
    QCoro::Task<> start();
    void redraw();
    void store(const QString& key, int value);
    void setError(std::function<QString()> words);
    bool personal() const;
    QWidget* header();
    QWidget* content();
    QWidget* serverPage();

    Field* query_;
    // The server's page as shown; kept across redraws so that its picture is not made again for the
    // same page, dropped whenever something else takes the content area.
    QPointer<HtmlView> serverPage_;
    int period_;
    int view_ = 0;
    bool busy_ = false;
    bool prefsReady_ = false;
    std::optional<QString> html_, csv_, error_;
    std::optional<Js> data_;
    // The error's own words when they are the program's, so a change of language rewords them.
    std::function<QString()> errorWords_;
    int loads_ = 0;
    int drawnFor_ = -1;
};
