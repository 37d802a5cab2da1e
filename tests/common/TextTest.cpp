/*
 * Pins down case folding by bytes and the filling of format strings, with the edge cases where a
 * simpler implementation would go wrong.
 */
#include "common/Text.h"

#include <gtest/gtest.h>

namespace {

TEST(Text, SameTextFoldsOnlyAsciiLetters) {
    EXPECT_TRUE(SameText("OldCreateOrder", "oldcreateorder"));
    EXPECT_TRUE(SameText("", ""));
    EXPECT_FALSE(SameText("Caption", "Captions"));
    EXPECT_FALSE(SameText("@", "`"));  // 0x40 and 0x60 differ only in the bit that folds letters
    // These bytes also differ only in bit 0x20, but lie outside ASCII and must stay distinct.
    EXPECT_FALSE(SameText("\xC0", "\xE0"));
    EXPECT_EQ(UpperCase("TOutputForm_1"), "TOUTPUTFORM_1");
}

TEST(Text, FormatFillsInOrderAndNeverReadsAnArgumentAsAFormat) {
    EXPECT_EQ(Format("Class %s not found", "TFoo"), "Class TFoo not found");
    EXPECT_EQ(Format("''%s'' is not a valid component name", "1a"), "''1a'' is not a valid component name");
    EXPECT_EQ(Format("List index out of bounds (%d)", -3), "List index out of bounds (-3)");
    EXPECT_EQ(Format("%s_%d", "OutputForm", 2), "OutputForm_2");
    EXPECT_EQ(Format("Cannot open file %s", "%s%d%n"), "Cannot open file %s%d%n");
    EXPECT_EQ(Format("100%% of %s", "x"), "100% of x");
    // With too few arguments the leftover specifier stays in the text as written.
    EXPECT_EQ(Format("%s and %s", "one"), "one and %s");
    EXPECT_EQ(Format("trailing %", "x"), "trailing %");
}

}  // namespace
