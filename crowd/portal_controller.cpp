/*
 * Finds the text on the gate's first child and writes the operator and operand there. Awake
 * prepares the gate's feedback before Start writes the label. Changing either field does not
 * redraw the label; SetItemValue has to be called again.
 */
#include "crowd/portal_controller.h"

#include <limits>

#include "crowd/gate_rule.h"
#include "crowd/player_controller.h"
#include "platform/scene/component_registry.h"
#include "platform/ui/text_mesh.h"
#include "ui/gate_feedback.h"

using namespace platform;

void PortalController::Awake() { gate_feedback::Prepare(*this); }

void PortalController::Start() { SetItemValue(); }

void PortalController::SetItemValue() {
    Transform* first = transform().GetChild(0);
    // Ends up empty when there is no child or it has no TextMesh, and no label is written.
    textTime = Ref<TextMesh>(first ? first->gameObject().GetComponent<TextMesh>() : nullptr);
    if (TextMesh* text = textTime.get()) text->text = GateLabel({typeCalculate, totalCount});
}

std::string PortalController::GetTypeCalculateSign() const { return std::string(GateSign(typeCalculate)); }

void PortalController::RegisterType() {
    ComponentRegistry::Instance()
        .Register<PortalController>("PortalController")
        .Field("typeCalculate", &PortalController::typeCalculate)
        .Field("totalCount", &PortalController::totalCount, std::numeric_limits<std::int32_t>::min(),
               PlayerController::kMaxCrowd)
        .Method("SetItemValue", &PortalController::SetItemValue);
}
