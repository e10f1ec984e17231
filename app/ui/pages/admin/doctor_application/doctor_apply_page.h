#pragma once
// Where a doctor asks the service to approve him: the state of his application as the server
// reports it, and the form with his name, specialty, licence and a picture of his card.
#include <QByteArray>
#include <QCoro/QCoroTask>
#include <functional>
#include <optional>

#include "app_export.h"
#include "ui/parts/page_frame.h"

class Field;

class NUV_APP_EXPORT DoctorApplyPage : public PageFrame {
    Q_OBJECT
  public:
    // Asks for a picture file (true: the photo button, false: the file button); none when cancelled.
    using PickFile = std::function<QCoro::Task<std::optional<QString>>(QWidget* context, bool photo)>;

    // The system's file dialog for pictures unless a test gives its own picker.
    explicit DoctorApplyPage(PickFile pick = {}, QWidget* parent = nullptr);

    static const QStringList& specialtyKeys();
    bool busy() const { return busy_; }
    int specialty() const { return specialty_; }
    const std::optional<QByteArray>& picture() const { return picture_; }
    QCoro::Task<> pick(bool photo);
    QCoro::Task<> send();

  protected:
    void changeEvent(QEvent* e) override;

  private:
    void redraw();
    QWidget* statusCard();
    void setBusy(bool on);

    PickFile pickFile_;
    Field* name_;
    Field* licence_;
    Field* syndicate_;
    int specialty_ = 0;
    std::optional<QByteArray> picture_;
    QString pictureText_;
    bool busy_ = false;
    bool closed_ = false;
};
