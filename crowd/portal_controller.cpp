#include "crowd/portal_controller.h"

#include <limits>

#include "crowd/player_controller.h"
#include "platform/scene/component_registry.h"
#include "platform/ui/text_mesh.h"

using namespace platform;

void PortalController::Start() { SetItemValue(); }

void PortalController::SetItemValue() {
    Transform* first = transform().GetChild(0);
    textTime = Ref<TextMesh>(first ? first->gameObject().GetComponent<TextMesh>() : nullptr);
    if (TextMesh* text = textTime.get()) text->text = GetTypeCalculateSign() + std::to_string(totalCount);
}

std::string PortalController::GetTypeCalculateSign() const {
    switch (typeCalculate) {
        case TypeCalculate::Plus: return "+";
        case TypeCalculate::Minus: return "-";
        case TypeCalculate::Multiply: return "x";
        case TypeCalculate::Divide: return "\u00F7";
    }
    return {};
}

void PortalController::RegisterType() {
    ComponentRegistry::Instance()
        .Register<PortalController>("PortalController")
        .Field("typeCalculate", &PortalController::typeCalculate)
        .Field("totalCount", &PortalController::totalCount, std::numeric_limits<std::int32_t>::min(),
               PlayerController::kMaxCrowd)
        .Method("SetItemValue", &PortalController::SetItemValue);
}
