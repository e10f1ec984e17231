#pragma once
// Pieces every claims screen draws: a batch's status pill, an amount as the claims screens show it,
// and the glyphs they share.
#include <QString>

#include "app_export.h"
#include "core/text/js.h"
#include "nuv_ui/controls/kit_text.h"

#include "nuv_ui/controls/btn.h"

class Field;
class Pill;
class QVBoxLayout;

namespace claim_parts {

inline constexpr int kRefreshGlyph = 58837;   // "refresh"
inline constexpr int kWarningGlyph = 57346;   // "warning"
inline constexpr int kBatchGlyph = 59568;     // "receipt"
inline constexpr int kCalendarGlyph = 60364;  // "calendar_month"
inline constexpr int kPaidGlyph = 59500;      // "check_circle"
inline constexpr int kCsvGlyph = 61584;       // "download"
inline constexpr int kPrintGlyph = 59565;     // "print"
inline constexpr int kRemoveGlyph = 59506;    // "delete"
inline constexpr int kReopenGlyph = 57686;    // "undo"
inline constexpr int kOweGlyph = 59471;       // "account_balance"

// The company blue of the claims screens, through the palette.
NUV_APP_EXPORT QColor blue();

// `claimStatePill`: the pill of a batch object's status.
NUV_APP_EXPORT Pill* claimStatePill(const Js& batch);
// An amount through format::n0, left to right.
NUV_APP_EXPORT QString money(double amount);
NUV_APP_EXPORT KitText* amountText(double amount, KitText::Style style);
// The column of a claims sheet: its bold title and muted summary over the entries added after.
NUV_APP_EXPORT QVBoxLayout* sheetColumn(QWidget* sheet, const QString& title, const QString& summary);
// The sheet's full-width button, 48 high.
NUV_APP_EXPORT Btn* sheetButton(const QString& label, BtnKind kind, const QString& key);
// A one-line entry: left to right with the decimal keyboard for amounts.
NUV_APP_EXPORT Field* entry(const QString& key, const QString& text, int maxLength, bool amount);
// A wrapping text in a kit style.
NUV_APP_EXPORT KitText* text(const QString& words, KitText::Style style, int maxLines = 0);

}  // namespace claim_parts
