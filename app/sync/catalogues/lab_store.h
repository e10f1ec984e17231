#pragma once
// The clinic's lab test catalogue on this device: kept in one key-value entry of the owner's database
// with the server's catalogue stamp, fetched again when the stamp of the session's essentials
// differs. Concurrent callers share one load and one fetch. UI thread.
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <optional>

#include "app_export.h"
#include "core/text/js.h"
#include "data/records/lab_test.h"
#include "sync/catalogues/change_counter.h"

class NUV_APP_EXPORT LabStore {
  public:
    static const QList<LabTest>& tests();
    static QString stamp();
    // Raised at every change of the catalogue.
    static ChangeCounter& changed();

    // After the essentials were loaded: refreshes in the background when the session is online and
    // the user works with the catalogue. Failures are dropped.
    static void fromSettings();
    // Makes `tests` the cached catalogue of the current owner (once per owner).
    static QCoro::Task<> load();
    // Loads, fetches when the server can be reached and the cache is empty or stale, and gives the
    // catalogue as it then is (also after a failed fetch).
    static QCoro::Task<QList<LabTest>> ensure();
    // True when a new catalogue was applied. A refusal, a failure, or an account switch before the
    // reply came gives false and changes nothing.
    static QCoro::Task<bool> fetch();
    // Replaces the catalogue by the reply's "stamp" and "tests" and writes the cached entry. Raises
    // JsTypeError when "tests" holds something other than objects; a failed write reaches the caller.
    static QCoro::Task<> apply(Js reply);

    // The distinct non-empty groups in order of first appearance (of the catalogue when none given).
    static QStringList groups(const std::optional<QList<LabTest>>& tests = std::nullopt);
    // The catalogue's tests linked to any of the ids above 0, in catalogue order.
    static QList<LabTest> forServices(const QList<long long>& serviceIds);

    // The cached entry's key: the clinic slug and ":lab-tests".
    static QString _key();
    static bool _wanted();
    // Forgets the catalogue and any operation in progress (tests).
    static void _reset();

  private:
    static QCoro::Task<> _load();
    static QCoro::Task<bool> _fetch();
    static QCoro::Task<> _refresh();
};
