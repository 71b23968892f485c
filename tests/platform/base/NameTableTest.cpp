#include <gtest/gtest.h>

#include "platform/base/NameTable.h"

namespace brisklet {
namespace {

enum class Kind { First, Second, Third, LeftOut };

constexpr auto kKinds =
    nameTable<Kind>({{Kind::First, "first"}, {Kind::Second, "second"}, {Kind::Third, "third"}});

// Read at compile time, as the tables in the code are.
static_assert(kKinds.name(Kind::Second) == "second");
static_assert(kKinds.value("third") == Kind::Third);

TEST(NameTable, EachNameLeadsBackToItsValue) {
    for (std::string_view name : kKinds.names()) {
        SCOPED_TRACE(name);
        const auto value = kKinds.value(name);
        ASSERT_TRUE(value);
        EXPECT_EQ(kKinds.name(*value), name);
    }
    EXPECT_EQ(kKinds.names().size(), 3u);
}

// A value the table leaves out has no name, rather than some other value's or a read past the
// table's end; a name not in the table, or in another case, has no value.
TEST(NameTable, WhatTheTableLeavesOutHasNoNameOrValue) {
    EXPECT_EQ(kKinds.name(Kind::LeftOut), "");
    EXPECT_EQ(kKinds.name(static_cast<Kind>(200)), "");
    for (std::string_view name : {"", "First", "fourth", "firs", "first "})
        EXPECT_FALSE(kKinds.value(name)) << name;
}

}  // namespace
}  // namespace brisklet
