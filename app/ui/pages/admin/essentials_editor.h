#pragma once
// Base of the editors of the clinic's essentials kept on the server (departments, devices): a list
// and a form drawn anew after every change, one server request at a time, after which the session's
// essentials are reloaded.
#include <QCoro/QCoroTask>
#include <QString>
#include <functional>

#include "app_export.h"
#include "core/text/js.h"
#include "nuv_ui/controls/kit_widget.h"

class PicAvatar;
class PicEditBadge;
class QVBoxLayout;

class NUV_APP_EXPORT EssentialsEditor : public KitWidget {
    Q_OBJECT
  public:
    using Job = std::function<QCoro::Task<Js>()>;

    bool busy() const { return busy_; }
    // Checks what the form holds and sends it; a missing name is told and nothing is sent.
    virtual QCoro::Task<> save() = 0;
    // Empties the form and leaves the item being edited; does not redraw.
    virtual void clear() = 0;
    // Runs one request unless another runs; on acceptance `onOk`, then the essentials are reloaded.
    // A refusal or failure is told in an alert titled alertTitle().
    QCoro::Task<> run(Job job, std::function<void()> onOk = {});

  protected:
    explicit EssentialsEditor(QWidget* parent = nullptr);

    void changeEvent(QEvent* e) override;
    virtual void redraw() = 0;
    virtual QString alertTitle() const = 0;
    // Redraws once the tap being handled is over (the tapped widget is part of what is redrawn).
    void redrawLater();
    // Throws away what is drawn and puts an empty column in its place; returns the column.
    QVBoxLayout* freshContent();
    // The full-width save button ("+ " and `addLabel` while adding), a cancel one while editing, and
    // the busy bar while a request runs; all inert while busy. Keys "<prefix>Save" or "<prefix>Add",
    // "<prefix>Cancel" and "<prefix>Busy".
    QWidget* formButtons(const QString& prefix, const QString& addLabel, bool editing);
    // The item's picture, with the badge that opens its picture dialog only when the server keeps
    // pictures and no request runs. Takes the avatar, 42 wide; the badge carries `key`.
    PicEditBadge* pictureBadge(PicAvatar* avatar, const QString& key, std::function<void()> onEdit) const;

  private:
    QVBoxLayout* box_;
    QWidget* content_ = nullptr;
    bool busy_ = false;
};
