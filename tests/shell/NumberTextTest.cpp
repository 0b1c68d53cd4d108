/*
 * Checks how text becomes numbers and numbers become text. Tables feed the readers good and bad
 * strings, and an empty optional stands for a refusal; ReadInteger can also report why through its
 * error argument. The writers are checked against fixed texts and by reading their output back, so
 * both directions must stay in step.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "shell/NumberText.h"

namespace {

using shell::NumberText;

TEST(NumberText, ReadsIntegersByOneRule) {
    struct Case { const char* text; std::optional<int32_t> value; };
    // White space around the number is ignored and one sign is accepted. 2147483648 is INT32_MAX +
    // 1, so it gives nothing rather than wrapping to a negative value.
    const Case cases[] = {{"12", 12},         {" -40 ", -40},   {"+3", 3},          {"\t7\n", 7},
                          {"-2147483648", INT32_MIN}, {"2147483648", std::nullopt}, {"1.5", std::nullopt},
                          {"1e3", std::nullopt}, {"", std::nullopt}, {" ", std::nullopt}, {"+-1", std::nullopt},
                          {"++1", std::nullopt}, {"-", std::nullopt}, {"4x", std::nullopt}, {"0x10", std::nullopt}};
    for (const auto& c : cases) EXPECT_EQ(NumberText::ReadInt(c.text), c.value) << '"' << c.text << '"';
}

TEST(NumberText, TellsANonNumberFromAnOutOfRangeOne) {
    NumberText::Error e = NumberText::Error::None;
    EXPECT_EQ(NumberText::ReadInteger<uint8_t>("255", &e), uint8_t(255));
    EXPECT_EQ(e, NumberText::Error::None);
    EXPECT_FALSE(NumberText::ReadInteger<uint8_t>("256", &e));
    EXPECT_EQ(e, NumberText::Error::OutOfRange);
    // A minus sign for an unsigned type counts as NotANumber, while 256, one past the uint8_t
    // maximum, is OutOfRange.
    EXPECT_FALSE(NumberText::ReadInteger<uint8_t>("-1", &e));
    EXPECT_EQ(e, NumberText::Error::NotANumber);
    EXPECT_FALSE(NumberText::ReadInteger<uint8_t>("x", &e));
    EXPECT_EQ(e, NumberText::Error::NotANumber);
}

TEST(NumberText, ReadsDecimalNumbersAndWritesTheShortestForm) {
    struct Case { const char* text; std::optional<float> value; };
    // 1e99 is well formed but beyond the largest float, about 3.4e38, so it is refused instead of
    // becoming infinity.
    const Case cases[] = {{"2.5", 2.5f},  {"-0.25", -0.25f}, {"1e3", 1000.f},      {".5", 0.5f},
                          {" +4 ", 4.f},  {"inf", std::nullopt}, {"nan", std::nullopt}, {"1e99", std::nullopt},
                          {"", std::nullopt}, {"+-2", std::nullopt}, {"0x1p3", std::nullopt}, {"1,5", std::nullopt}};
    for (const auto& c : cases) EXPECT_EQ(NumberText::ReadFloat(c.text), c.value) << '"' << c.text << '"';
    EXPECT_EQ(NumberText::FloatText(0.5f), "0.5");
    EXPECT_EQ(NumberText::FloatText(2.5f), "2.5");
    EXPECT_EQ(NumberText::FloatText(0.1f), "0.1");
    EXPECT_EQ(NumberText::FloatText(1.f), "1");
    EXPECT_EQ(NumberText::FloatText(-0.25f), "-0.25");
    for (float f : {0.1f, 1.f / 3, 123456.78f, -7.0e-5f, 3.4e38f})
        EXPECT_EQ(NumberText::ReadFloat(NumberText::FloatText(f)), f) << f;
    EXPECT_EQ(NumberText::ReadDouble(NumberText::DoubleText(0.1)), 0.1);
    EXPECT_EQ(NumberText::IntText(-40), "-40");
}

}  // namespace
