#pragma once
// GoogleTest's view of a Result: ASSERT_TRUE(test::succeeded(r)) fails showing r's error.

#include <gtest/gtest.h>

#include "platform/base/Result.h"

namespace brisklet::test {

template <class T>
::testing::AssertionResult succeeded(const Result<T>& result) {
    if (result) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << result.error();
}

}  // namespace brisklet::test
