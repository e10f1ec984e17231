#pragma once
// The attachment list of one patient, one visit or one department ticket, as a screen shows it.
#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

#include "app_export.h"
#include "data/records/med_attachment.h"

class NUV_APP_EXPORT AttachmentsController : public QObject {
    Q_OBJECT
  public:
    // Nothing is read until `load`. An empty id counts as none.
    AttachmentsController(QString patientId, std::optional<QString> visitId = {},
                          std::optional<QString> apptId = {}, QObject* parent = nullptr);

    const QString& patientId() const { return patientId_; }
    // New attachments belong to this visit; with a ticket given too, the ticket's list is shown.
    const std::optional<QString>& visitId() const { return visitId_; }
    const std::optional<QString>& apptId() const { return apptId_; }

    // None until the first load has ended.
    const std::optional<QList<MedAttachment>>& items() const { return items_; }
    std::optional<int> count() const;

    // Reads the list (not removed, newest first) and notifies. When loads overlap, only the last
    // started one is applied. Database failures propagate. UI thread.
    QCoro::Task<> load();

  signals:
    void changed();

  private:
    QString patientId_;
    std::optional<QString> visitId_;
    std::optional<QString> apptId_;
    std::optional<QList<MedAttachment>> items_;
    int generation_ = 0;
};
