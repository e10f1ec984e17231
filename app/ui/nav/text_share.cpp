/*
 * Copies the text to the clipboard, then says so in an alert; the result arrives only when that
 * alert closes, however it is closed.
 */
#include "ui/nav/text_share.h"

#include <QClipboard>
#include <QGuiApplication>

#include "core/l10n/l10n.h"
#include "ui/nav/dialogs.h"

namespace text_share {

QCoro::Task<bool> share(QWidget* context, QString title, QString text) {
    if (text.isEmpty()) co_return false;
    QGuiApplication::clipboard()->setText(text);
    auto telling = dialogs::alert(context, title.isEmpty() ? L::t(QStringLiteral("done")) : title,
                                  L::t(QStringLiteral("net.copied")));
    co_await telling;
    co_return true;
}

}  // namespace text_share
