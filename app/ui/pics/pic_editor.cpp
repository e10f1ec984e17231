/*
 * Both entry points end in one PicDialog: editMine checks the session, fills in the user's name
 * and display name and goes through editPic, which waits for the dialog to close and reduces its
 * result code to a bool.
 */
#include "ui/pics/pic_editor.h"

#include "core/l10n/l10n.h"
#include "data/local/app_session.h"
#include "ui/nav/dialog_wait.h"
#include "ui/nav/dialogs.h"
#include "ui/pics/pic_dialog.h"

namespace pic_editor {

QCoro::Task<bool> editPic(QWidget* context, QString kind, QString itemId, QString name, QString title,
                          QString defaultIcon) {
    auto* dialog = new PicDialog(context, {std::move(kind), std::move(itemId), std::move(name),
                                           std::move(title), std::move(defaultIcon)});
    QCoro::Task<int> waiting = dialog_wait::openAndWait(dialog);
    const int code = co_await waiting;
    // Whatever else closes the dialog gives another code and so false.
    co_return code == QDialog::Accepted;
}

QCoro::Task<bool> editMine(QWidget* context) {
    const QString title = L::t(QStringLiteral("pic.mine"));
    if (AppSession::offline()) {
        // The pictures live on the server.
        QCoro::Task<> telling = dialogs::alert(context, title, L::t(QStringLiteral("mat.online")));
        co_await telling;
        co_return false;
    }
    // The default icon is left out and stays empty, as PicDialog's Item has it for users.
    QCoro::Task<bool> editing =
        editPic(context, QStringLiteral("user"), AppSession::userName(), AppSession::userDisplay(), title);
    co_return co_await editing;
}

}  // namespace pic_editor
