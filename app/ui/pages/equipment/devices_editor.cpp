#include "ui/pages/equipment/devices_editor.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include "core/l10n/l10n.h"
#include "core/log/uncaught.h"
#include "data/local/app_session.h"
#include "data/store/med_store.h"
#include "net/api_client.h"
#include "nuv_ui/controls/btn.h"
#include "nuv_ui/controls/field.h"
#include "nuv_ui/controls/labeled.h"
#include "nuv_ui/controls/picker.h"
#include "nuv_ui/theme/c.h"
#include "ui/nav/dialogs.h"
#include "ui/pages/admin/admin_parts.h"
#include "ui/pages/admin/admin_step.h"
#include "ui/pages/equipment/device_kinds.h"
#include "ui/parts/hint_text.h"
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
    : KitWidget(parent),
      name_(deviceField(QStringLiteral("devName"))),
      model_(deviceField(QStringLiteral("devModel"), true)),
      room_(deviceField(QStringLiteral("devRoom"))),
      box_(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("devicesEditor"));
    box_->setContentsMargins(0, 0, 0, 0);
    redraw();
}

void DevicesEditor::changeEvent(QEvent* e) {
    if (e->type() == QEvent::LanguageChange) redraw();
    KitWidget::changeEvent(e);
}

QStringList DevicesEditor::kindCodes() const {
    QStringList codes = device_kinds::codes();
    // A kind from a newer program stays selectable, so saving the device does not rewrite it.
    if (editing_ && !editing_->kind.isEmpty() && device_kinds::indexOf(editing_->kind) < 0)
        codes << editing_->kind;
    return codes;
}

void DevicesEditor::redrawLater() {
    QPointer<DevicesEditor> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self) self->redraw();
        },
        Qt::QueuedConnection);
}

void DevicesEditor::redraw() {
    // Everything is made anew but the three fields, which keep what is typed in them.
    for (Field* f : {name_, model_, room_}) f->setParent(this);
    if (content_) {
        box_->removeWidget(content_);
        content_->hide();
        content_->setParent(nullptr);
        content_->deleteLater();
    }
    if (dept_ > AppSession::med().depts.size()) dept_ = 0;
    content_ = new QWidget;
    auto* col = new QVBoxLayout(content_);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);
    col->addWidget(new HintText(QStringLiteral("dev.hint"), [] { return T::reg(12.5, C::muted()); }));
    col->addWidget(listPart());
    col->addWidget(formPart());
    col->addWidget(buttons());
    for (Field* f : {name_, model_, room_}) {
        f->show();
        f->setEnabled(!busy_);
    }
    box_->addWidget(content_);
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
    QStringList kept;
    for (const QString& p : {device_kinds::label(d.kind), dept ? dept->name : QString(), d.model, d.room})
        if (!p.trimmed().isEmpty()) kept << p.trimmed();
    QPointer<DevicesEditor> self(this);
    admin_parts::ItemCard item;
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
    item.enabled = !busy_;
    item.current = editing_ && editing_->id == d.id;
    // The server keeps the pictures: without its list there is nothing to edit.
    std::function<void()> editPicture;
    if (AppSession::med().picsSent && !busy_)
        editPicture = [self, d] {
            if (self) Uncaught::spawn(self->editPic(d));
        };
    item.avatar = new PicEditBadge(PicAvatar::device(d, 42), std::move(editPicture), 42);
    item.avatar->setObjectName(QStringLiteral("devPic-") + d.name);
    return admin_parts::itemCard(item);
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

QWidget* DevicesEditor::buttons() {
    auto* part = new QWidget;
    auto* col = new QVBoxLayout(part);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    QPointer<DevicesEditor> self(this);
    auto* saving = new Btn(editing_ ? L::t(QStringLiteral("med.save"))
                                    : QStringLiteral("+ ") + L::t(QStringLiteral("dev.addToClinic")),
                           BtnKind::success);
    saving->setObjectName(editing_ ? QStringLiteral("devSave") : QStringLiteral("devAdd"));
    saving->setFullWidth(true);
    if (!busy_)
        saving->setOnPressed([self] {
            if (self) Uncaught::spawn(self->save());
        });
    row->addWidget(saving, 1);
    if (editing_) {
        auto* cancel = new Btn(L::t(QStringLiteral("cancel")), BtnKind::ghost);
        cancel->setObjectName(QStringLiteral("devCancel"));
        if (!busy_)
            cancel->setOnPressed([self] {
                if (!self) return;
                self->clear();
                self->redrawLater();
            });
        row->addWidget(cancel);
    }
    col->addLayout(row);
    if (busy_) col->addWidget(admin_parts::busyBar(QStringLiteral("devBusy")));
    return part;
}

void DevicesEditor::edit(const MedDeviceItem& device) {
    editing_ = device;
    name_->setText(device.name);
    model_->setText(device.model);
    room_->setText(device.room);
    kind_ = std::max(0, static_cast<int>(kindCodes().indexOf(device.kind)));
    dept_ = 0;
    const QList<MedDeptItem>& depts = AppSession::med().depts;
    for (int i = 0; i < depts.size(); ++i)
        if (depts[i].id == device.deptId) dept_ = i + 1;
    redraw();
}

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
    d.id = editing_ ? editing_->id : MedStore::newId();
    d.name = name;
    d.kind = codes.value(kind_, codes.first());
    d.model = model_->text().trimmed();
    d.room = room_->text().trimmed();
    d.deptId = dept_ >= 1 && dept_ <= depts.size() ? depts[dept_ - 1].id : QString();
    const QString json = QString::fromStdString(d.toJson().dump());
    QPointer<DevicesEditor> self(this);
    auto running = run([json] { return ApiClient::deviceSave(json); },
                       [self] {
                           if (self) self->clear();
                       });
    co_await running;
}

QCoro::Task<> DevicesEditor::retire(MedDeviceItem device) {
    QPointer<DevicesEditor> self(this);
    auto asking = dialogs::confirm(this, L::t(QStringLiteral("dev.remove")),
                                   L::f(QStringLiteral("dev.removeAsk"), {device.name}));
    const bool yes = co_await asking;
    if (!self || !yes) co_return;
    const QString id = device.id;
    auto running = run([id] { return ApiClient::deviceDelete(id); },
                       [self, id] {
                           if (self && self->editing_ && self->editing_->id == id) self->clear();
                       });
    co_await running;
}

QCoro::Task<> DevicesEditor::run(Job job, std::function<void()> onOk) {
    if (busy_) co_return;
    QPointer<DevicesEditor> self(this);
    busy_ = true;
    // Redrawn once the tap that started the request has finished.
    redrawLater();
    auto changing = admin_step::changeEssentials(std::move(job), std::move(onOk));
    const std::optional<QString> error = co_await changing;
    if (!self) co_return;
    busy_ = false;
    redraw();
    if (error) {
        auto telling = dialogs::alert(this, devicesAlertTitle(), *error);
        co_await telling;
    }
}

QCoro::Task<> DevicesEditor::editPic(MedDeviceItem d) {
    QPointer<DevicesEditor> self(this);
    auto editing = pic_editor::editPic(this, QStringLiteral("dev"), d.id, d.name,
                                       L::t(QStringLiteral("pic.devTitle")), MedIcons::deviceDefault(d.kind));
    const bool saved = co_await editing;
    if (self && saved) redraw();
}
