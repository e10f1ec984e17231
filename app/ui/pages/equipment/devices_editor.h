#pragma once
// The clinic's medical devices, kept on the server: the list from the session's essentials, the form
// that adds or edits one and retiring one. Every change is one server request, after which the
// essentials are reloaded and the list is drawn from them; nothing is stored on the device.
#include <QCoro/QCoroTask>
#include <functional>
#include <optional>

#include "app_export.h"
#include "core/text/js.h"
#include "data/records/med_clinic_parts.h"
#include "nuv_ui/controls/kit_widget.h"

class Field;
class QVBoxLayout;

class NUV_APP_EXPORT DevicesEditor : public KitWidget {
    Q_OBJECT
  public:
    using Job = std::function<QCoro::Task<Js>()>;

    explicit DevicesEditor(QWidget* parent = nullptr);

    bool busy() const { return busy_; }
    const std::optional<MedDeviceItem>& editing() const { return editing_; }
    // The position in kindCodes() and among the departments (0 none, n the n-th).
    int kind() const { return kind_; }
    int dept() const { return dept_; }
    // The ten known codes, then the edited device's own code when the program does not know it.
    QStringList kindCodes() const;

    void edit(const MedDeviceItem& device);
    void clear();
    QCoro::Task<> save();
    QCoro::Task<> retire(MedDeviceItem device);
    // The item's picture dialog; the list shows a saved picture at once.
    QCoro::Task<> editPic(MedDeviceItem item);
    // Runs one request unless another runs; on acceptance `onOk`, then the essentials are reloaded.
    QCoro::Task<> run(Job job, std::function<void()> onOk = {});

  protected:
    void changeEvent(QEvent* e) override;

  private:
    void redraw();
    void redrawLater();
    QWidget* listPart();
    QWidget* card(const MedDeviceItem& d);
    QWidget* formPart();
    QWidget* buttons();

    Field* name_;
    Field* model_;
    Field* room_;
    QVBoxLayout* box_;
    QWidget* content_ = nullptr;
    bool busy_ = false;
    std::optional<MedDeviceItem> editing_;
    int kind_ = 0;
    int dept_ = 0;
};
