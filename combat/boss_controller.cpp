#include "combat/boss_controller.h"

#include "core/database.h"
#include "platform/scene/component_registry.h"

using namespace platform;

namespace {
constexpr int kCycle = 12;
constexpr int kLevelsPerBoss = 3;
}  // namespace

int BossController::StageFor(std::int32_t currentLevel) {
    // Euclidean remainder, so a damaged negative level still names one of the four bosses.
    const int r = currentLevel % kCycle;
    return (r < 0 ? r + kCycle : r) / kLevelsPerBoss;
}

void BossController::Awake() { LoadBossStatus(); }

void BossController::LoadBossStatus() {
    for (const ObjectHandle& skin : arSkin) {
        if (GameObject* o = skin.get()) o->SetActive(false);
    }
    const std::int32_t level = Database::instance ? Database::instance->database.currentLevel : 0;
    const auto k = static_cast<std::size_t>(StageFor(level));
    if (k < arSkin.size()) {
        if (GameObject* o = arSkin[k].get()) o->SetActive(true);
    }
    // A boss with fewer stages than the cycle keeps its hit points rather than reading past the end.
    if (k < arHP.size()) {
        maxHP = arHP[k];
        currentHP = arHP[k];
    }
}

void BossController::RegisterType() {
    ComponentRegistry::Instance()
        .Register<BossController>("BossController")
        .Field("currentHP", &BossController::currentHP)
        .Field("maxHP", &BossController::maxHP)
        .Field("arSkin", &BossController::arSkin)
        .Field("arHP", &BossController::arHP)
        .Method("LoadBossStatus", &BossController::LoadBossStatus);
}
