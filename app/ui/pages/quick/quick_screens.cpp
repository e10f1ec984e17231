/*
 * Builds the screens of the quick flow for callers that know them just as QWidget, so page headers
 * stay included here alone. Arguments taken by value are moved into the page, and bookedOf turns a
 * page's QVariant result back into an appointment.
 */
#include "ui/quick/quick_screens.h"

#include "ui/pages/print/print_page.h"
#include "ui/pages/quick/quick_book_page.h"
#include "ui/pages/quick/quick_pay_page.h"
#include "ui/pages/quick/quick_pay_sheet.h"
#include "ui/pages/quick/quick_pick_page.h"
#include "ui/pages/quick/refer_page.h"

namespace quick_screens {

QWidget* pick(QString title, OnPicked onPicked) {
    // No parent is passed, so the caller must place the widget in one or delete it.
    return new QuickPickPage(std::move(title), std::move(onPicked));
}

QWidget* book(QuickPick pick) {
    return new QuickBookPage(std::move(pick));
}

std::optional<MedAppt> bookedOf(const QVariant& result) {
    return QuickBookPage::bookedOf(result);
}

QWidget* debtors() {
    return new QuickPayPage;
}

QWidget* refer(MedPatient patient) {
    return new ReferPage(std::move(patient));
}

QWidget* paySheet(MedPatient patient, QList<quick_pay::Owe> owed,
                  std::function<void(std::optional<QuickPayTaken>)> onDone) {
    return new QuickPaySheet(std::move(patient), std::move(owed), std::move(onDone));
}

QWidget* invoicePrint(const QString& id) {
    return PrintPage::invoice(id);
}

}  // namespace quick_screens
