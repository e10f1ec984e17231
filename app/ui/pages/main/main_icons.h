/*
 * Named integers for painters such as mainGlyph; some names share a code point, so they cannot all
 * be case labels of one switch.
 */
#pragma once
// The glyphs of the main page, by their icon-font code points.
namespace main_icons {
constexpr int search = 0xE8B6;
constexpr int close = 0xE5CD;
constexpr int sync = 0xE627;
constexpr int menu = 0xE5D2;
constexpr int lock = 0xE897;
constexpr int calendar = 0xE878;
constexpr int check = 0xE86C;
constexpr int offline = 0xE2C1;
constexpr int pending = 0xE192;
constexpr int demo = 0xE1C4;
constexpr int quick = 0xEA0B;
constexpr int verified = 0xE8E8;
constexpr int hourglass = 0xE88B;
constexpr int personAdd = 0xE7FE;
constexpr int swap = 0xE8D4;
constexpr int results = 0xE8F9;
constexpr int critical = 0xE002;
constexpr int chevronStart = 0xE5CB;
constexpr int chevronEnd = 0xE5CC;
constexpr int queue = 0xE7FB;
constexpr int followUp = 0xE923;
constexpr int cash = 0xE850;
constexpr int due = 0xE227;
constexpr int book = 0xE614;
constexpr int walkIn = 0xE536;
constexpr int services = 0xE8EF;
constexpr int labs = 0xE3F3;
constexpr int stats = 0xE26B;
constexpr int claims = 0xE85D;
// Marks patients with allergies in the rows of the patient list.
constexpr int allergy = 0xE000;
constexpr int withDoctor = 0xE548;
constexpr int waiting = 0xE425;
constexpr int visit = 0xE873;
constexpr int file = 0xE2C7;
constexpr int refer = 0xE89E;
constexpr int pay = 0xE263;
constexpr int today = 0xE1B8;
constexpr int more = 0xE5D3;
constexpr int booked = 0xE916;
constexpr int done = 0xE876;
constexpr int reception = 0xE7EF;
// This and the next two repeat the code points of labs, results and withDoctor; as separate
// constants they can be changed without affecting those.
constexpr int staff = 0xE3F3;
constexpr int manager = 0xE8F9;
constexpr int doctor = 0xE548;
}  // namespace main_icons
