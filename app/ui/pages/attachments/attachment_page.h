#pragma once
// One attachment: its image shown (zoomable), or a PDF handed to the system viewer; fetched from
// the server when this device does not hold its bytes; removable with a reason.
#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QWidget>
#include <optional>

#include "app_export.h"
#include "data/records/med_attachment.h"

class KitText;
class QVBoxLayout;

class NUV_APP_EXPORT AttachmentPage : public QWidget {
    Q_OBJECT
  public:
    AttachmentPage(MedAttachment attachment, bool canRemove, QWidget* parent = nullptr);

    const QString& status() const { return status_; }
    // The bytes of the image shown; none for a PDF, before the load, or when nothing is shown.
    const std::optional<QByteArray>& bytes() const { return bytes_; }
    // Whether this user may remove the attachment (checked again by `remove`).
    bool removable() const;
    // Completes when the page has its status line (and image) for good.
    QCoro::Task<> load();
    // Asks the reason and removes the attachment on the server, then on this device; closes the page.
    QCoro::Task<> remove();

    // Whether fetched bytes are the record's: its size and SHA-256.
    static bool _matches(const MedAttachment& attachment, const QByteArray& bytes);

  private:
    void setStatus(const QString& text);
    QCoro::Task<std::optional<QByteArray>> fetch();
    QCoro::Task<> show(QByteArray bytes);
    QCoro::Task<> tell(QString title, QString message);

    MedAttachment attachment_;
    bool canRemove_;
    QString status_;
    std::optional<QByteArray> bytes_;
    KitText* statusLine_;
    QVBoxLayout* body_;
};
