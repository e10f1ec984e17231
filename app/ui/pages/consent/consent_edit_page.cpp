/*
 * Hosts a ConsentEditor without its side preview and wraps the caller's callback, so that a save
 * first waits for the caller's reload and then closes the page.
 */
#include "ui/pages/consent/consent_edit_page.h"

#include <QPointer>

#include "core/l10n/l10n.h"
#include "ui/nav/nav.h"
#include "ui/parts/clinic_header.h"

ConsentEditPage::ConsentEditPage(ConsentForm form, ConsentEditor::OnSaved onSaved, bool viewOnly,
                                 QWidget* parent)
    : PageFrame(parent) {
    setObjectName(QStringLiteral("consentEditPage"));
    // Worked out before the form is moved into the editor below.
    const QString title = form.title.isEmpty() ? L::t(QStringLiteral("consent.new")) : form.shownTitle();
    setHeader(new ClinicHeader(title, L::t(QStringLiteral("consent.title"))));
    QPointer<ConsentEditPage> self(this);
    auto whenSaved = [self, onSaved = std::move(onSaved)]() -> QCoro::Task<> {
        if (onSaved) {
            QCoro::Task<> reloading = onSaved();
            co_await reloading;
        }
        if (!self) co_return;
        // Pops only while this page is on top; otherwise pop() would close another page.
        if (auto* nav = qobject_cast<Nav*>(self->parentWidget()); nav && nav->top() == self) nav->pop(true);
    };
    auto* editor = new ConsentEditor(std::move(form), std::move(whenSaved), viewOnly, false);
    editor->setContentsMargins(12, 12, 12, 12);
    setBody(editor);
}
