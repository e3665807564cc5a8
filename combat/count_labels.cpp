/*
 * Places the head-count labels in screen space, one after another, so that an earlier label has
 * first claim on the room. LateUpdate drives everything: when the GameManager has changed, Scan
 * collects the level's labels, gates and interface texts and creates one label per enemy group and
 * squad. Each frame then rebuilds `taken_` from gate labels and visible texts, and Track fits the
 * two crowd halves and the enemy labels around it, adding each rectangle it settles on. Refresh
 * must run before Track for an enemy label, because it sets the count, the visibility and the rest
 * position Track starts from.
 */
#include "combat/count_labels.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "combat/enemy_controller.h"
#include "combat/enemy_group_controller.h"
#include "combat/enemy_group_ending_controller.h"
#include "core/game_manager.h"
#include "crowd/player_controller.h"
#include "crowd/portal_controller.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/world.h"
#include "platform/ui/text.h"
#include "platform/ui/text_mesh.h"
#include "ui/label_rects.h"

using namespace platform;

namespace {

// Heights a label may take over its rest, nearest first; the halves' labels have room to give
// way both up and down, an enemy's only upward.
constexpr float kHalfLifts[] = {0.0f, 0.7f, -0.7f, 1.4f, -1.4f, 2.1f, 2.8f};
constexpr float kEnemyLifts[] = {0.0f, 0.6f, 1.2f, 1.8f};
// Used when no child of a group has a mesh renderer to take a colour from.
const Color kEnemyRed{0.88f, 0.19f, 0.19f, 1.0f};

// Grows a rectangle evenly about its centre: min (10, 10) and size (20, 8) grown by 6 give min (4,
// 4) and size (32, 20).
Rect Grown(const Rect& r, float by) { return {r.min - Vec2(by), r.size + Vec2(2.0f * by)}; }

}  // namespace

// Rebuilds all cached references for the current GameManager. It walks every object in the world,
// so LateUpdate calls it only when the manager's handle differs from `scannedFor_`.
void CountLabels::Scan() {
    GameManager* gm = GameManager::Instance;
    scannedFor_ = gm ? gm->gameObject().handle() : ObjectHandle{};
    const World& world = gameObject().world();
    if (PlayerController* crowd = PlayerController::Instance) {
        for (auto [placed, label] :
             {std::pair{&left_, crowd->textCountLeft}, std::pair{&right_, crowd->textCountRight}}) {
            placed->label = label;
            // The rest must be the unlifted position, since Track adds each lift to it.
            if (TextMesh* l = label.get()) placed->rest = l->transform().localPosition();
        }
    }
    gateLabels_.clear();
    std::vector<PortalController*> gates;
    world.FindObjectsOfType(gates);
    // A gate finds its label only when it starts, so look where it will: on its first child.
    for (const PortalController* gate : gates) {
        const Transform& t = gate->transform();
        if (t.childCount() == 0) continue;
        if (TextMesh* label = t.GetChild(0)->gameObject().GetComponent<TextMesh>()) gateLabels_.emplace_back(label);
    }
    hudTexts_.clear();
    // Inactive ones too: popups and panels come and go.
    world.ForEachObject([&](const GameObject& o) {
        if (Text* text = o.GetComponent<Text>()) hudTexts_.emplace_back(text);
    });

    // Clearing the list only drops the references, so labels from the previous scan that still
    // exist are switched off first.
    for (EnemyLabel& e : enemies_) {
        if (TextMesh* l = e.placed.label.get()) l->gameObject().SetActive(false);
    }
    enemies_.clear();
    auto make = [&](GameObject& group) {
        GameObject& o = gameObject().world().CreateObject(group.name() + " Count");
        auto& label = o.AddComponent<TextMesh>();
        label.characterSize = 0.16f;
        label.fontSize = 48;
        label.fontStyle = FontStyle::Bold;
        label.anchor = TextAnchor::LowerCenter;
        label.color = kEnemyRed;
        // The enemies' own colour, from the first of them that has a body.
        const Transform& t = group.transform();
        for (int i = 0; i < t.childCount(); ++i) {
            if (const auto* body = t.GetChild(i)->gameObject().GetComponentInChildren<MeshRenderer>(true)) {
                label.color = body->color();
                // The label stays opaque even when the body's colour is translucent.
                label.color.a = 1.0f;
                break;
            }
        }
        // The caller sets exactly one of `group` and `squad`, and Refresh picks its way of
        // counting by which of them resolves.
        EnemyLabel e;
        e.placed.label = Ref<TextMesh>(&label);
        return e;
    };
    std::vector<EnemyGroupController*> groups;
    world.FindObjectsOfType(groups);
    for (EnemyGroupController* g : groups) {
        EnemyLabel e = make(g->gameObject());
        e.group = Ref<EnemyGroupController>(g);
        enemies_.push_back(std::move(e));
    }
    std::vector<EnemyGroupEndingController*> squads;
    world.FindObjectsOfType(squads);
    for (EnemyGroupEndingController* s : squads) {
        EnemyLabel e = make(s->gameObject());
        e.squad = Ref<EnemyGroupEndingController>(s);
        enemies_.push_back(std::move(e));
    }
}

// A track group is counted afresh from its active children, while the squad's number comes from
// its own `countEnemy`. When both references are gone, `group` stays null and the label is
// switched off.
bool CountLabels::Refresh(EnemyLabel& enemy, float crowdZ, bool ending) {
    TextMesh* label = enemy.placed.label.get();
    if (!label) return false;
    std::int32_t alive = 0;
    Vec3 middle{0.0f};
    const Transform* group = nullptr;
    if (const EnemyGroupController* g = enemy.group.get()) {
        group = &g->transform();
        // Track enemies are the group's children; the dead ones are switched off.
        for (int i = 0; i < group->childCount(); ++i) {
            const GameObject& child = group->GetChild(i)->gameObject();
            if (!child.activeInHierarchy() || !child.GetComponent<EnemyController>()) continue;
            ++alive;
            middle += child.transform().position();
        }
        // Passed, or left standing when the ending starts: no longer in the player's way.
        if (ending) alive = 0;
    } else if (const EnemyGroupEndingController* s = enemy.squad.get()) {
        group = &s->transform();
        for (const ObjectHandle& h : s->listEnemyEnding) {
            if (const GameObject* o = h.get(); o && o->activeInHierarchy()) middle += o->transform().position();
        }
        // An empty list shows no label even if `countEnemy` is above zero, as happens when the
        // squad's enemy template fails to load.
        alive = s->listEnemyEnding.empty() ? 0 : s->countEnemy;
        if (!s->listEnemyEnding.empty()) middle /= static_cast<float>(s->listEnemyEnding.size());
    }
    // Averages track groups only, since the squad's sum was divided above. With nobody alive the
    // group's own position is used, which also avoids dividing by zero.
    if (group && enemy.group) middle = alive > 0 ? middle / static_cast<float>(alive) : group->position();
    // With the crowd at z 10 and `showWithin` at 40, a middle strictly between 9.5 and 50 is
    // shown.
    const bool show = group && group->gameObject().activeInHierarchy() && alive > 0 && middle.z > crowdZ - 0.5f &&
                      middle.z < crowdZ + showWithin;
    label->gameObject().SetActive(show);
    if (!show) return false;
    const std::string text = std::to_string(alive);
    if (label->text != text) label->text = text;
    label->transform().SetPosition(middle + Vec3(0.0f, enemyLabelHeight, 0.0f));
    // The label was placed in world space, but Track works with local offsets, so the result is
    // read back as a local position.
    enemy.placed.rest = label->transform().localPosition();
    return true;
}

bool CountLabels::Free(const Rect& rect) const {
    return std::none_of(taken_.begin(), taken_.end(), [&](const Rect& r) { return Overlap(rect, r); });
}

// A label for which no rectangle can be estimated blocks nothing.
void CountLabels::AddObstacle(const TextMesh& label, const Camera& camera) {
    if (const auto r = EstimateLabelRect(label, camera)) taken_.push_back(Grown(*r, marginPixels));
}

// Tries each lift in turn and keeps the free one closest to last frame's. If 0 and 0.7 are both
// free and the label last stood at 0.7, 0 is accepted first and 0.7 then replaces it. On a tie the
// earlier entry wins, so from 0 a half's label prefers 0.7 to -0.7.
void CountLabels::Track(Placed& placed, const float* lifts, std::size_t count, const Camera& camera) {
    TextMesh* label = placed.label.get();
    if (!label || !label->gameObject().activeInHierarchy()) return;
    // Undoes the hiding of an earlier frame, so every frame gets a new try.
    label->SetEnabled(true);
    // Nearest to where it stood last frame, so a label that gave way does not flicker back.
    float best = 0.0f;
    bool found = false;
    std::optional<Rect> bestRect;
    for (std::size_t i = 0; i < count; ++i) {
        const float lift = lifts[i];
        if (found && std::abs(lift - placed.lift) >= std::abs(best - placed.lift)) continue;
        // The label is really moved for each candidate, because the estimate is made from the
        // label itself.
        label->transform().SetLocalPosition(placed.rest + Vec3(0.0f, lift, 0.0f));
        const auto r = EstimateLabelRect(*label, camera);
        if (!r) continue;
        const Rect grown = Grown(*r, marginPixels);
        if (!Free(grown)) continue;
        best = lift;
        bestRect = grown;
        found = true;
    }
    label->transform().SetLocalPosition(placed.rest + Vec3(0.0f, found ? best : placed.lift, 0.0f));
    // A hidden label reserves no space and keeps its old `lift`, so it comes back as near as
    // possible to where it last stood.
    if (!found) {
        label->SetEnabled(false);
        return;
    }
    placed.lift = best;
    taken_.push_back(*bestRect);
}

void CountLabels::LateUpdate() {
    GameManager* gm = GameManager::Instance;
    if (!gm) return;
    if (gm->gameObject().handle() != scannedFor_) Scan();
    const Camera* camera = Camera::main();
    const PlayerController* crowd = PlayerController::Instance;
    if (!camera || !crowd) return;

    // Obstacles must all be in `taken_` before the first Track call, or a label could settle on
    // top of one added later.
    taken_.clear();
    for (const auto& ref : gateLabels_) {
        if (const TextMesh* label = ref.get()) AddObstacle(*label, *camera);
    }
    for (const auto& ref : hudTexts_) {
        const Text* text = ref.get();
        if (!text || !text->enabled() || !text->gameObject().activeInHierarchy() || text->text.empty() ||
            text->color.a <= 0.0f)
            continue;
        if (const auto* rect = text->gameObject().GetComponent<RectTransform>())
            taken_.push_back(Grown(rect->ScreenRect(), marginPixels));
    }
    // Call order is priority: left half, right half, then enemy labels in scan order, track groups
    // before squads.
    Track(left_, kHalfLifts, std::size(kHalfLifts), *camera);
    Track(right_, kHalfLifts, std::size(kHalfLifts), *camera);
    const float crowdZ = crowd->transform().position().z;
    for (EnemyLabel& e : enemies_) {
        // The ending flag is passed on for track groups only, so the squad's label stays up during
        // the final fight.
        if (Refresh(e, crowdZ, crowd->isEnding && !e.squad))
            Track(e.placed, kEnemyLifts, std::size(kEnemyLifts), *camera);
    }
}

// Includes labels that are hidden at the moment, so a caller must check visibility itself.
std::vector<const TextMesh*> CountLabels::Labels() const {
    std::vector<const TextMesh*> out;
    for (const Placed* p : {&left_, &right_}) {
        if (const TextMesh* l = p->label.get()) out.push_back(l);
    }
    for (const EnemyLabel& e : enemies_) {
        if (const TextMesh* l = e.placed.label.get()) out.push_back(l);
    }
    return out;
}

void CountLabels::RegisterType() {
    ComponentRegistry::Instance()
        .Register<CountLabels>("CountLabels")
        .Field("enemyLabelHeight", &CountLabels::enemyLabelHeight)
        .Field("showWithin", &CountLabels::showWithin)
        .Field("marginPixels", &CountLabels::marginPixels);
}
