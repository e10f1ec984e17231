#pragma once
// An attachment list with its camera and file buttons, as the patient file, the visit and the
// ticket embed it; a tapped card opens the attachment and the list loads again when it closes.
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>
#include <optional>

#include "app_export.h"
#include "data/records/med_attachment.h"

class AttachmentsController;
class QVBoxLayout;

class NUV_APP_EXPORT AttachmentsView : public QWidget {
    Q_OBJECT
  public:
    // Without `canRemove`, `canAdd` decides whether an opened attachment may be removed.
    AttachmentsView(AttachmentsController* controller, bool canAdd, std::optional<bool> canRemove = {},
                    QWidget* parent = nullptr);

    // The small line under a card's title: date, time, size in KB and the notes that apply.
    static QString _detailOf(const MedAttachment& attachment, const AttachmentsController& controller);

  protected:
    void changeEvent(QEvent* e) override;

  private:
    void redraw();
    QWidget* card(const MedAttachment& attachment);
    QCoro::Task<> open(MedAttachment attachment);
    QCoro::Task<> takeConsent();

    QPointer<AttachmentsController> controller_;
    bool canAdd_;
    std::optional<bool> canRemove_;
    QVBoxLayout* list_;
};
