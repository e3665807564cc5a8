// UI components read from template JSON through the real loader.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "platform/scene/load_context.h"
#include "platform/scene/resources.h"
#include "platform/ui/text.h"
#include "platform/ui/text_mesh.h"
#include "platform/ui/ui_queries.h"
#include "ui_fixture.h"

using namespace platform;

namespace {

// Receives scene-bound clicks; its method is found by name through the registry.
struct Popup : Component {
    // Counts calls, so a test can tell a skipped call from one made twice.
    int hidden = 0;
    void Hide() { ++hidden; }
};

class UiLoadingTest : public ui_test::UiTest {
protected:
    // Runs for every test against the one shared registry, so the same registration is repeated.
    // The JSON refers to the type and the method by these two strings.
    UiLoadingTest() { ComponentRegistry::Instance().Register<Popup>("Popup").Method("Hide", &Popup::Hide); }

    // Builds the template into the fixture's world, which its base made the current one, and
    // returns the root object. A template that cannot be read throws LoadError.
    GameObject& Load(const std::string& json) { return Instantiate(Template{"Test/Ui", "ui.json", Json::parse(json)}); }

    // A canvas (with a Popup) holding a "Close" button whose onClick is `onClick`, and a "Popup".
    static std::string CanvasWithClose(const std::string& onClick) {
        // onClick is pasted in unquoted, as raw JSON, so a caller can pass a list or something
        // that is not one. Close must remain the second child and Button its third component: the
        // failure test looks for that position in the error path.
        return R"({"name": "Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}, {"type": "Popup"}],
          "children": [
            {"name": "Popup", "components": [{"type": "RectTransform"}, {"type": "Popup"}]},
            {"name": "Close", "components": [
              {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
               "anchoredPosition": [10, 10], "sizeDelta": [100, 100]},
              {"type": "Image"},
              {"type": "Button", "onClick": )" +
               onClick + R"(}]}]})";
    }
};

TEST_F(UiLoadingTest, SceneBoundListenerCallsTheRegisteredMethodOnAClick) {
    // Target paths start at the template's root, not at the button: "Popup" is the root's child
    // and "." the root itself, which has a Popup component of its own.
    GameObject& canvas = Load(CanvasWithClose(R"([{"target": "Popup", "method": "Hide"},
                                                  {"target": ".", "method": "Hide"}])"));
    auto& root = *canvas.GetComponent<Popup>();
    GameObject& popupObject = canvas.transform().Find("Popup")->gameObject();
    auto& popup = *popupObject.GetComponent<Popup>();

    // Inside Close, which covers (10,10)-(110,110). A single click has to run both entries of the
    // list.
    Tap({50, 50});
    EXPECT_EQ(popup.hidden, 1);
    EXPECT_EQ(root.hidden, 1);

    auto& button = *FindButtonByName(world, "Close")->GetComponent<Button>();
    button.onClick.RemoveAllListeners();
    // Removes the object at once, so its entry has no target when the button is pressed. The popup
    // reference is dangling from here on, which is why its count was checked earlier.
    world.DestroyImmediate(popupObject);
    // Press() reports that the click was accepted even though one of its two targets is gone.
    EXPECT_TRUE(button.Press()) << "scene-bound calls survive RemoveAllListeners";
    EXPECT_EQ(root.hidden, 2) << "a call whose target is gone is skipped";
}

TEST_F(UiLoadingTest, BrokenListenerListsFailTheLoadNamingTheEntry) {
    // A listener list that must not load, with a fragment of the error it should give.
    struct BadCase {
        const char* onClick;
        const char* message;
    };
    // In order: a path that leads nowhere, an object whose Popup lacks the method, an object
    // without a component that has it, a missing field, an extra field, and a single object where
    // a list belongs.
    const BadCase cases[] = {
        {R"([{"target": "Nowhere", "method": "Hide"}])", "no object at 'Nowhere'"},
        {R"([{"target": "Popup", "method": "Show"}])", "has a method 'Show'"},
        {R"([{"target": "Close", "method": "Hide"}])", "has a method 'Hide'"},
        {R"([{"method": "Hide"}])", "needs \"target\""},
        {R"([{"target": "Popup", "method": "Hide", "arg": 1}])", "unknown field 'arg'"},
        {R"({"target": "Popup", "method": "Hide"})", "expected a list"},
    };
    for (const auto& c : cases) {
        // Taken for each case, because objects created before the bad entry is found have to be
        // removed again when the load fails.
        const std::size_t before = world.objectCount();
        try {
            Load(CanvasWithClose(c.onClick));
            // Reached only when nothing was thrown; it records the failure and lets the remaining
            // cases run.
            ADD_FAILURE() << c.onClick << " loaded";
        } catch (const LoadError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find(c.message), std::string::npos) << what;
            // Indexes count from zero: the second child is Close and its third component is the
            // Button.
            EXPECT_NE(what.find("/children/1/components/2/onClick"), std::string::npos) << what;
        }
        EXPECT_EQ(world.objectCount(), before) << "nothing left behind: " << c.onClick;
    }
}

TEST_F(UiLoadingTest, EveryComponentReadsItsFields) {
    // One template holds all the component types, each given values that are compared field by
    // field below.
    GameObject& root = Load(R"({"name": "Canvas", "components": [
        {"type": "RectTransform"}, {"type": "Canvas", "sortingOrder": 3},
        {"type": "CanvasScaler", "uiScaleMode": "ScaleWithScreenSize", "referenceResolution": [720, 1280],
         "matchWidthOrHeight": 1, "scaleFactor": 2},
        {"type": "EventSystem"}],
      "children": [
        {"name": "Label", "components": [{"type": "RectTransform"}, {"type": "Text", "text": "Level 3",
          "fontSize": 60, "color": "#ff0000", "alignment": "MiddleCenter", "bestFit": true, "raycastTarget": false}]},
        {"name": "Bar", "components": [{"type": "RectTransform"}, {"type": "Image", "sprite": "UI/bar",
          "imageType": "Filled", "fillMethod": "Horizontal", "fillOrigin": 1, "fillClockwise": false,
          "fillAmount": 3, "color": [0, 1, 0, 0.5], "raycastTarget": false}]},
        {"name": "Go", "components": [{"type": "RectTransform"}, {"type": "Button", "interactable": false}]},
        {"name": "World label", "components": [{"type": "TextMesh", "text": "+5", "color": "#00ff00",
          "characterSize": 0.2, "fontSize": 40, "anchor": "LowerCenter"}]}]})");

    EXPECT_EQ(root.GetComponent<Canvas>()->sortingOrder, 3);
    const auto& scaler = *root.GetComponent<CanvasScaler>();
    EXPECT_EQ(scaler.referenceResolution, Vec2(720, 1280));
    // The height ratio, 1920 / 1280, as the match is 1. The scaleFactor of 2 in the JSON has no
    // say in this mode.
    EXPECT_FLOAT_EQ(root.GetComponent<Canvas>()->scaleFactor(), 1.5f);
    ASSERT_TRUE(root.GetComponent<EventSystem>());

    const auto& text = *root.transform().Find("Label")->gameObject().GetComponent<Text>();
    EXPECT_EQ(text.text, "Level 3");
    EXPECT_EQ(text.fontSize, 60);
    // Six hex digits carry no alpha, which becomes 1; the four-number list used for the image
    // gives its alpha explicitly.
    EXPECT_EQ(text.color, Color(1, 0, 0, 1));
    EXPECT_EQ(text.alignment, TextAnchor::MiddleCenter);
    EXPECT_TRUE(text.bestFit);
    EXPECT_FALSE(text.raycastTarget);

    const auto& image = *root.transform().Find("Bar")->gameObject().GetComponent<Image>();
    EXPECT_EQ(image.sprite, "UI/bar");
    EXPECT_EQ(image.type, ImageType::Filled);
    EXPECT_EQ(image.fillMethod, FillMethod::Horizontal);
    EXPECT_EQ(image.fillOrigin, 1);
    EXPECT_FALSE(image.fillClockwise);
    // The template asks for 3; loading keeps the same 0 to 1 range as SetFillAmount().
    EXPECT_FLOAT_EQ(image.fillAmount(), 1.0f) << "clamped as it loads";
    EXPECT_EQ(image.color, Color(0, 1, 0, 0.5f));

    EXPECT_FALSE(root.transform().Find("Go")->gameObject().GetComponent<Button>()->interactable);

    // This label has no RectTransform: TextMesh loads on an object without one.
    const auto& mesh = *root.transform().Find("World label")->gameObject().GetComponent<TextMesh>();
    EXPECT_EQ(mesh.text, "+5");
    EXPECT_EQ(mesh.color, Color(0, 1, 0, 1));
    EXPECT_FLOAT_EQ(mesh.characterSize, 0.2f);
    EXPECT_EQ(mesh.fontSize, 40);
    EXPECT_EQ(mesh.anchor, TextAnchor::LowerCenter);
}

TEST_F(UiLoadingTest, BadFieldValuesAreRejected) {
    // A number outside the accepted range and two names that are not among the known values; each
    // must fail the load rather than fall back to a default.
    const char* components[] = {
        R"({"type": "Image", "fillOrigin": 4})",
        R"({"type": "Image", "fillMethod": "Radial90"})",
        R"({"type": "Text", "alignment": "Centre"})",
    };
    for (const char* component : components) {
        // The component is the only one in its template, so no other component can be the cause of
        // the error.
        EXPECT_THROW(Load(std::string(R"({"components": [)") + component + "]}"), LoadError) << component;
    }
}

TEST(ImageFill, AmountIsClampedToZeroToOne) {
    struct FillCase {
        float in, out;
    };
    // The last row needs care in the clamp: comparisons with NaN are false, so a plain std::clamp
    // would hand it back unchanged. It has to become 0.
    const FillCase cases[] = {
        {-0.5f, 0.0f},
        {0.0f, 0.0f},
        {0.25f, 0.25f},
        {1.0f, 1.0f},
        {1.5f, 1.0f},
        {std::numeric_limits<float>::infinity(), 1.0f},
        {std::numeric_limits<float>::quiet_NaN(), 0.0f},
    };
    // One image is reused without a reset, so each amount must replace the previous one
    // completely.
    Image image;
    for (const auto& c : cases) {
        image.SetFillAmount(c.in);
        EXPECT_EQ(image.fillAmount(), c.out) << c.in;
    }
}

}  // namespace
