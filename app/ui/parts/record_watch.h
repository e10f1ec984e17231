#pragma once
// RecordWatch: follows the stored copy of the one record a screen shows, through the sync service's
// change notice (another screen's save, a cycle's end) and its pulls, and tells the screen when a
// copy a user would see as different was stored.
#include <QCoro/QCoroTask>
#include <QObject>
#include <functional>
#include <optional>

#include "app_export.h"
#include "data/records/record_copy.h"

class NUV_APP_EXPORT RecordWatch : public QObject {
    Q_OBJECT
  public:
    // Reads the stored copy; none when the record is not stored (or no longer).
    using Reader = std::function<QCoro::Task<std::optional<RecordCopy>>()>;

    // Nothing is told before the first `take`. UI thread.
    explicit RecordWatch(Reader read, QObject* parent = nullptr);

    // The copy the screen shows from now on (loaded, or taken after a notice).
    void take(const RecordCopy& shown);
    // The screen's own save has begun: what is stored meanwhile is the screen's, not news.
    void hold();
    // The screen's own save was written: the stored copy becomes the one shown.
    QCoro::Task<> retake();
    // The screen's own save failed: the copy shown stays, and what is stored is looked at again.
    void release();

  signals:
    // A stored copy differs from the one shown in what a user sees; once for each such copy.
    void newer();

  private:
    void checkSoon();
    QCoro::Task<> check();
    // The stored copy, none after a failed read (logged: a notice is no place to show it).
    QCoro::Task<std::optional<RecordCopy>> stored();

    Reader read_;
    std::optional<RecordCopy> shown_;
    std::optional<RecordCopy> told_;
    bool held_ = false;
    bool checking_ = false;
    bool again_ = false;
    // Raised by every take, hold and retake: a read begun before one of them tells nothing.
    int serial_ = 0;
};
