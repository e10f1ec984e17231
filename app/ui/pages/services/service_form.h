#pragma once
// The form that adds a service to the price list or changes one: names, price, tax class, the
// department whose referrals offer it (on servers that link the two) and whether it is active. The
// save is one server request; the form pops with true once the server took it.
#include <QCoro/QCoroTask>
#include <QPointer>
#include <optional>

#include "app_export.h"
#include "ui/pages/services/price_list.h"
#include "ui/parts/page_frame.h"

class Btn;
class Field;

class NUV_APP_EXPORT ServiceForm : public PageFrame {
    Q_OBJECT
  public:
    explicit ServiceForm(std::optional<PriceListEntry> service, QWidget* parent = nullptr);

    bool busy() const { return busy_; }
    // 0: every department; i: the i-th department of the essentials.
    int dept() const { return dept_; }
    int tax() const { return tax_; }
    bool active() const { return active_; }
    // Checks what is typed, then sends it; a refusal or a failure is told and everything stays as typed.
    QCoro::Task<> save();
    // The service's icon and picture, kept on the server at once: offline only an alert.
    QCoro::Task<> editPicture();

  protected:
    void changeEvent(QEvent* e) override;

  private:
    QCoro::Task<> tell(QString text);
    void redraw();
    void redrawLater();
    void arm();
    QWidget* pictureCard();
    QWidget* mainCard();
    QWidget* footer();

    std::optional<PriceListEntry> service_;
    Field* name_;
    Field* nameEn_;
    Field* price_;
    QPointer<Btn> save_;
    int tax_ = 0;
    int dept_ = 0;
    bool deptTouched_ = false;
    bool active_ = true;
    bool busy_ = false;
};
