#pragma once
// The signed-in doctor's kept signature: drawn once here, put on the consents patients sign in front
// of the doctor, replaced or forgotten here.
#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

#include "app_export.h"
#include "ui/parts/page_frame.h"

class Btn;
class KitText;
class SignatureController;
class SignaturePad;

class NUV_APP_EXPORT MySignaturePage : public PageFrame {
    Q_OBJECT
  public:
    // The kept signature is made at most this wide.
    static constexpr double kKeptWidth = 420;

    explicit MySignaturePage(QWidget* parent = nullptr);

    // Why changes cannot be made now, or none: a connection, then a server new enough.
    static std::optional<QString> blockedReason();
    bool saved() const { return saved_; }
    bool busy() const { return busy_; }

  protected:
    void changeEvent(QEvent* e) override;

  private:
    void build();
    QCoro::Task<> load();
    // Keeps the value (the empty text forgets); refusals are told, failures passed on.
    QCoro::Task<> save(QString value);
    QCoro::Task<> saveDrawing();
    void refresh();

    SignatureController* ink_;
    SignaturePad* pad_ = nullptr;
    KitText* blocked_ = nullptr;
    Btn* save_ = nullptr;
    Btn* forget_ = nullptr;
    bool saved_ = false;
    bool busy_ = false;
};
