#pragma once
// The application's shared dialogs; each completes when it closes.
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <optional>

#include "app_export.h"
#include "nuv_ui/controls/field.h"
#include "nuv_ui/controls/point_chips.h"

namespace dialogs {

struct NUV_APP_EXPORT ConfirmOptions {
    std::optional<QString> yes;  // absent: the text of "yes"
    std::optional<QString> no;   // absent: the text of "no"
    QList<Point> points;         // shown under the message in quick mode
};

struct NUV_APP_EXPORT PromptOptions {
    QString initial;
    KeyboardKind keyboard = KeyboardKind::text;
    std::optional<int> maxLength;
    std::optional<QString> placeholder;
    bool obscure = false;  // what is typed shows as dots (PINs and codes)
};

struct NUV_APP_EXPORT SheetOptions {
    std::optional<QString> destructive;  // listed first; yields -1
    QList<QWidget*> leading;             // matched to the labels by position
    std::optional<int> selected;
};

// A message with one "ok" button.
NUV_APP_EXPORT QCoro::Task<> alert(QWidget* context, QString title, QString message);
// True for the yes button; false for no and for any dismissal.
NUV_APP_EXPORT QCoro::Task<bool> confirm(QWidget* context, QString title, QString message,
                                         ConfirmOptions options = {});
// The field's text as typed (not trimmed) for "ok" or Enter; nothing for cancel or a dismissal.
NUV_APP_EXPORT QCoro::Task<std::optional<QString>> prompt(QWidget* context, QString title, QString message,
                                                          PromptOptions options = {});
// The tapped label's position, -1 for the destructive entry, nothing for cancel or a dismissal.
NUV_APP_EXPORT QCoro::Task<std::optional<int>> actionSheet(QWidget* context, QString title,
                                                           QStringList labels, SheetOptions options = {});
// A passing notice at the bottom of the context's window; nothing without a window.
NUV_APP_EXPORT void toast(QWidget* context, const QString& text);
// Opens the page on the nearest navigator; completes with what the page is closed with.
NUV_APP_EXPORT QCoro::Task<QVariant> push(QWidget* context, QWidget* page);

}  // namespace dialogs
