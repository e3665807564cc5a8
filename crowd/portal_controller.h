// PortalController: one arithmetic gate. Shows its operator and operand; the crowd applies it
// (PlayerController::TriggerPortal) when a half's trigger volume enters it.
#pragma once

#include <cstdint>
#include <string>

#include "crowd/type_calculate.h"
#include "platform/scene/component.h"
#include "platform/scene/handle.h"
#include "platform/ui/text_mesh.h"

class PortalController : public platform::Component {
public:
    TypeCalculate typeCalculate = TypeCalculate::Plus;
    std::int32_t totalCount = 0;

    void SetItemValue();
    [[nodiscard]] std::string GetTypeCalculateSign() const;
    [[nodiscard]] const platform::TextMesh* label() const { return textTime.get(); }

    void Awake() override;
    void Start() override;

    static void RegisterType();

private:
    platform::Ref<platform::TextMesh> textTime;
};
