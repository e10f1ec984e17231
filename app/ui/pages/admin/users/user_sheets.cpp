/*
 * Runs two dialogs as coroutines: each fills a KitDialog, waits for it to close and turns its
 * result code into an optional value. The action sheet carries the tapped row's position in that
 * code, so the numbering of rows and the decoding after the wait must change together. The
 * password dialog copies both texts while it is closing and compares them once it is gone. An
 * empty optional tells the caller to do nothing, whatever the reason was.
 */
#include "ui/pages/admin/users/user_sheets.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <memory>

#include "core/l10n/l10n.h"
#include "nuv_ui/cards/cat_icon.h"
#include "nuv_ui/controls/field.h"
#include "nuv_ui/controls/icon_line.h"
#include "nuv_ui/controls/kit_tap.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/glyph.h"
#include "ui/nav/dialog_wait.h"
#include "ui/nav/dialogs.h"
#include "ui/nav/kit_dialog.h"
#include "ui/parts/back_icon.h"
#include "ui/parts/page_parts.h"
#include "ui/pics/pic_avatar.h"

namespace user_sheets {

namespace {

// One action row: 54 high, a thin line above, the category icon, the label, a chevron.
class UserActionRow : public KitTap {
  public:
    explicit UserActionRow(const user_record::ActionRow& a) {
        setObjectName(a.key);
        setAccessibleName(a.label);
        setFixedHeight(54);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(4, 0, 4, 0);
        row->setSpacing(12);
        row->addWidget(new CatIcon(a.icon, a.cat, 36, 11, 19));
        // Copied out of the row because the label's style function can run again after the
        // reference to it has ended.
        const bool danger = a.danger;
        auto* label =
            new KitText(a.label, [danger] { return T::semi(15, danger ? C::critText() : C::ink()); });
        label->setWrap(false);
        row->addWidget(label, 1);
        // A dangerous row has the critical text colour and no chevron.
        if (!danger) row->addWidget(new GlyphBox(endChevron(), 18, [] { return C::muted(); }));
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // The highlight goes first, so the separator line stays visible on top of it.
        paintHighlight(p);
        p.setPen(QPen(C::lineSoft(), 1));
        p.drawLine(0, 0, width(), 0);
    }
};

// Both password fields are built here with the same options, so neither limits its text
// differently and comparing them is fair.
Field* hiddenField(const QString& key, const QString& hint) {
    FieldOptions o;
    o.obscure = true;
    o.ltr = true;
    o.noSuggestions = true;
    o.maxLength = 60;
    o.hint = hint;
    auto* f = new Field({}, o);
    f->setObjectName(key);
    return f;
}

}  // namespace

// The user and the rows are taken by value: the coroutine sleeps while the sheet is open and reads
// the rows again afterwards.
QCoro::Task<std::optional<user_record::Action>> actions(QWidget* context, Js user,
                                                        QList<user_record::ActionRow> rows) {
    if (rows.isEmpty()) co_return std::nullopt;
    const QString shown = user.s(QStringLiteral("displayName"));
    auto* dlg = new KitDialog(context, QStringLiteral("userSheet"), shown);
    dlg->setFixedWidth(420);
    auto* content = new QWidget;
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto* head = new QHBoxLayout;
    head->setSpacing(12);
    auto* avatar = PicAvatar::user(user.s(QStringLiteral("userName")), shown, std::nullopt,
                                   user_record::stopped(user), {}, 52);
    head->addWidget(avatar, 0, Qt::AlignTop);
    auto* meta = page_parts::muted(user_record::meta(user), 12.5);
    meta->setMaxLines(2);
    head->addWidget(meta, 1);
    col->addLayout(head);
    col->addSpacing(10);
    for (int i = 0; i < rows.size(); ++i) {
        auto* row = new UserActionRow(rows[i]);
        // Codes 0 and 1 are QDialog's own Rejected and Accepted, so rows start at 2. The third row
        // has i = 2, closes with 4, and 4 - 2 finds it again.
        row->setOnTap([dlg, i] { dlg->done(2 + i); });
        col->addWidget(row);
    }
    dlg->setContent(content);
    dlg->addButton(QStringLiteral("userSheetCancel"), L::t(QStringLiteral("cancel")), 0);
    auto waiting = dialog_wait::openAndWait(dlg);
    const int code = co_await waiting;
    // Cancel gives 0 and falls out here, as does a plain accept or a code past the last row.
    if (code < 2 || code - 2 >= rows.size()) co_return std::nullopt;
    co_return rows[code - 2].action;
}

QCoro::Task<std::optional<QString>> newPassword(QWidget* context, QString shownName) {
    // The context can be destroyed while the dialog waits, so it is checked again before the
    // mismatch message uses it.
    QPointer<QWidget> where(context);
    auto* dlg =
        new KitDialog(context, QStringLiteral("userPassDialog"), L::t(QStringLiteral("users.newPass")));
    auto* content = new QWidget;
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    col->addWidget(page_parts::ink(L::f(QStringLiteral("users.newPassFor"), {shownName}), 14));
    Field* first = hiddenField(QStringLiteral("userNewPass"), L::t(QStringLiteral("users.newPass")));
    Field* second = hiddenField(QStringLiteral("userNewPass2"), L::t(QStringLiteral("reg.pass2")));
    col->addWidget(first);
    col->addWidget(second);
    dlg->setContent(content);
    dlg->addButton(QStringLiteral("userPassCancel"), L::t(QStringLiteral("cancel")), QDialog::Rejected);
    dlg->addButton(QStringLiteral("userPassOk"), L::t(QStringLiteral("ok")), QDialog::Accepted);
    // Read as the dialog closes, while the fields still exist.
    auto typed = std::make_shared<std::pair<QString, QString>>();
    // The pair is shared by this handler and the coroutine, so the texts survive after the dialog
    // and its fields are gone.
    QObject::connect(dlg, &QDialog::accepted, first, [typed, first, second] {
        *typed = {first->text(), second->text()};
    });
    // Submitting the second field accepts the dialog just as the OK button does.
    QObject::connect(second, &Field::submitted, dlg, &QDialog::accept);
    auto waiting = dialog_wait::openAndWait(dlg);
    const int code = co_await waiting;
    // Emptiness is tested before equality: an empty first field with "abc" in the second ends
    // quietly, without the mismatch message.
    if (code != QDialog::Accepted || typed->first.isEmpty()) co_return std::nullopt;
    if (typed->first != typed->second) {
        if (where) {
            auto telling = dialogs::alert(where, L::t(QStringLiteral("users.newPass")),
                                          L::t(QStringLiteral("reg.passMismatch")));
            co_await telling;
        }
        co_return std::nullopt;
    }
    co_return typed->first;
}

}  // namespace user_sheets
