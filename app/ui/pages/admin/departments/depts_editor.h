#pragma once
// The clinic's departments, kept on the server: the list with each department's people and
// devices, the form that adds or edits one, deleting, and the queue-number series per department.
// Every change is one server request, after which the session's essentials are reloaded and the
// list is drawn from them; nothing is stored on the device.
#include <QCoro/QCoroTask>
#include <functional>
#include <optional>

#include "app_export.h"
#include "core/text/js.h"
#include "data/records/med_clinic_parts.h"
#include "nuv_ui/controls/kit_widget.h"
#include "ui/pages/admin/admin_page.h"

class Field;
class QVBoxLayout;

class NUV_APP_EXPORT DeptsEditor : public KitWidget {
    Q_OBJECT
  public:
    using Job = std::function<QCoro::Task<Js>()>;

    explicit DeptsEditor(QWidget* parent = nullptr);

    bool busy() const { return busy_; }
    const std::optional<MedDeptItem>& editing() const { return editing_; }
    int kind() const { return kind_; }

    void edit(const MedDeptItem& dept);
    void clear();
    QCoro::Task<> save();
    QCoro::Task<> remove(MedDeptItem dept);
    // The item's picture dialog; the list shows a saved picture at once.
    QCoro::Task<> editPic(MedDeptItem item);
    QCoro::Task<> setQueuePerDept(bool on);
    // Runs one request unless another runs; on acceptance `onOk`, then the essentials are reloaded.
    QCoro::Task<> run(Job job, std::function<void()> onOk = {});

  protected:
    void changeEvent(QEvent* e) override;

  private:
    void redraw();
    QWidget* listPart();
    QWidget* card(const MedDeptItem& d);
    QWidget* formTail();
    // The names of the clinic's doctors, then of its devices, in the department.
    static QStringList linked(const MedDeptItem& d, bool devices);

    Field* name_;
    Field* place_;
    QVBoxLayout* box_;
    QWidget* content_ = nullptr;
    bool busy_ = false;
    std::optional<MedDeptItem> editing_;
    int kind_ = 0;
};

// The departments screen: the header band over the editor in one card.
class NUV_APP_EXPORT DeptsPage : public AdminPage {
    Q_OBJECT
  public:
    explicit DeptsPage(QWidget* parent = nullptr);
    DeptsEditor* editor() const { return editor_; }

  protected:
    void changeEvent(QEvent* e) override;

  private:
    DeptsEditor* editor_ = nullptr;
};
