#pragma once
// Helpers of the billing parts' screen tests: the clinic's insurance companies in the essentials,
// a window to open sheets and dialogs over, and finding, typing and tapping in an open dialog.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTest>

#include "core/l10n/l10n.h"
#include "data/local/app_session.h"
#include "nuv_ui/controls/field.h"
#include "support/async.h"
#include "ui/shown_dialogs.h"

namespace billing_ui {

inline InsCompany company(const QString& id, const QString& name, bool active, double sharePct = 20,
                          const QString& nameEn = {}) {
    InsCompany c;
    c.id = id;
    c.name = name;
    c.nameEn = nameEn;
    c.active = active;
    c.sharePct = sharePct;
    return c;
}

inline InsCover cover(const QString& id, const QString& compId, std::optional<QDate> validTo = std::nullopt,
                      bool active = true) {
    InsCover c;
    c.id = id;
    c.compId = compId;
    c.memberNo = QStringLiteral("M-") + id;
    c.active = active;
    if (validTo) c.validTo = QDateTime(*validTo, QTime(0, 0));
    return c;
}

// Insurance on, a server new enough, and the given companies.
inline void useCompanies(QList<InsCompany> companies, long long serverBuild = 20, QString role = {}) {
    MedEssentials med;
    med.ok = true;
    med.insOn = true;
    med.serverBuild = serverBuild;
    med.role = std::move(role);
    med.insCompanies = std::move(companies);
    AppSession::setMed(med);
}

// The visible top-level dialog named `key`, once it shows; null when it does not.
inline QDialog* openDialog(const QString& key) {
    return ui_test::shownDialog(key);
}

inline bool anyVisible(const QString& key) {
    return ui_test::shownNow(key);
}

template <typename W = QWidget>
W* child(QWidget* in, const QString& key) {
    QApplication::processEvents();
    W* found = nullptr;
    // Deleted-later widgets of an earlier redraw may share the name: the visible one counts.
    for (W* w : in->findChildren<W*>(key))
        if (w->isVisibleTo(in)) found = w;
    return found;
}

inline void press(QWidget* in, const QString& key) {
    QWidget* w = child(in, key);
    ASSERT_NE(w, nullptr) << key.toStdString();
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    QApplication::processEvents();
    QApplication::processEvents();
}

inline void type(QWidget* in, const QString& key, const QString& text) {
    auto* f = child<Field>(in, key);
    ASSERT_NE(f, nullptr) << key.toStdString();
    f->line()->clear();
    f->line()->insert(text);  // as typed or pasted, in any script
    QApplication::processEvents();
}

}  // namespace billing_ui

#include "nuv_ui/controls/kit_text.h"

namespace billing_ui {

// The message of the open alert (empty when none shows), which is then closed with its button.
inline QString takeAlert() {
    QDialog* dlg = openDialog(QStringLiteral("alert"));
    if (!dlg) return {};
    QString message;
    for (KitText* t : dlg->findChildren<KitText*>())
        if (t->objectName() != QStringLiteral("alert-title") && !t->text().isEmpty()) message = t->text();
    press(dlg, QStringLiteral("alert-ok"));
    testing_support::waitUntil([] { return !anyVisible(QStringLiteral("alert")); });
    return message;
}

}  // namespace billing_ui
