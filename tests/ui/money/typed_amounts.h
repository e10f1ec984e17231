#pragma once
// The texts a cashier types into an amount field, in each interface language, with what every
// amount field of the screens must make of them: the amount recorded, or a refusal that names the
// field. One table, so that the screens' tests give the same answers everywhere; typed key by key.
#include <QLineEdit>
#include <QList>
#include <QString>
#include <QTest>
#include <optional>

#include "core/l10n/l10n.h"
#include "core/text/amount_text.h"
#include "nuv_ui/controls/field.h"
#include "support/async.h"
#include "support/pictures.h"
#include "ui/shown_dialogs.h"

namespace typed_amounts {

struct TypedAmount {
    const char* lang;
    QString typed;
    std::optional<double> amount;  // none: refused, nothing stored or queued
};

// Amounts the size of a day's takings, so that a misread fifty thousand cannot pass for another
// figure within what is due.
inline QList<TypedAmount> cases() {
    const QString narrow(QChar(0x202F));
    QList<TypedAmount> out;
    for (const char* lang : {"en", "ar", "fr"}) {
        const bool fr = QLatin1String(lang) == QLatin1String("fr");
        out << TypedAmount{lang, "50,000", fr ? std::nullopt : std::optional<double>(50000)}
            << TypedAmount{lang, "50" + narrow + "000", fr ? std::optional<double>(50000) : std::nullopt}
            << TypedAmount{lang, "1 500", fr ? std::optional<double>(1500) : std::nullopt}
            << TypedAmount{lang, "12,5", fr ? std::optional<double>(12.5) : std::nullopt}
            << TypedAmount{lang, "12.5", 12.5} << TypedAmount{lang, QString::fromUtf8("٥٠٬٠٠٠"), 50000}
            << TypedAmount{lang, QString::fromUtf8("١٢٫٥"), 12.5} << TypedAmount{lang, "1,50,0", std::nullopt}
            << TypedAmount{lang, "12 kg", std::nullopt} << TypedAmount{lang, "abc", std::nullopt}
            << TypedAmount{lang, "12.5.0", std::nullopt};
    }
    return out;
}

// What a case is called in a failure.
inline std::string nameOf(const TypedAmount& c) {
    return std::string(c.lang) + " \"" + c.typed.toStdString() + "\"";
}

// The interface language, and the window's direction with it.
inline void useLang(const char* lang, QWidget* window) {
    testing_support::run(L::setLang(QString::fromLatin1(lang)));
    window->setLayoutDirection(QLatin1String(lang) == QLatin1String("ar") ? Qt::RightToLeft
                                                                          : Qt::LeftToRight);
}

// Empties the field and types the text into it key by key, as a keyboard does.
inline void typeKeys(Field* field, const QString& text) {
    if (!field || !field->line()) return;
    field->line()->setFocus();
    field->line()->selectAll();
    field->line()->del();
    // Letters without a key of their own (Arabic digits, narrow spaces) come as a keyboard's text.
    for (const QChar ch : text) {
        if (ch.unicode() < 0x80)
            QTest::keyClick(field->line(), ch.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, field->line(), Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

// Types the text into the open prompt and presses its "ok"; false when no prompt is open.
inline bool answerTyped(const QString& text) {
    QDialog* prompt = ui_test::shownDialog(QStringLiteral("prompt"), 3000);
    auto* field = prompt ? prompt->findChild<Field*>(QStringLiteral("prompt-field")) : nullptr;
    auto* ok = prompt ? prompt->findChild<QWidget*>(QStringLiteral("prompt-ok")) : nullptr;
    if (!field || !ok) return false;
    typeKeys(field, text);
    QTest::mouseClick(ok, Qt::LeftButton, {}, ok->rect().center());
    QCoreApplication::processEvents();
    return true;
}

// The text of the open prompt's field; none when no prompt is open.
inline std::optional<QString> promptText() {
    QDialog* prompt = ui_test::shownDialog(QStringLiteral("prompt"), 3000);
    auto* field = prompt ? prompt->findChild<Field*>(QStringLiteral("prompt-field")) : nullptr;
    if (!field) return std::nullopt;
    return field->text();
}

// Saves the open dialog of that key as pictures/<area>/<name>-<lang>.png; false when none is open.
inline bool pictureDialog(const QString& key, const QString& area, const QString& name, const char* lang) {
    QDialog* d = ui_test::shownDialog(key, 3000);
    QTest::qWait(30);
    return d && !pictures::save(d->grab().toImage(), area, name, QString::fromLatin1(lang)).isEmpty();
}

// The refusal of the field whose label has that key, in the interface language.
inline QString refusalOf(const char* labelKey) {
    return AmountText::refusal(L::t(QString::fromLatin1(labelKey)));
}

}  // namespace typed_amounts
