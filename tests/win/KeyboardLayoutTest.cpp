// The keyboard layout where the user types, and the probe of its AltGr keys
// through the real ToUnicodeEx: under Wine here the US English layout, which
// gives no key a character with AltGr.
#include "common/KeyboardLayout.h"

#include <gtest/gtest.h>

namespace marksmith {
namespace {

TEST(KeyboardLayout, WinesUsLayoutTakesNoKeyWithAltGr) {
    const HKL layout = GetKeyboardLayout(0);
    ASSERT_NE(layout, nullptr);
    const LayoutAltGr probed = ProbeLayoutAltGr(layout);
    EXPECT_EQ(probed, LayoutAltGr{});
    for (int i = 0; i < kLayoutKeyCount; ++i)
        for (bool shift : {false, true})
            EXPECT_EQ(probed.Characters.Character(static_cast<char>(kFirstLayoutKey + i), shift), 0u)
                << static_cast<char>(kFirstLayoutKey + i) << (shift ? " with Shift" : "");
    // The seam answers as Windows: the same key without AltGr would type, with it nothing.
    EXPECT_LE(AskLayoutAltGr(layout, 0x10, false).Result, 0);
}

}  // namespace
}  // namespace marksmith
