/*
 * Checks that a Result hands on either a value or the first error message through nested calls.
 * parseDigit makes the error, and TRY in sumOfDigits and TRY_VOID in allDigits return it
 * unchanged, whatever value type the caller's own Result has.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/base/Result.h"

namespace brisklet {
namespace {

Result<int> parseDigit(char c) {
    if (c < '0' || c > '9') return Error{std::string("not a digit: ") + c};
    return c - '0';
}

Result<int> sumOfDigits(const std::string& text) {
    int sum = 0;
    for (char c : text) {
        TRY(int digit, parseDigit(c));
        sum += digit;
    }
    return sum;
}

Result<> allDigits(const std::string& text) {
    TRY_VOID(sumOfDigits(text));
    return {};
}

TEST(Result, TheFirstFailureReturnsEarlyWithItsMessage) {
    struct Case {
        std::string text;
        bool ok;
        int sum;
        std::string error;
    };
    // In "1x2y" the loop ends at x, so y is never reported. The empty text runs no step and
    // succeeds with 0.
    for (const Case& c : {Case{"123", true, 6, ""}, Case{"", true, 0, ""},
                          Case{"1x2y", false, 0, "not a digit: x"}}) {
        Result<int> sum = sumOfDigits(c.text);
        ASSERT_EQ(sum.ok(), c.ok) << c.text;
        if (c.ok)
            EXPECT_EQ(*sum, c.sum);
        else
            EXPECT_EQ(sum.error(), c.error);
        Result<> all = allDigits(c.text);
        EXPECT_EQ(all.ok(), c.ok);
        // Read after success too, where the message must be empty.
        EXPECT_EQ(all.error(), c.error);
    }
}

TEST(Result, HoldsValuesThatOnlyMove) {
    auto make = [](bool fail) -> Result<std::unique_ptr<int>> {
        if (fail) return Error{"none"};
        return std::make_unique<int>(7);
    };
    auto use = [&](bool fail) -> Result<int> {
        // TRY has to move the pointer out of the Result; a copy would not compile.
        TRY(auto p, make(fail));
        return *p;
    };
    EXPECT_EQ(*use(false), 7);
    EXPECT_EQ(use(true).error(), "none");
    EXPECT_EQ(make(true).valueOr(nullptr), nullptr);
}

}  // namespace
}  // namespace brisklet
