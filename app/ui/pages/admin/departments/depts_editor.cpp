/*
 * Shows the clinic's departments with a form below them, and sends each change to the server
 * through the inherited run(). Drawing goes one way: redraw() rebuilds the list and the form from
 * the session's essentials and from editing_ and kind_. An edit fills those two and the text
 * fields first and then redraws, and a save reads them back into one record. Callbacks hold a
 * guarded pointer to the editor, since a dialog or request can outlast it. The page at the end
 * puts the editor behind the administrator check.
 */
#include "ui/pages/admin/departments/depts_editor.h"

#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/l10n/l10n.h"
#include "core/log/uncaught.h"
#include "data/local/app_session.h"
#include "data/store/med_store.h"
#include "net/api_client.h"
#include "nuv_ui/cards/coat_card.h"
#include "nuv_ui/controls/field.h"
#include "nuv_ui/controls/labeled.h"
#include "nuv_ui/controls/picker.h"
#include "nuv_ui/theme/c.h"
#include "ui/nav/dialogs.h"
#include "ui/pages/admin/admin_gate.h"
#include "ui/parts/clinic_header.h"
#include "ui/parts/hint_text.h"
#include "ui/parts/page_parts.h"
#include "ui/pics/pic_avatar.h"
#include "ui/pics/pic_edit_badge.h"
#include "ui/pics/pic_editor.h"

namespace {

QString deptTitle() {
    return L::t(QStringLiteral("dept.title"));
}

Field* deptField(const QString& key) {
    auto* f = new Field;
    f->setObjectName(key);
    return f;
}

}  // namespace

// The two fields are made once, before the first redraw, because redraw() moves these same objects
// into each new layout.
DeptsEditor::DeptsEditor(QWidget* parent)
    : EssentialsEditor(parent),
      name_(deptField(QStringLiteral("deptName"))),
      place_(deptField(QStringLiteral("deptPlace"))) {
    setObjectName(QStringLiteral("deptsEditor"));
    redraw();
}

QString DeptsEditor::alertTitle() const {
    return deptTitle();
}

// Doctors match through inDept(), devices by an equal department id. A doctor without a full name
// is listed by user name. An empty result also matters to remove(), which then asks the plain
// question.
QStringList DeptsEditor::linked(const MedDeptItem& d, bool devices) {
    const MedEssentials& med = AppSession::med();
    QStringList names;
    for (const MedDoctorItem& doc : med.doctors)
        if (doc.inDept(d.id)) names << (doc.fullName.isEmpty() ? doc.userName : doc.fullName);
    if (devices)
        for (const MedDeviceItem& dev : med.devices)
            if (dev.deptId == d.id) names << dev.name;
    return names;
}

void DeptsEditor::redraw() {
    // Everything is made anew but the two fields, which keep what is typed in them.
    name_->setParent(this);
    // Both fields must leave the old content before it is replaced, since a Qt parent deletes its
    // children with it.
    place_->setParent(this);
    QVBoxLayout* col = freshContent();
    col->addWidget(new HintText(QStringLiteral("dept.hint"), [] { return T::reg(12.5, C::muted()); }));
    col->addWidget(listPart());
    col->addWidget(new Labeled(L::t(QStringLiteral("dept.name")), name_));
    col->addWidget(new Labeled(L::t(QStringLiteral("dept.place")), place_));
    col->addWidget(formTail());
    // Changing a widget's parent hides it, so the fields have to be shown again explicitly.
    name_->show();
    place_->show();
    name_->setEnabled(!busy());
    place_->setEnabled(!busy());
}

QWidget* DeptsEditor::listPart() {
    const MedEssentials& med = AppSession::med();
    auto* part = new QWidget;
    auto* col = new QVBoxLayout(part);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    QPointer<DeptsEditor> self(this);
    // The switch needs at least one department and a clinic with roles; its position comes from
    // the essentials, not from a member of the editor.
    if (!med.depts.isEmpty() && med.hasRoles())
        col->addWidget(page_parts::switchTile(L::t(QStringLiteral("dept.queuePer")),
                                              L::t(QStringLiteral("dept.queuePerHint")), med.queuePerDept,
                                              !busy(), QStringLiteral("deptQueuePer"), [self](bool on) {
                                                  if (self) Uncaught::spawn(self->setQueuePerDept(on));
                                              }));
    if (med.depts.isEmpty()) {
        auto* none = new HintText(QStringLiteral("dept.noneYet"), [] { return T::reg(13.5, C::muted()); });
        none->setObjectName(QStringLiteral("deptNoneYet"));
        col->addWidget(none);
    }
    for (const MedDeptItem& d : med.depts) col->addWidget(card(d));
    return part;
}

// The facts line joins the kind, the place and the linked names, dropping blanks: a department
// with no place and one doctor "Sara" reads as the kind, a dot and "Sara". The callbacks hold
// their own copy of the record, because the reference may not outlive a reload of the essentials.
QWidget* DeptsEditor::card(const MedDeptItem& d) {
    QStringList parts{
        L::t(d.kind == 1 ? QStringLiteral("dept.kindServiceShort") : QStringLiteral("dept.kindClinical")),
        d.place};
    parts += linked(d, true);
    QStringList kept;
    for (const QString& p : parts)
        if (!p.trimmed().isEmpty()) kept << p;
    QPointer<DeptsEditor> self(this);
    page_parts::ItemCard item;
    item.prefix = QStringLiteral("dept");
    item.id = d.id;
    item.name = d.name;
    item.facts = kept.join(QStringLiteral(" · "));
    item.removeKey = QStringLiteral("Delete");
    item.removeTip = L::t(QStringLiteral("users.delete"));
    item.onEdit = [self, d] {
        if (self) self->edit(d);
    };
    item.onRemove = [self, d] {
        if (self) Uncaught::spawn(self->remove(d));
    };
    item.enabled = !busy();
    // Marks the card whose record is in the form, compared by id so that it still matches after
    // the list has been reloaded.
    item.current = editing_ && editing_->id == d.id;
    item.avatar = pictureBadge(PicAvatar::dept(d, 42), QStringLiteral("deptPic-") + d.name, [self, d] {
        if (self) Uncaught::spawn(self->editPic(d));
    });
    return page_parts::itemCard(item);
}

QWidget* DeptsEditor::formTail() {
    auto* part = new QWidget;
    auto* col = new QVBoxLayout(part);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    QPointer<DeptsEditor> self(this);
    // Without roles there is no picker, and kind_ then has no influence on what save() sends.
    if (AppSession::med().hasRoles()) {
        auto* kind = new Picker(
            {L::t(QStringLiteral("dept.kindClinical")), L::t(QStringLiteral("dept.kindService"))},
            kind_ == 1 ? 1 : 0,
            [self](int i) {
                if (!self) return;
                self->kind_ = i == 1 ? 1 : 0;
                // The hint under the picker depends on kind_, so the form must be redrawn, but not
                // from inside the callback of the picker that the redraw replaces.
                self->redrawLater();
            },
            !busy());
        kind->setObjectName(QStringLiteral("deptKind"));
        col->addWidget(new Labeled(L::t(QStringLiteral("dept.kind")), kind));
        col->addWidget(page_parts::muted(L::t(kind_ == 1 ? QStringLiteral("dept.kindServiceHint")
                                                         : QStringLiteral("dept.kindClinicalHint")),
                                         12.5));
    }
    col->addWidget(
        formButtons(QStringLiteral("dept"), L::t(QStringLiteral("dept.add")), editing_.has_value()));
    return part;
}

// The state is set before the redraw, which reads editing_ for the marked card and the buttons and
// kind_ for the picker. Text already typed in the form is overwritten.
void DeptsEditor::edit(const MedDeptItem& dept) {
    editing_ = dept;
    name_->setText(dept.name);
    place_->setText(dept.place);
    kind_ = dept.kind;
    redraw();
}

// Only resets the state and does not redraw. With editing_ empty, the next save makes a new
// department.
void DeptsEditor::clear() {
    name_->setText({});
    place_->setText({});
    editing_.reset();
    kind_ = 0;
}

// A name of only spaces counts as empty: the user is told and no request is sent. Otherwise the
// record is put together from the form before the request starts, so later typing does not change
// what is sent.
QCoro::Task<> DeptsEditor::save() {
    const QString name = name_->text().trimmed();
    if (name.isEmpty()) {
        auto telling = dialogs::alert(this, deptTitle(), L::t(QStringLiteral("dept.needName")));
        co_await telling;
        co_return;
    }
    MedDeptItem d;
    // An edited department keeps its id, so doctors and devices that refer to it stay linked.
    d.id = editing_ ? editing_->id : MedStore::newId();
    d.name = name;
    d.place = place_->text().trimmed();
    // Without roles the kind cannot be chosen: a new department is clinical, an edited one keeps its own.
    d.kind = AppSession::med().hasRoles() ? kind_ : (editing_ ? editing_->kind : 0);
    const QString json = QString::fromStdString(d.toJson().dump());
    QPointer<DeptsEditor> self(this);
    // Clearing the form is handed to run() as its follow-up step and is not done here.
    auto running = run([json] { return ApiClient::deptSave(json); },
                       [self] {
                           if (self) self->clear();
                       });
    co_await running;
}

// The record is taken by value, because the coroutine still needs it after the dialog, when the
// card that started it may be gone. The question names the linked doctors and devices if there are
// any.
QCoro::Task<> DeptsEditor::remove(MedDeptItem dept) {
    QPointer<DeptsEditor> self(this);
    const QString names = linked(dept, true).join(QStringLiteral("، "));
    const QString message = names.isEmpty() ? L::f(QStringLiteral("dept.removeAsk"), {dept.name})
                                            : L::f(QStringLiteral("dept.removeLinked"), {dept.name, names});
    dialogs::ConfirmOptions o;
    o.yes = L::t(QStringLiteral("users.delete"));
    o.no = L::t(QStringLiteral("cancel"));
    auto asking = dialogs::confirm(this, L::t(QStringLiteral("users.delete")), message, o);
    const bool yes = co_await asking;
    // The editor may have been closed while the question was open, so this check comes before any
    // use of its members.
    if (!self || !yes) co_return;
    const QString id = dept.id;
    // Removing the department that is in the form also empties the form; removing another one
    // leaves what is being typed alone.
    const bool wasEditing = editing_ && editing_->id == id;
    auto running = run([id] { return ApiClient::deptDelete(id); },
                       [self, wasEditing] {
                           if (self && wasEditing) self->clear();
                       });
    co_await running;
}

// There is no follow-up step, as the form has nothing to reset.
QCoro::Task<> DeptsEditor::setQueuePerDept(bool on) {
    auto running = run([on] { return ApiClient::deptSettings(on); });
    co_await running;
}

DeptsPage::DeptsPage(QWidget* parent) : PageFrame(parent) {
    setObjectName(QStringLiteral("deptsPage"));
    setHeader(new ClinicHeader(deptTitle()));
    // On refusal the page ends here with editor_ still null, so callers of editor() must allow for
    // that.
    if (const auto refused = admin_gate::refusal(AdminNeed::admin)) {
        setBody(admin_gate::closedPanel(deptTitle(), *refused));
        return;
    }
    QVBoxLayout* col = nullptr;
    QScrollArea* area = page_parts::scrollColumn(&col);
    editor_ = new DeptsEditor;
    col->addWidget(new CoatCard(editor_));
    col->addStretch();
    setBody(area);
}

void DeptsPage::changeEvent(QEvent* e) {
    // The title was translated when the header was made, so a new language needs a new header.
    if (e->type() == QEvent::LanguageChange) setHeader(new ClinicHeader(deptTitle()));
    PageFrame::changeEvent(e);
}

// Only the picture changes here, so this does not go through run(): a saved picture needs just a
// redraw, and a cancelled dialog or a closed editor needs nothing. The kind selects the icon name
// given to the dialog.
QCoro::Task<> DeptsEditor::editPic(MedDeptItem d) {
    QPointer<DeptsEditor> self(this);
    auto editing =
        pic_editor::editPic(this, QStringLiteral("dept"), d.id, d.name, L::t(QStringLiteral("pic.deptTitle")),
                            d.kind == 1 ? QStringLiteral("labs") : QStringLiteral("stethoscope"));
    const bool saved = co_await editing;
    if (self && saved) redraw();
}
