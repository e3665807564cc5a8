/*
 * Ties the field names used in scene data to members of the UI components, within the registry
 * passed in. Plain fields are bound by member pointer, while two of Image's go through small
 * readers because one needs a setter and the other a range check.
 */
#include "platform/ui/ui_module.h"

#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/text_mesh.h"

namespace platform {

namespace {

// Goes through SetFillAmount instead of writing a member, so a loaded amount gets the same
// treatment as one set from code.
void ReadFillAmount(Image& image, const Json& v, LoadContext& ctx) {
    float amount = 1.0f;
    FieldCodec<float>::Read(v, amount, ctx);
    image.SetFillAmount(amount);
}

// The value is stored first and tested afterwards: 0 and 3 pass, -1 and 4 fail the load.
void ReadFillOrigin(Image& image, const Json& v, LoadContext& ctx) {
    FieldCodec<int>::Read(v, image.fillOrigin, ctx);
    if (image.fillOrigin < 0 || image.fillOrigin > 3) ctx.Fail("a fill origin is 0 to 3");
}

}  // namespace

// The strings are the data format. A C++ member can be renamed freely, but changing its string
// breaks data that uses the old one.
void RegisterUiComponents(ComponentRegistry& registry) {
    registry.Register<RectTransform>("RectTransform")
        .Field("anchorMin", &RectTransform::anchorMin)
        .Field("anchorMax", &RectTransform::anchorMax)
        .Field("pivot", &RectTransform::pivot)
        .Field("anchoredPosition", &RectTransform::anchoredPosition)
        .Field("sizeDelta", &RectTransform::sizeDelta);
    registry.Register<Canvas>("Canvas").Field("sortingOrder", &Canvas::sortingOrder);
    registry.Register<CanvasScaler>("CanvasScaler")
        .Field("uiScaleMode", &CanvasScaler::uiScaleMode)
        .Field("referenceResolution", &CanvasScaler::referenceResolution)
        .Field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight)
        .Field("scaleFactor", &CanvasScaler::scaleFactor);
    // Members of Graphic are named through the derived type so the builder sees Text / Image.
    registry.Register<Text>("Text")
        .Field("text", &Text::text)
        .Field("fontSize", &Text::fontSize)
        .Field("fontStyle", &Text::fontStyle)
        .Field<Color>("color", &Text::color)
        .Field("alignment", &Text::alignment)
        .Field("bestFit", &Text::bestFit)
        .Field<bool>("raycastTarget", &Text::raycastTarget);
    // These members are TextMesh's own, so color needs no explicit value type here, unlike in Text
    // and Image.
    registry.Register<TextMesh>("TextMesh")
        .Field("text", &TextMesh::text)
        .Field("color", &TextMesh::color)
        .Field("characterSize", &TextMesh::characterSize)
        .Field("fontSize", &TextMesh::fontSize)
        .Field("fontStyle", &TextMesh::fontStyle)
        .Field("anchor", &TextMesh::anchor);
    registry.Register<Image>("Image")
        .Field<Color>("color", &Image::color)
        .Field("sprite", &Image::sprite)
        // The loader reads "type" as the component's name, so data spells this one imageType.
        .Field("type", &Image::type)
        .Field("imageType", &Image::type)
        .Field("fillMethod", &Image::fillMethod)
        .Custom("fillOrigin", ReadFillOrigin)
        .Field("fillClockwise", &Image::fillClockwise)
        .Custom("fillAmount", ReadFillAmount)
        .Field("cornerRadius", &Image::cornerRadius)
        .Field<bool>("raycastTarget", &Image::raycastTarget);
    // onClick is a list of bound calls, whose targets are looked up after the object tree is
    // built.
    registry.Register<Button>("Button").Field("interactable", &Button::interactable).Field("onClick", &Button::onClick);
    // Has no fields to set, but needs its name here so that data can place one.
    registry.Register<EventSystem>("EventSystem");
}

}  // namespace platform
