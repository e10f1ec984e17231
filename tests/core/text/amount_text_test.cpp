#include "core/text/amount_text.h"

#include <gtest/gtest.h>

#include "support/utf8.h"

namespace {

TEST(AmountTextTest, ReadsPlainDecimalsAndRefusesAnythingItWouldHaveToGuess) {
    const std::vector<std::pair<QString, std::optional<double>>> cases = {
        {"150", 150},
        {" 12.5 ", 12.5},
        {"12,5", 12.5},  // the French decimal comma
        {u8("١٢٫٥"), 12.5},
        {"12.345", 12.345},
        {"0.0", 0.0},
        {"00", 0.0},
        {"-3", -3},
        {"1,500", std::nullopt},  // a thousands grouping, not one and a half
        {"1,500.25", std::nullopt},
        {"12 kg", std::nullopt},
        {"kg", std::nullopt},
        {"1e5", std::nullopt},
        {"1 500", std::nullopt},
        {u8("1٬500"), std::nullopt},
        {"1.2.3", std::nullopt},
        {"5-", std::nullopt},
        {"-", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {QString(), std::nullopt},
    };
    for (const auto& [in, want] : cases) EXPECT_EQ(AmountText::read(in), want) << qPrintable(in);
}

}  // namespace
