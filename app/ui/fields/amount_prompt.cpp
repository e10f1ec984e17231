/*
 * Loops between a prompt and a refusal alert until the answer is blank, reads as an amount or is
 * cancelled.
 */
#include "ui/fields/amount_prompt.h"

#include <QPointer>

#include "core/text/amount_text.h"

namespace amount_prompt {

QCoro::Task<std::optional<double>> ask(QWidget* context, QString title, QString message, QString field,
                                       dialogs::PromptOptions options) {
    QPointer<QWidget> self(context);
    while (true) {
        QCoro::Task<std::optional<QString>> asking = dialogs::prompt(self, title, message, options);
        const std::optional<QString> typed = co_await asking;
        // The context may have closed during the wait; this also keeps the next dialog from
        // opening without it.
        if (!self || !typed) co_return std::nullopt;
        if (AmountText::blank(*typed)) co_return 0.0;
        if (const std::optional<double> amount = AmountText::cents(*typed)) co_return *amount;
        QCoro::Task<> telling = dialogs::alert(self, title, AmountText::refusal(field));
        co_await telling;
        if (!self) co_return std::nullopt;
        // The next prompt starts from the rejected text, so the user can correct it.
        options.initial = *typed;
    }
}

}  // namespace amount_prompt
