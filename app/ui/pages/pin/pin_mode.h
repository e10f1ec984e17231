#pragma once
// The four things the PIN page can ask for, in their order.
enum class PinMode {
    verify,    // type the PIN to unlock
    set,       // choose a new PIN
    confirm,   // type the new PIN again
    password,  // type the account's password; a right one leads to choosing a new PIN
};
