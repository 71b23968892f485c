#pragma once
// What the tools find in a course maker's content, each with how much it matters.

#include <string>

namespace brisklet::pack {

enum class Severity {
    Problem,  // breaks something for a learner: the check fails
    Warning,  // works, but badly (a page found unreliably, two rows lit at once)
    Note,     // worth knowing, nothing to fix
};

struct Finding {
    Severity severity;
    std::string text;
};

}  // namespace brisklet::pack
