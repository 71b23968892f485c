// Text colours against the backgrounds they are drawn on reach a contrast of 4.5:1, computed as
// the relative luminance ratio that accessibility guidelines use: (L1 + 0.05) / (L2 + 0.05).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "lesson/AR_SubCtrl.h"
#include "scenes/UiKit.h"

namespace brisklet::test {
namespace {

// Undoes the sRGB gamma for one component between 0 and 1. Values up to 0.04045 lie on a straight
// segment, the rest on a power curve; 0 maps to 0 and 1 to 1.
double channel(float c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

// The weights add up to 1, so white gives 1 and black gives 0. Alpha is not read, so the result
// holds for opaque colours.
double luminance(Color c) {
    return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
}

// The lighter colour goes on top whichever argument it is, so the ratio is at least 1.
double contrast(Color a, Color b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST(StyleContrast, EveryTextColourReadsOnItsBackground) {
    using namespace ui::style;
    struct Pair {
        const char* what;
        Color text, background;
    };
    // A new combination of text and background is covered once it has a row here.
    const Pair pairs[] = {
        {"text on the background", kText, kBackground},
        {"text on a panel", kText, kPanel},
        {"muted text on the background", kMuted, kBackground},
        {"muted text on a panel", kMuted, kPanel},
        {"a button's caption", kAccentText, kAccent},
        {"a title or a Back caption on the background", kAccent, kBackground},
        {"a warning on the background", kWarning, kBackground},
        {"a warning on a panel", kWarning, kPanel},
        {"the spoken row on the list", AR_SubCtrl::kSpokenColor, Color::white()},
        {"the spoken row on the background", AR_SubCtrl::kSpokenColor, kBackground},
        {"a row on the list", AR_SubCtrl::kRowColor, Color::white()},
        {"a tick on a panel", kRight, kPanel},
    };
    for (const Pair& p : pairs) EXPECT_GE(contrast(p.text, p.background), 4.5) << p.what;
    // (1 + 0.05) / (0 + 0.05) = 21.
    EXPECT_NEAR(contrast(Color::black(), Color::white()), 21, 1e-6);  // the scale's top
}

// The ratios above ignore alpha, so they hold while nothing shows through these two backgrounds.
TEST(StyleContrast, PanelsAreOpaque) {
    EXPECT_EQ(ui::style::kPanel.a, 1);
    EXPECT_EQ(ui::style::kBackground.a, 1);
}

}  // namespace
}  // namespace brisklet::test
