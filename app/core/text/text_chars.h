#pragma once
// Character classes shared by the rules that read typed names, numbers and phones.

namespace text_chars {

// 0 to 9 for an ASCII, Arabic-Indic (U+0660..U+0669) or Persian (U+06F0..U+06F9) digit, else -1.
constexpr int digitValue(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= 0x0660 && c <= 0x0669) return c - 0x0660;
    if (c >= 0x06F0 && c <= 0x06F9) return c - 0x06F0;
    return -1;
}

// White space of typed text: tab to carriage return, space, next line, no-break space, the
// Ogham space, the spaces U+2000..U+200A, the line and paragraph separators, the narrow
// no-break space, the medium mathematical space and the ideographic space.
constexpr bool isWhite(char16_t c) {
    return (c >= 0x0009 && c <= 0x000D) || c == 0x0020 || c == 0x0085 || c == 0x00A0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

}  // namespace text_chars
