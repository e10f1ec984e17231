/*
 * Builds the send sheet and waits for it to close. Check boxes, picker and note field write into
 * one shared SendChoice, and each tick runs `refresh`, which enables the send button and shows or
 * hides the receiver. After the wait the choice is returned only for an accepted dialog with a
 * department in it.
 */
#include "ui/pages/send_dept/send_sheet.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>
#include <memory>

#include "core/l10n/l10n.h"
#include "data/local/app_session.h"
#include "nuv_ui/controls/btn.h"
#include "nuv_ui/controls/field.h"
#include "nuv_ui/controls/initials_avatar.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/controls/labeled.h"
#include "nuv_ui/controls/picker.h"
#include "nuv_ui/theme/c.h"
#include "ui/nav/dialog_wait.h"
#include "ui/nav/kit_dialog.h"

namespace send_sheet {

namespace {

// A service department with the place " Room 2 " gives the service text, the dot and "Room 2"; a
// blank place leaves just the kind.
QString sendDeptSubtitle(const MedDeptItem& d) {
    QStringList parts{
        L::t(d.kind == 1 ? QStringLiteral("dept.kindService") : QStringLiteral("dept.kindClinical"))};
    if (!d.place.trimmed().isEmpty()) parts << d.place.trimmed();
    return parts.join(QStringLiteral(" · "));
}

// Adding the box to the row's layout makes the row its parent, so the box is deleted together with
// the row.
QWidget* sendDeptRow(const MedDeptItem& d, QCheckBox* box) {
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 4, 0, 4);
    line->setSpacing(10);
    line->addWidget(box);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(new KitText(d.name, [] { return T::semi(14, C::ink()); }));
    texts->addWidget(new KitText(sendDeptSubtitle(d), [] { return T::reg(12, C::muted()); }));
    line->addLayout(texts, 1);
    line->addWidget(new InitialsAvatar(d.name, d.id, 32));
    return row;
}

}  // namespace

QCoro::Task<std::optional<SendChoice>> ask(QWidget* context, QString patientName, bool askReceiver) {
    const MedEssentials& med = AppSession::med();
    // Shared between the widget callbacks and this coroutine, so the answer can still be read when
    // the dialog and its fields are gone.
    auto choice = std::make_shared<SendChoice>();
    auto* dlg = new KitDialog(context, QStringLiteral("sendSheet"), L::t(QStringLiteral("tk.send")));
    dlg->setMaximumWidth(440);

    auto* area = new QScrollArea;
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->viewport()->setAutoFillBackground(false);
    auto* page = new QWidget;
    page->setAutoFillBackground(false);
    auto* col = new QVBoxLayout(page);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(4);
    auto* lead =
        new KitText(L::f(QStringLiteral("tk.sendFor"), {patientName}), [] { return T::reg(14, C::muted()); });
    lead->setObjectName(QStringLiteral("sendFor-text"));
    col->addWidget(lead);

    QList<std::pair<QCheckBox*, MedDeptItem>> boxes;
    for (const MedDeptItem& d : med.depts) {
        auto* box = new QCheckBox;
        box->setObjectName(QStringLiteral("sendDept-") + d.name);
        box->setAccessibleName(d.name);
        col->addWidget(sendDeptRow(d, box));
        boxes.append({box, d});
    }

    FieldOptions noteOptions;
    noteOptions.hint = L::t(QStringLiteral("tk.noteHint"));
    noteOptions.maxLength = 300;
    noteOptions.keyboard = KeyboardKind::multiline;
    noteOptions.maxLines = 2;
    noteOptions.minLines = 2;
    auto* note = new Field(QString(), noteOptions);
    note->setObjectName(QStringLiteral("sendNote"));
    col->addSpacing(8);
    col->addWidget(new Labeled(L::t(QStringLiteral("tk.note")), note));

    // Entry 0 is nobody, so the picker's index is the doctor's position plus one: the third doctor
    // is stored as 3, and sendToDepts subtracts 1 again.
    QStringList receivers{L::t(QStringLiteral("tk.forNone"))};
    for (const MedDoctorItem& doc : med.doctors)
        receivers << (doc.fullName.isEmpty() ? doc.userName : doc.fullName);
    auto* picker = new Picker(receivers, 0, [choice](int i) { choice->receiver = i; });
    picker->setObjectName(QStringLiteral("sendFor"));
    auto* receiverBox = new Labeled(L::t(QStringLiteral("tk.forDoctor")), picker);
    col->addSpacing(8);
    col->addWidget(receiverBox);
    col->addStretch();
    area->setWidget(page);
    // Needed a second time, because QScrollArea::setWidget switches the widget's automatic
    // background fill on.
    page->setAutoFillBackground(false);
    dlg->setContent(area);

    dlg->addButton(QStringLiteral("sendCancel"), L::t(QStringLiteral("cancel")), QDialog::Rejected);
    Btn* send =
        dlg->addButton(QStringLiteral("sendGo"), L::t(QStringLiteral("tk.sendGo")), QDialog::Accepted);

    // With no doctors in the clinic the picker would offer only nobody, so it stays hidden even
    // when asking is allowed.
    const bool receiverAsked = askReceiver && !med.doctors.isEmpty();
    // Shown again after every tick: the receiver only once a service department is chosen.
    const auto refresh = [choice, send, receiverBox, receiverAsked, boxes] {
        bool service = false;
        for (const auto& [box, d] : boxes)
            if (choice->depts.contains(d.id)) service = service || d.kind == 1;
        send->setEnabled(!choice->depts.isEmpty());
        // Hiding the picker does not reset choice->receiver. A doctor picked before the last
        // service department was unticked stays in the choice, but sendToDepts puts the receiver
        // only on service tickets.
        receiverBox->setVisible(receiverAsked && service);
    };
    for (const auto& [box, d] : boxes) {
        // The handler gets its own copy of the id, since `d` is gone after this function's frame
        // ends.
        const QString id = d.id;
        QObject::connect(box, &QCheckBox::toggled, dlg, [choice, id, refresh](bool on) {
            if (on)
                choice->depts.insert(id);
            else
                choice->depts.remove(id);
            refresh();
        });
    }
    // Sets the opening state: nothing is ticked yet, so the send button is disabled and the
    // receiver hidden.
    refresh();
    // Read the note as the dialog closes, while the field still exists.
    QObject::connect(dlg, &QDialog::accepted, note, [choice, note] { choice->note = note->text(); });

    QCoro::Task<int> closing = dialog_wait::openAndWait(dlg);
    const int code = co_await closing;
    // Checks the departments again, so the result does not rest on the button's state alone:
    // callers can count on a returned choice having at least one.
    if (code != QDialog::Accepted || choice->depts.isEmpty()) co_return std::nullopt;
    co_return *choice;
}

}  // namespace send_sheet
