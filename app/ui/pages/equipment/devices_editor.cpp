/*
 * Draws the device list and the form from the session's essentials and sends each save or
 * retirement through the inherited run(). edit() turns a device into field texts and two picker
 * positions, save() turns those positions back into a kind code and a department id, and clear()
 * empties the form for a new device. redraw() rebuilds the widgets around the three text fields,
 * so typed text lives in the fields and the picker choices in kind_ and dept_. Both are positions,
 * so they hold their meaning only while the lists they index keep their order.
 */
#include "ui/pages/equipment/devices_editor.h"

#include <QPointer>
#include <QVBoxLayout>

#include "core/l10n/l10n.h"
#include "core/log/uncaught.h"
#include "data/local/app_session.h"
#include "data/store/med_store.h"
#include "net/api_client.h"
#include "nuv_ui/controls/field.h"
#include "nuv_ui/controls/labeled.h"
#include "nuv_ui/controls/picker.h"
#include "nuv_ui/theme/c.h"
#include "ui/nav/dialogs.h"
#include "ui/pages/equipment/device_kinds.h"
#include "ui/parts/hint_text.h"
#include "ui/parts/page_parts.h"
#include "ui/pics/med_icons.h"
#include "ui/pics/pic_avatar.h"
#include "ui/pics/pic_edit_badge.h"
#include "ui/pics/pic_editor.h"

namespace {

QString devicesAlertTitle() {
    return L::t(QStringLiteral("dev.title"));
}

Field* deviceField(const QString& key, bool ltr = false) {
    FieldOptions o;
    o.ltr = ltr;
    auto* f = new Field({}, o);
    f->setObjectName(key);
    return f;
}

}  // namespace

DevicesEditor::DevicesEditor(QWidget* parent)
    : EssentialsEditor(parent),
      name_(deviceField(QStringLiteral("devName"))),
      model_(deviceField(QStringLiteral("devModel"), true)),
      room_(deviceField(QStringLiteral("devRoom"))) {
    setObjectName(QStringLiteral("devicesEditor"));
    redraw();
}

QString DevicesEditor::alertTitle() const {
    return devicesAlertTitle();
}

QStringList DevicesEditor::kindCodes() const {
    QStringList codes = device_kinds::codes();
    // A kind from a newer program stays selectable, so saving the device does not rewrite it.
    if (editing_ && !editing_->kind.isEmpty() && device_kinds::indexOf(editing_->kind) < 0)
        codes << editing_->kind;
    return codes;
}

void DevicesEditor::redraw() {
    // Everything is made anew but the three fields, which keep what is typed in them.
    for (Field* f : {name_, model_, room_}) f->setParent(this);
    // Departments count from 1 here, so a position equal to the size is still valid: with 3
    // departments, 3 is the last and 4 falls back to 0, no department.
    if (dept_ > AppSession::med().depts.size()) dept_ = 0;
    QVBoxLayout* col = freshContent();
    col->addWidget(new HintText(QStringLiteral("dev.hint"), [] { return T::reg(12.5, C::muted()); }));
    col->addWidget(listPart());
    col->addWidget(formPart());
    col->addWidget(
        formButtons(QStringLiteral("dev"), L::t(QStringLiteral("dev.addToClinic")), editing_.has_value()));
    // setParent() hides a widget, so the fields are shown again once they sit in the new form.
    // They are locked while a request is running.
    for (Field* f : {name_, model_, room_}) {
        f->show();
        f->setEnabled(!busy());
    }
}

QWidget* DevicesEditor::listPart() {
    const MedEssentials& med = AppSession::med();
    auto* part = new QWidget;
    auto* col = new QVBoxLayout(part);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    if (med.devices.isEmpty()) {
        auto* none = new HintText(QStringLiteral("dev.noneHere"), [] { return T::reg(13.5, C::muted()); });
        none->setObjectName(QStringLiteral("devNoneHere"));
        col->addWidget(none);
    }
    for (const MedDeviceItem& d : med.devices) col->addWidget(card(d));
    return part;
}

QWidget* DevicesEditor::card(const MedDeviceItem& d) {
    const std::optional<MedDeptItem> dept = AppSession::med().dept(d.deptId);
    // Blank parts are left out before joining, so a device with neither department nor model shows
    // its kind and room with a single dot between them.
    QStringList kept;
    for (const QString& p : {device_kinds::label(d.kind), dept ? dept->name : QString(), d.model, d.room})
        if (!p.trimmed().isEmpty()) kept << p.trimmed();
    // The handlers below keep a guarded pointer and their own copy of the device, because the list
    // that d refers into can be replaced before one of them is pressed.
    QPointer<DevicesEditor> self(this);
    page_parts::ItemCard item;
    item.prefix = QStringLiteral("dev");
    item.id = d.id;
    item.name = d.name;
    item.facts = kept.join(QStringLiteral(" · "));
    item.removeKey = QStringLiteral("Retire");
    item.removeTip = L::t(QStringLiteral("dev.remove"));
    item.onEdit = [self, d] {
        if (self) self->edit(d);
    };
    item.onRemove = [self, d] {
        if (self) Uncaught::spawn(self->retire(d));
    };
    item.enabled = !busy();
    item.current = editing_ && editing_->id == d.id;
    item.avatar = pictureBadge(PicAvatar::device(d, 42), QStringLiteral("devPic-") + d.name, [self, d] {
        if (self) Uncaught::spawn(self->editPic(d));
    });
    return page_parts::itemCard(item);
}

QWidget* DevicesEditor::formPart() {
    auto* part = new QWidget;
    auto* col = new QVBoxLayout(part);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    QPointer<DevicesEditor> self(this);
    col->addWidget(new Labeled(L::t(QStringLiteral("dev.name")), name_));
    QStringList kindLabels;
    for (const QString& code : kindCodes()) kindLabels << device_kinds::label(code);
    auto* kind = new Picker(kindLabels, kind_, [self](int i) {
        if (self) self->kind_ = i;
    });
    kind->setObjectName(QStringLiteral("devKind"));
    col->addWidget(new Labeled(L::t(QStringLiteral("dev.kindF")), kind));
    col->addWidget(new Labeled(L::t(QStringLiteral("dev.model")), model_));
    col->addWidget(new Labeled(L::t(QStringLiteral("dev.room")), room_));
    const QList<MedDeptItem>& depts = AppSession::med().depts;
    // Without departments the picker is left out; redraw() has by then brought dept_ to 0, so no
    // old choice lingers unseen.
    if (!depts.isEmpty()) {
        QStringList names{L::t(QStringLiteral("dept.none"))};
        for (const MedDeptItem& d : depts) names << d.name;
        auto* dept = new Picker(names, dept_, [self](int i) {
            if (self) self->dept_ = i;
        });
        dept->setObjectName(QStringLiteral("devDept"));
        col->addWidget(new Labeled(L::t(QStringLiteral("dept.field")), dept));
    }
    return part;
}

void DevicesEditor::edit(const MedDeviceItem& device) {
    // Set before the kind is looked up, since kindCodes() adds an unknown code only for the device
    // being edited. Such a code then gets position 10, right after the ten known ones; an empty
    // kind is not found and ends at 0.
    editing_ = device;
    name_->setText(device.name);
    model_->setText(device.model);
    room_->setText(device.room);
    kind_ = std::max(0, static_cast<int>(kindCodes().indexOf(device.kind)));
    dept_ = 0;
    const QList<MedDeptItem>& depts = AppSession::med().depts;
    // The picker's first entry is "none", hence the + 1. A department that is not in the list
    // leaves the position at 0.
    for (int i = 0; i < depts.size(); ++i)
        if (depts[i].id == device.deptId) dept_ = i + 1;
    redraw();
}

// The text fields empty at once; the pickers and the marked card follow at the next redraw().
void DevicesEditor::clear() {
    for (Field* f : {name_, model_, room_}) f->setText({});
    editing_.reset();
    kind_ = 0;
    dept_ = 0;
}

QCoro::Task<> DevicesEditor::save() {
    const QString name = name_->text().trimmed();
    if (name.isEmpty()) {
        auto telling = dialogs::alert(this, devicesAlertTitle(), L::t(QStringLiteral("dev.needName")));
        co_await telling;
        co_return;
    }
    const QStringList codes = kindCodes();
    const QList<MedDeptItem>& depts = AppSession::med().depts;
    MedDeviceItem d;
    // An edited device keeps its id, while a new one gets its id here, before the request.
    d.id = editing_ ? editing_->id : MedStore::newId();
    d.name = name;
    d.kind = codes.value(kind_, codes.first());
    d.model = model_->text().trimmed();
    d.room = room_->text().trimmed();
    // Undoes the shift made by the "none" entry: position 2 is depts[1], and 0 or a position past
    // the end gives an empty id.
    d.deptId = dept_ >= 1 && dept_ <= depts.size() ? depts[dept_ - 1].id : QString();
    // The request carries the form as it stands now, since the text is made before run() starts.
    const QString json = QString::fromStdString(d.toJson().dump());
    QPointer<DevicesEditor> self(this);
    auto running = run([json] { return ApiClient::deviceSave(json); },
                       [self] {
                           if (self) self->clear();
                       });
    co_await running;
}

// The device is taken by value, so it stays valid in the coroutine while the question is open,
// even if the list is rebuilt.
QCoro::Task<> DevicesEditor::retire(MedDeviceItem device) {
    QPointer<DevicesEditor> self(this);
    auto asking = dialogs::confirm(this, L::t(QStringLiteral("dev.remove")),
                                   L::f(QStringLiteral("dev.removeAsk"), {device.name}));
    const bool yes = co_await asking;
    // The editor may be destroyed while the question is open, so self is tested before run() is
    // called on it.
    if (!self || !yes) co_return;
    const QString id = device.id;
    auto running = run([id] { return ApiClient::deviceDelete(id); },
                       [self, id] {
                           // Only a form holding the retired device is emptied; an edit of another
                           // device goes on undisturbed.
                           if (self && self->editing_ && self->editing_->id == id) self->clear();
                       });
    co_await running;
}

QCoro::Task<> DevicesEditor::editPic(MedDeviceItem d) {
    QPointer<DevicesEditor> self(this);
    auto editing = pic_editor::editPic(this, QStringLiteral("dev"), d.id, d.name,
                                       L::t(QStringLiteral("pic.devTitle")), MedIcons::deviceDefault(d.kind));
    const bool saved = co_await editing;
    if (self && saved) redraw();
}
