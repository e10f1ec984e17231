#pragma once
// The clinic's medical devices, kept on the server: the list from the session's essentials, the form
// that adds or edits one and retiring one. Every change is one server request, after which the
// essentials are reloaded and the list is drawn from them; nothing is stored on the device.
#include <QCoro/QCoroTask>
#include <optional>

#include "app_export.h"
#include "data/records/med_clinic_parts.h"
#include "ui/pages/admin/essentials_editor.h"

class Field;

class NUV_APP_EXPORT DevicesEditor : public EssentialsEditor {
    Q_OBJECT
  public:
    explicit DevicesEditor(QWidget* parent = nullptr);

    const std::optional<MedDeviceItem>& editing() const { return editing_; }
    // The position in kindCodes() and among the departments (0 none, n the n-th).
    int kind() const { return kind_; }
    int dept() const { return dept_; }
    // The ten known codes, then the edited device's own code when the program does not know it.
    QStringList kindCodes() const;

    void edit(const MedDeviceItem& device);
    void clear() override;
    QCoro::Task<> save() override;
    QCoro::Task<> retire(MedDeviceItem device);
    // The item's picture dialog; the list shows a saved picture at once.
    QCoro::Task<> editPic(MedDeviceItem item);

  protected:
    QString alertTitle() const override;

  private:
    void redraw() override;
    QWidget* listPart();
    QWidget* card(const MedDeviceItem& d);
    QWidget* formPart();

    Field* name_;
    Field* model_;
    Field* room_;
    std::optional<MedDeviceItem> editing_;
    int kind_ = 0;
    int dept_ = 0;
};
