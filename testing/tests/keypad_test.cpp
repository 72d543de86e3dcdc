// The keypad in the programs that take the arrow keys: under Num Lock its
// keys are digits, which turn, move or redraw nothing; without Num Lock its
// arrows are the arrow keys.
#include <gtest/gtest.h>

#include "harness/harness.h"

#include <ostream>
#include <string>
#include <vector>

namespace {

struct KeypadCase {
    const char *program;
    std::vector<std::string> keypad_keys; // named by the keys' first symbols
};

void PrintTo(const KeypadCase &c, std::ostream *os) { *os << c.program; }

class Keypad : public ::testing::TestWithParam<KeypadCase> {
protected:
    static harness::RunOptions focused() {
        harness::RunOptions options;
        options.focus = true;
        return options;
    }
};

TEST_P(Keypad, DigitsUnderNumLockChangeNothingAndItsLeftIsTheLeftArrowWithout) {
    const KeypadCase &c = GetParam();
    harness::Running keypad(c.program, focused());
    ASSERT_NE(keypad.window, 0u) << keypad.program.output() << keypad.program.error_output();

    keypad.desktop.key("Num_Lock");
    for (const std::string &key : c.keypad_keys)
        keypad.desktop.key(key);
    EXPECT_TRUE(keypad.stays(1.0)) << "a keypad digit under Num Lock changed the picture";

    keypad.desktop.key("Num_Lock");
    keypad.desktop.key("KP_Left");
    ASSERT_TRUE(keypad.picture_changes()) << "the keypad's Left without Num Lock did nothing";

    harness::Running arrow(c.program, focused());
    ASSERT_NE(arrow.window, 0u);
    arrow.desktop.key("Left");
    ASSERT_TRUE(arrow.picture_changes());
    EXPECT_EQ(keypad.picture, arrow.picture) << "the keypad's Left did not do what Left does";
}

// Two keys whose arrows would not undo each other: 4 and 8.
const std::vector<std::string> keypad_arrows = {"KP_Left", "KP_Up"};

INSTANTIATE_TEST_SUITE_P(ArrowPrograms, Keypad,
                         ::testing::Values(KeypadCase{"Talvimore", keypad_arrows},
                                           KeypadCase{"Yulvenar", keypad_arrows},
                                           KeypadCase{"Dravellis", keypad_arrows}),
                         [](const ::testing::TestParamInfo<KeypadCase> &info) {
                             return std::string(info.param.program);
                         });

} // namespace
