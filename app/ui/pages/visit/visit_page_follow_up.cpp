// VisitPage: the question to book a newly closed visit's follow-up date in the appointment book.
#include "core/l10n/l10n.h"
#include "core/text/format.h"
#include "ui/nav/dialogs.h"
#include "ui/pages/appointments/book_follow_up.h"
#include "ui/pages/visit/visit_page.h"

bool VisitPage::asksFollowUp() const {
    // Only the first close asks: an amendment or a cancellation never books again.
    return visit_.Status == 1 && origStatus_ != 1 && visit_.FollowUp.has_value();
}

QCoro::Task<> VisitPage::offerFollowUp() {
    QPointer<VisitPage> self(this);
    const QDate day = visit_.FollowUp->date();
    auto asking = dialogs::confirm(this, L::t(QStringLiteral("med.followUp")),
                                   L::f(QStringLiteral("med.apBookFollowUp"), {format::ymd(day)}));
    const bool book = co_await asking;
    if (!self || !book) co_return;
    QCoro::Task<MedAppt> booking = appointments_page::bookFollowUp(patient_, day);
    co_await booking;
}
