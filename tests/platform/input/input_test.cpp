/*
 * Checks how key names map to key codes, and what Input reports of the pointer and keys from frame
 * to frame. Tests feed events to an InputState after BeginFrame and read them back through Input's
 * static functions, which look at the state last bound. BeginFrame ends presses, releases and the
 * event list of the frame before, while a held button and the last position carry over. The
 * fixture unbinds its state after each test, so Input is not left pointing at a destroyed one.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string_view>

#include "platform/input/input.h"

using namespace platform;

namespace {

struct KeyNameCase {
    std::string_view name;
    std::optional<KeyCode> key;
};

// An unknown or empty name gives nullopt, whereas "None" gives a real code, KeyCode::None; callers
// have to tell the two apart.
TEST(KeyFromName, ReadsNamesAndAliasesInAnyCase) {
    const KeyNameCase cases[] = {
        {"C", KeyCode::C},
        {"c", KeyCode::C},
        {"Space", KeyCode::Space},
        {"ESCAPE", KeyCode::Escape},
        {"Esc", KeyCode::Escape},
        {"Return", KeyCode::Return},
        {"enter", KeyCode::Return},
        {"Left", KeyCode::LeftArrow},
        {"RightArrow", KeyCode::RightArrow},
        {"7", KeyCode::Alpha7},
        {"alpha0", KeyCode::Alpha0},
        {"F1", KeyCode::F1},
        {"f12", KeyCode::F12},
        {"F13", std::nullopt},
        {"", std::nullopt},
        {"None", KeyCode::None},
        {"CC", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(KeyFromName(c.name), c.key) << c.name;
}

// Casts each number below kKeyCodeCount to a key, so a code added without a name that reads back
// to it fails here.
TEST(KeyFromName, EveryCanonicalNameReadsBack) {
    for (std::size_t i = 0; i < kKeyCodeCount; ++i) {
        const auto key = static_cast<KeyCode>(i);
        EXPECT_EQ(KeyFromName(KeyName(key)), key) << KeyName(key);
    }
}

class InputTest : public ::testing::Test {
protected:
    void SetUp() override { Input::Bind(&state); }
    void TearDown() override { Input::Bind(nullptr); }

    // The three button queries taken together, so one comparison checks a whole frame.
    struct Flags {
        bool down, held, up;
        friend bool operator==(const Flags&, const Flags&) = default;
    };
    static Flags Read() { return {Input::GetMouseButtonDown(0), Input::GetMouseButton(0), Input::GetMouseButtonUp(0)}; }

    InputState state;
};

TEST_F(InputTest, PressHoldReleaseAcrossFrames) {
    state.BeginFrame();
    state.PointerDown({10, 20});
    EXPECT_EQ(Read(), (Flags{true, true, false}));
    EXPECT_EQ(Input::mousePosition(), Vec3(10, 20, 0));
    EXPECT_EQ(Input::touchCount(), 1);

    state.BeginFrame();
    state.PointerMove({30, 40});
    EXPECT_EQ(Read(), (Flags{false, true, false}));
    EXPECT_EQ(Input::mousePosition(), Vec3(30, 40, 0));

    state.BeginFrame();
    state.PointerUp({35, 45});
    EXPECT_EQ(Read(), (Flags{false, false, true}));
    EXPECT_EQ(Input::touchCount(), 0);

    state.BeginFrame();
    EXPECT_EQ(Read(), (Flags{false, false, false}));
    EXPECT_EQ(Input::mousePosition(), Vec3(35, 45, 0)) << "the last position stays";
}

// The button counts as held in this frame although it is already up again, so code that polls once
// a frame does not miss a quick tap. The event list keeps both phases in order, each with its own
// position.
TEST_F(InputTest, TapWithinOneFrameShowsDownAndUpThenNothing) {
    state.BeginFrame();
    state.PointerDown({5, 5});
    state.PointerUp({6, 6});
    EXPECT_EQ(Read(), (Flags{true, true, true}));
    ASSERT_EQ(state.pointerEvents().size(), 2u);
    EXPECT_EQ(state.pointerEvents()[0].position, Vec2(5, 5));
    EXPECT_EQ(state.pointerEvents()[1].phase, PointerPhase::Up);

    state.BeginFrame();
    EXPECT_EQ(Read(), (Flags{false, false, false}));
    EXPECT_TRUE(state.pointerEvents().empty());
}

TEST_F(InputTest, KeysCountForTheirFrameOnly) {
    state.BeginFrame();
    state.KeyDown(KeyCode::Escape);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Space));
    state.BeginFrame();
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape));
}

TEST_F(InputTest, OnlyButtonZeroIsThePointer) {
    state.BeginFrame();
    state.PointerDown({1, 1});
    for (int button : {1, 2, -1}) {
        EXPECT_FALSE(Input::GetMouseButtonDown(button));
        EXPECT_FALSE(Input::GetMouseButton(button));
    }
}

// Binds nullptr itself, so the result does not depend on which test ran before; events fed to a
// state that is not bound stay unseen.
TEST(InputUnbound, NothingIsPressed) {
    InputState fed;
    fed.PointerDown({1, 1});
    fed.KeyDown(KeyCode::A);
    Input::Bind(nullptr);
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::A));
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_EQ(Input::mousePosition(), Vec3(0));
}

}  // namespace
