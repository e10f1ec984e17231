#pragma once
// The sheet a consent starts from: one card per form in use, the paper consent, and for an
// administrator the way to the forms.
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "app_export.h"
#include "data/records/consent_form.h"

namespace consent_chooser {

struct NUV_APP_EXPORT Choice {
    enum class Kind { form, paper, manage };
    Kind kind = Kind::form;
    ConsentForm form;  // for Kind::form
};

// One chooser card: an icon tile in the category colour over the title and a muted subtitle; a
// dashed card has no fill, the stronger line and no shadow.
NUV_APP_EXPORT QWidget* square(int cat, int icon, const QString& key, std::function<void()> onTap,
                               const QString& subtitle, const QString& title, bool dashed = false);
// The sheet's content for the forms; `pick` receives the choice.
NUV_APP_EXPORT QWidget* content(const QList<ConsentForm>& forms, int width, std::function<void(Choice)> pick);
// Shows the sheet over the context's window; none when it is dismissed.
NUV_APP_EXPORT QCoro::Task<std::optional<Choice>> choose(QWidget* context, QList<ConsentForm> forms);

}  // namespace consent_chooser
