/*
 * Drives pointer input through whole frames and checks which UI object receives it. A press and a
 * release go into the input state, the world step turns them into clicks, and a counter bound to
 * each button's onClick records the result. Around that path the tests cover stacking order within
 * and between canvases, raycasts asked for directly, changes to listeners during an event, and
 * lookup of buttons by name. Clicks need a stepped frame, while raycasts and the button's pressed
 * state can be read between frames.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/text.h"
#include "platform/ui/ui_queries.h"
#include "support/allocation_counter.h"
#include "ui_fixture.h"

using namespace platform;

namespace {

// A 1080×1920 canvas with "Play" at (100,100)-(300,200) labelled by a child Text, and
// nothing else on screen.
struct ClickScene : ui_test::UiScene {
    // Canvas and play initialise in the order they are declared, canvas first, since the button is
    // parented to it. The label covers (150,125)-(250,175) on screen, and a hit there has to find
    // its way up to the button.
    ClickScene() : canvas(MakeCanvas()), play(MakeButton(canvas, "Play", {100, 100}, {200, 100}, clicks)) {
        GameObject& label = MakeElement(play.gameObject(), "Label", {50, 25}, {100, 50});
        label.AddComponent<Text>().text = "PLAY";
    }

    GameObject& canvas;
    int clicks = 0;
    Button& play;
};

class ClickTest : public ::testing::Test, public ClickScene {};

// One way of tapping, run on a scene of its own, and the number of clicks it should leave.
struct ClickCase {
    std::string name;
    std::function<void(ClickScene&)> act;
    int expected;
};

TEST(Click, ReachesTheButtonOnlyWhenDownAndUpLandOnIt) {
    // The first point lies on the label's left edge, which counts as inside; alsoOn is on the
    // button but off the label, so moving between them changes the object hit without leaving the
    // button.
    const Vec2 on{150, 150}, onLabel{200, 150}, off{600, 600}, alsoOn{290, 190};
    const std::vector<ClickCase> cases = {
        {"down and up on it", [=](ClickScene& t) { t.Tap(on); }, 1},
        {"moved but still on it", [=](ClickScene& t) { t.Tap(on, alsoOn); }, 1},
        {"on its label", [=](ClickScene& t) { t.Tap(onLabel); }, 1},
        {"within one frame",
         [=](ClickScene& t) {
             // Both events arrive before a single step, so the press must not be lost to the
             // release that follows it.
             t.Frame([&] {
                 t.input.PointerDown(on);
                 t.input.PointerUp(on);
             });
         },
         1},
        {"up elsewhere", [=](ClickScene& t) { t.Tap(on, off); }, 0},
        {"down elsewhere", [=](ClickScene& t) { t.Tap(off, on); }, 0},
        {"right edge is outside",
         [=](ClickScene& t) {
             // The button spans x from 100 up to, but not including, 100 + 200 = 300.
             t.Tap({300, 150});
         },
         0},
        {"canvas inactive",
         [=](ClickScene& t) {
             t.canvas.SetActive(false);
             t.Tap(on);
         },
         0},
        {"canvas disabled",
         [=](ClickScene& t) {
             t.canvas.GetComponent<Canvas>()->SetEnabled(false);
             t.Tap(on);
         },
         0},
        {"not interactable",
         [=](ClickScene& t) {
             t.play.interactable = false;
             t.Tap(on);
         },
         0},
        {"button disabled",
         [=](ClickScene& t) {
             t.play.SetEnabled(false);
             t.Tap(on);
         },
         0},
        {"made inactive between down and up",
         [=](ClickScene& t) {
             // Two separate frames, so the press is already taken in by the time the button goes
             // inactive.
             t.Frame([&] { t.input.PointerDown(on); });
             t.play.gameObject().SetActive(false);
             t.Frame([&] { t.input.PointerUp(on); });
         },
         0},
        {"event system placed but off",
         [=](ClickScene& t) {
             // The cases without any EventSystem object do click; one that is present but disabled
             // turns clicks off.
             t.world.CreateObject("ES").AddComponent<EventSystem>().SetEnabled(false);
             t.Tap(on);
         },
         0},
        {"event system on",
         [=](ClickScene& t) {
             t.world.CreateObject("ES").AddComponent<EventSystem>();
             t.Tap(on);
         },
         1},
    };
    for (const auto& c : cases) {
        // A new scene for each case: its constructor binds the display and input, and its
        // destructor unbinds them before the next one is made.
        ClickScene t;
        c.act(t);
        t.Frame([] {});  // a quiet frame after must not click again
        EXPECT_EQ(t.clicks, c.expected) << c.name;
    }
}

TEST_F(ClickTest, AButtonIsHeldDownFromThePressUntilThePointerComesUp) {
    EXPECT_FALSE(play.isPressed());
    Frame([&] { input.PointerDown({150, 150}); });
    EXPECT_TRUE(play.isPressed());
    Frame([&] { input.PointerMove({600, 600}); });
    EXPECT_TRUE(play.isPressed()) << "still held where it went down";
    Frame([&] { input.PointerUp({600, 600}); });
    EXPECT_FALSE(play.isPressed());
    EXPECT_EQ(clicks, 0);
    Frame([&] { input.PointerDown({600, 600}); });
    EXPECT_FALSE(play.isPressed()) << "a press elsewhere";
    Frame([&] { input.PointerUp({600, 600}); });
    Frame([&] { input.PointerDown({150, 150}); });
    // No frame follows, so isPressed() has to take interactable into account when asked.
    play.interactable = false;
    EXPECT_FALSE(play.isPressed()) << "a button that cannot be clicked does not look pressed";
}

TEST_F(ClickTest, TopmostButtonTakesTheClick) {
    int lowerClicks = 0, upperClicks = 0, overlayClicks = 0;
    MakeButton(canvas, "Lower", {500, 500}, {200, 200}, lowerClicks);
    MakeButton(canvas, "Upper", {550, 550}, {200, 200}, upperClicks);  // later sibling: drawn on top
    // The point is inside both: Lower spans 500 to 700 and Upper 550 to 750 on each axis.
    Tap({600, 600});
    EXPECT_EQ(lowerClicks, 0);
    EXPECT_EQ(upperClicks, 1);

    // A canvas made first but sorted higher covers the one above, whatever the creation order.
    GameObject& overlay = MakeCanvas("Overlay", 5);
    MakeButton(overlay, "Dialog", {0, 0}, {1080, 1920}, overlayClicks);
    // Below the overlay's 5, so the dialog that fills the screen takes the tap; at 6 further down,
    // Upper is on top again.
    canvas.GetComponent<Canvas>()->sortingOrder = 4;
    Tap({600, 600});
    EXPECT_EQ(upperClicks, 1);
    EXPECT_EQ(overlayClicks, 1);
    canvas.GetComponent<Canvas>()->sortingOrder = 6;
    Tap({600, 600});
    EXPECT_EQ(upperClicks, 2);
}

TEST_F(ClickTest, ImageAboveAButtonBlocksItUnlessItIgnoresRaycasts) {
    // Added after Play under the same canvas, so it lies over the button and takes the hit
    // although it has no click handler.
    auto& shade = MakeElement(canvas, "Shade", {0, 0}, {1080, 1920}).AddComponent<Image>();
    Tap({150, 150});
    EXPECT_EQ(clicks, 0);
    shade.raycastTarget = false;
    Tap({150, 150});
    EXPECT_EQ(clicks, 1);
}

TEST_F(ClickTest, RaycastAllListsTopmostFirst) {
    GameObject& top = MakeCanvas("Top", 1);
    MakeElement(top, "Hint", {140, 140}, {20, 20}).AddComponent<Image>();
    std::vector<GameObject*> hits;
    // The canvas sorted at 1 comes before the one at 0, and within a canvas a child comes before
    // its parent: Hint, then Label, then Play.
    EventSystem::RaycastAll({150, 150}, hits);
    std::vector<std::string> names;
    for (GameObject* o : hits) names.push_back(o->name());
    EXPECT_EQ(names, (std::vector<std::string>{"Hint", "Label", "Play"}));

    EventSystem::RaycastAll({1000, 1000}, hits);
    EXPECT_TRUE(hits.empty()) << "cleared before filling";
}

TEST_F(ClickTest, PointerOverUi) {
    Frame([&] { input.PointerDown({150, 150}); });
    EXPECT_TRUE(EventSystem::IsPointerOverGameObject());
    Frame([&] { input.PointerMove({600, 600}); });
    EXPECT_FALSE(EventSystem::IsPointerOverGameObject());
}

TEST_F(ClickTest, ListenerMayRemoveListenersWhileTheEventRuns) {
    int later = 0;
    // Runs before the listener that counts in later. The first tap must still reach that one,
    // since the run goes over copies; the second tap finds no listeners, so both counters stay at
    // 1.
    play.onClick.AddListener([this] { play.onClick.RemoveAllListeners(); });
    play.onClick.AddListener([&later] { ++later; });
    Tap({150, 150});
    Tap({150, 150});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(later, 1);
}

// The runs share one set of copies; an event raised from a listener of another must run over
// its own, and the outer run must still reach the rest of its listeners.
TEST_F(ClickTest, AnEventRaisedInsideAListenerRunsItsOwnListenersAndTheOuterRunGoesOn) {
    UiEvent inner;
    std::vector<std::string> calls;
    // Room for all the names to come, so that the allocation count at the end measures the event
    // and not this vector growing.
    calls.reserve(16);
    for (const char* name : {"inner a", "inner b", "inner c"})
        inner.AddListener([&calls, name] { calls.push_back(name); });
    bool nest = true;
    play.onClick.AddListener([&] {
        calls.push_back("outer");
        if (nest) inner.Invoke();
    });
    play.onClick.AddListener([&calls] { calls.push_back("last"); });
    Tap({150, 150});
    EXPECT_EQ(calls, (std::vector<std::string>{"outer", "inner a", "inner b", "inner c", "last"}));
    EXPECT_EQ(clicks, 1);

    nest = false;  // a press now runs over the shared copies, which kept their room
    const alloc_count::Scope scope;
    // Invoked directly rather than by a tap, which keeps the frame's own work out of the count.
    // The two names added are short enough for std::string's inline storage.
    play.onClick.Invoke();
    EXPECT_EQ(scope.count(), 0u);
}

TEST_F(ClickTest, QueriesFindActiveButtonsAndTheirCentres) {
    EXPECT_EQ(FindButtonByName(world, "Play"), &play.gameObject());
    EXPECT_EQ(FindButtonByName(world, "Label"), nullptr) << "no button there";
    // The middle of (100,100)-(300,200). An object without a RectTransform, such as the plain one
    // below, gives an empty result.
    const auto center = ScreenCenterOf(play.gameObject());
    ASSERT_TRUE(center);
    EXPECT_EQ(*center, Vec2(200, 150));
    EXPECT_FALSE(ScreenCenterOf(world.CreateObject("plain")));

    canvas.SetActive(false);
    EXPECT_EQ(FindButtonByName(world, "Play"), nullptr);
}

}  // namespace
