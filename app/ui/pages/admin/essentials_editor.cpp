/*
 * Gives list-and-form editors their shared frame: one replaceable content widget, the form's
 * buttons and a single running request. A subclass builds its widgets in redraw() on the column
 * from freshContent(), and its save() is meant to go through run(). busy_ ties these together:
 * run() sets it, and the buttons and picture badge are built without handlers while it holds.
 */
#include "ui/pages/admin/essentials_editor.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>
#include <optional>

#include "core/l10n/l10n.h"
#include "core/log/uncaught.h"
#include "data/local/app_session.h"
#include "nuv_ui/controls/btn.h"
#include "ui/nav/dialogs.h"
#include "ui/parts/page_parts.h"
#include "ui/parts/request_outcome.h"
#include "ui/pics/pic_avatar.h"
#include "ui/pics/pic_edit_badge.h"

// Nothing is drawn here, because the subclass's redraw() cannot be reached while the base is being
// constructed; the first drawing is left to the subclass.
EssentialsEditor::EssentialsEditor(QWidget* parent) : KitWidget(parent), box_(new QVBoxLayout(this)) {
    box_->setContentsMargins(0, 0, 0, 0);
}

void EssentialsEditor::changeEvent(QEvent* e) {
    if (e->type() == QEvent::LanguageChange) redraw();
    KitWidget::changeEvent(e);
}

void EssentialsEditor::redrawLater() {
    page_parts::later(this, [this] { redraw(); });
}

QVBoxLayout* EssentialsEditor::freshContent() {
    if (content_) {
        box_->removeWidget(content_);
        content_->hide();
        content_->setParent(nullptr);
        // Deleted later and not at once, since the redraw may have been started by a widget inside
        // the old content whose handler is still running.
        content_->deleteLater();
    }
    content_ = new QWidget;
    auto* col = new QVBoxLayout(content_);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);
    box_->addWidget(content_);
    return col;
}

QWidget* EssentialsEditor::formButtons(const QString& prefix, const QString& addLabel, bool editing) {
    auto* part = new QWidget;
    auto* col = new QVBoxLayout(part);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    QPointer<EssentialsEditor> self(this);
    auto* saving = new Btn(editing ? L::t(QStringLiteral("med.save")) : QStringLiteral("+ ") + addLabel,
                           BtnKind::success);
    saving->setObjectName(prefix + (editing ? QStringLiteral("Save") : QStringLiteral("Add")));
    saving->setFullWidth(true);
    if (!busy_)
        saving->setOnPressed([self] {
            if (self) Uncaught::spawn(self->save());
        });
    row->addWidget(saving, 1);
    if (editing) {
        auto* cancel = new Btn(L::t(QStringLiteral("cancel")), BtnKind::ghost);
        cancel->setObjectName(prefix + QStringLiteral("Cancel"));
        if (!busy_)
            cancel->setOnPressed([self] {
                if (!self) return;
                // clear() does not redraw, so that is asked for separately, and only after this
                // tap, because the cancel button is itself part of what gets replaced.
                self->clear();
                self->redrawLater();
            });
        row->addWidget(cancel);
    }
    col->addLayout(row);
    if (busy_) col->addWidget(page_parts::busyBar(prefix + QStringLiteral("Busy")));
    return part;
}

PicEditBadge* EssentialsEditor::pictureBadge(PicAvatar* avatar, const QString& key,
                                             std::function<void()> onEdit) const {
    // The server keeps the pictures: without its list there is nothing to edit.
    if (!AppSession::med().picsSent || busy_) onEdit = {};
    auto* badge = new PicEditBadge(avatar, std::move(onEdit), 42);
    badge->setObjectName(key);
    return badge;
}

// A call during another request is dropped, not queued.
QCoro::Task<> EssentialsEditor::run(Job job, std::function<void()> onOk) {
    if (busy_) co_return;
    QPointer<EssentialsEditor> self(this);
    busy_ = true;
    // Redrawn once the tap that started the request has finished.
    redrawLater();
    auto changing = request_outcome::changeEssentials(std::move(job), std::move(onOk));
    const std::optional<QString> error = co_await changing;
    // The request runs to its end even if the editor is destroyed meanwhile; only the steps on its
    // members are skipped.
    if (!self) co_return;
    // The form is live again before a failure is told, so the alert does not hold it busy. No
    // error text means the change was accepted.
    busy_ = false;
    redraw();
    if (error) {
        auto telling = dialogs::alert(this, alertTitle(), *error);
        co_await telling;
    }
}
