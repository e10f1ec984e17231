#pragma once
// Saving the statistics' CSV where the user finds it: a file in the "NUV Clinic" folder of the
// documents folder, opened in Excel with its Arabic intact (a byte-order mark first), then shown.
#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <optional>

#include "app_export.h"

namespace stats_csv {

// The folder the files go to: "NUV Clinic" in the user's documents folder, unless set (tests).
NUV_APP_EXPORT QString folder();
NUV_APP_EXPORT void setFolder(std::optional<QString> folder);
// Writes U+FEFF and the text in UTF-8 as `name` in folder() on a worker thread, creating missing
// folders; a file of that name is kept and the new one numbered beside it (new_file::write).
// Completes with the full path. Fails with std::runtime_error naming the path when the file cannot
// be written whole.
NUV_APP_EXPORT QCoro::Task<QString> save(QString name, QString csv);
// Shows the saved file's folder in the file manager; tests set what is done instead.
NUV_APP_EXPORT void show(const QString& path);
NUV_APP_EXPORT void setShower(std::function<void(const QString&)> shower);

}  // namespace stats_csv
