/*
 * Picks an appointment's colours from its Status alone. Any value outside 1 to 4 takes the default
 * look, which has a border like status 2; the other three have none.
 */
#include "ui/pages/book/state_look.h"

#include "nuv_ui/theme/c.h"

StateLook book_views::stateLook(const MedAppt& appt) {
    switch (appt.Status) {
        case 1:
            return {C::mean(0xFFE8EAF8), C::mean(0xFF2F3A8F), std::nullopt};
        case 2:
            return {C::mean(0xFFD6EEE8), C::mean(0xFF08443E), C::mean(0xFF8FCBBE)};
        case 3:
            return {C::tone(0xFFF1F4F3), C::mean(0xFF56675F), std::nullopt};
        case 4:
            return {C::mean(0xFFFBEFDC), C::mean(0xFF87500A), std::nullopt};
        default:
            return {C::coat(), C::ink(), C::tone(0xFFCFDBD7)};
    }
}
