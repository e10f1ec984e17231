#pragma once
// The open or closed state of the folding sections of one long page, remembered per device.
#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>
#include <optional>

#include "app_export.h"

class Prefs;

class NUV_APP_EXPORT FoldGroup : public QObject {
    Q_OBJECT
  public:
    explicit FoldGroup(QString group, QObject* parent = nullptr);

    const QString& group() const { return group_; }
    // Explicit state first, then the remembered state, then the section's default.
    bool isOpen(const QString& id, bool byDefault);
    void setOpen(const QString& id, bool open, bool remember = true);
    void reveal(const QString& id) { setOpen(id, true, false); }
    // The override of the last setAll; else true when no section has been built or at least half are open.
    bool allOpen();
    void setAll(bool open);
    QCoro::Task<> load();
    QString key(const QString& id) const;

  signals:
    void changed();

  private:
    QString group_;
    QHash<QString, bool> explicit_;
    QHash<QString, bool> defaults_;
    Prefs* prefs_ = nullptr;
    std::optional<bool> allOverride_;
};
