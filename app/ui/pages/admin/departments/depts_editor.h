#pragma once
// The clinic's departments, kept on the server: the list with each department's people and
// devices, the form that adds or edits one, deleting, and the queue-number series per department.
// Every change is one server request, after which the session's essentials are reloaded and the
// list is drawn from them; nothing is stored on the device.
#include <QCoro/QCoroTask>
#include <optional>

#include "app_export.h"
#include "data/records/med_clinic_parts.h"
#include "ui/pages/admin/essentials_editor.h"
#include "ui/parts/page_frame.h"

class Field;

class NUV_APP_EXPORT DeptsEditor : public EssentialsEditor {
    Q_OBJECT
  public:
    explicit DeptsEditor(QWidget* parent = nullptr);

    const std::optional<MedDeptItem>& editing() const { return editing_; }
    int kind() const { return kind_; }

    void edit(const MedDeptItem& dept);
    void clear() override;
    QCoro::Task<> save() override;
    QCoro::Task<> remove(MedDeptItem dept);
    // The item's picture dialog; the list shows a saved picture at once.
    QCoro::Task<> editPic(MedDeptItem item);
    QCoro::Task<> setQueuePerDept(bool on);

  protected:
    QString alertTitle() const override;

  private:
    void redraw() override;
    QWidget* listPart();
    QWidget* card(const MedDeptItem& d);
    QWidget* formTail();
    // The names of the clinic's doctors, then of its devices, in the department.
    static QStringList linked(const MedDeptItem& d, bool devices);

    Field* name_;
    Field* place_;
    std::optional<MedDeptItem> editing_;
    int kind_ = 0;
};

// The departments screen: the header band over the editor in one card.
class NUV_APP_EXPORT DeptsPage : public PageFrame {
    Q_OBJECT
  public:
    explicit DeptsPage(QWidget* parent = nullptr);
    DeptsEditor* editor() const { return editor_; }

  protected:
    void changeEvent(QEvent* e) override;

  private:
    DeptsEditor* editor_ = nullptr;
};
