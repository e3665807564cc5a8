/*
 * Runs the crowd down the track and changes its two halves through swipes and gates. Each frame
 * Update moves the crowd or, at the end point, hands over to an ending; until then a held pointer
 * goes through Swipe to JumpBatch, which sends members across. Gates enter through TriggerPortal,
 * which spawns pooled members or takes them out through RemoveFromHalf. Both routes change the
 * totals first and then call UpdateTextCount, which counts the labels up or down to them. Start
 * has to run before all this, as it sets the first totals, the member scale and the ending slots.
 */
#include "crowd/player_controller.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

#include "core/database.h"
#include "core/game_manager.h"
#include "core/scr_pool.h"
#include "crowd/char_controller.h"
#include "crowd/gate_rule.h"
#include "crowd/portal_controller.h"
#include "platform/anim/animator.h"
#include "platform/input/input.h"
#include "platform/nav/nav_agent.h"
#include "platform/render/camera.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/world.h"
#include "platform/sys/console.h"
#include "platform/sys/numeric.h"
#include "platform/sys/random.h"
#include "platform/tween/tween.h"
#include "platform/ui/event_system.h"
#include "platform/ui/text_mesh.h"
#include "ui/game_ui_manager.h"
#include "ui/gate_feedback.h"
#include "ui/hit_flash.h"
#include "ui/sound_controller.h"

using namespace platform;

namespace {
constexpr float kPi = 3.1415927f;
constexpr float kRepeatSeconds = 0.05f;
constexpr float kHopHeight = 0.5f;
constexpr float kHopSeconds = 0.2f;
constexpr float kHopStagger = 0.05f;
constexpr float kLeftShotDelay = 0.2f;
constexpr int kPoolPrefill = 150;

// Reads the scale from the template's root JSON. No template, or a scale that is not an array of
// three numbers, gives 1 on each axis.
Vec3 TemplateScale(const TemplateRef& source) {
    if (!source) return Vec3{1.0f};
    const Json& scale = source->root.contains("scale") ? source->root["scale"] : Json();
    if (!scale.is_array() || scale.size() != 3) return Vec3{1.0f};
    for (const auto& v : scale) {
        if (!v.is_number()) return Vec3{1.0f};
    }
    return {scale[0].get<float>(), scale[1].get<float>(), scale[2].get<float>()};
}

// Sets left from the sign of x and returns true. At exactly 0 it returns false and leaves left
// alone: the gate stands on the centre line and belongs to neither half.
bool OnSide(float x, bool& left) {
    if (x < 0.0f) left = true;
    else if (x > 0.0f) left = false;
    else return false;
    return true;
}
}  // namespace

void PlayerController::Start() {
    Singleton::Claim(*this);
    // The leader counts as the left half, which matches the default of CharController::isLeft.
    totalCountLeft = 1;
    totalCountRight = 0;
    mainCamera = Ref<Camera>(Camera::main());
    if (!listChars.empty()) {
        if (CharController* leader = listChars.front().get(); leader && leader->anim) leader->anim->Play("Idle");
        // The leader comes with the scene, not the warmed pool: its flash is made here, at load.
        if (CharController* leader = listChars.front().get()) HitFlash::Prepare(leader->gameObject());
    }
    BuildEndingSlots();
    memberScale_ = TemplateScale(templateCharacter);
    // Room for the crowd at load: gates add members as children and to the list in play.
    constexpr std::size_t kCrowdRoom = 256;  // the bot's largest crowd on any layout was 108
    transform().ReserveChildren(static_cast<std::size_t>(transform().childCount()) + kCrowdRoom);
    // Room, not a limit: the list may grow past this up to maxCrowd, at the price of a
    // reallocation during play.
    listChars.reserve(kCrowdRoom);
    uiHits_.reserve(16);
    walkPath_.reserve(platform::TweenManager::kReservedPathPoints);
}

void PlayerController::OnDestroy() { Singleton::Release(*this); }

// Fills listEndingPos with 51 places in six rows, from z 1.25 back to 0, alternating 9 and 8 wide.
// Each row fills from the middle outwards, odd j going to the left: a wide row gives x = 0, -0.3,
// 0.3, -0.6 and so on, a narrow one 0.15, -0.15, 0.45, -0.45. The narrow rows thus stand in the
// gaps of the wide ones.
void PlayerController::BuildEndingSlots() {
    constexpr float kRowZ[6] = {1.25f, 1.0f, 0.75f, 0.5f, 0.25f, 0.0f};
    for (int row = 0; row < 6; ++row) {
        const bool wide = row % 2 == 0;
        const int slots = wide ? 9 : 8;
        for (int j = 0; j < slots; ++j) {
            float x = wide ? static_cast<float>((j + 1) / 2) * 0.3f : static_cast<float>(j / 2) * 0.3f + 0.15f;
            if (j % 2 == 1) x = -x;
            listEndingPos.push_back({x, 0.0f, kRowZ[row]});
        }
    }
}

void PlayerController::Update() {
    if (isStart && !isEnding) {
        Transform* end = GameManager::Instance ? GameManager::Instance->pointEnd.get() : nullptr;
        // Without an end point the crowd keeps running and no ending begins.
        if (!end || transform().position().z < end->position().z) {
            transform().Translate({0.0f, 0.0f, moveSpeed * Time::deltaTime()});
        } else {
            if (GameUIManager* ui = GameUIManager::Instance) {
                if (GameObject* progress = ui->goLevelProgress.get()) progress->SetActive(false);
            }
            const std::int32_t level = Database::instance ? Database::instance->database.currentLevel : 0;
            // currentLevel counts from 0, so levels 0 and 1 end with the squad and level 2 with
            // the boss, then the pattern repeats. Without a database the level reads as 0, which
            // gives the squad.
            if (SaturatingAdd(level, 1) % 3 != 0) ShowEndingFight();
            else ShowEndingBoss();
        }
    }
    // Not tied to isStart, so a swipe can move members before the run begins.
    if (!IsMouseOverUI() && !isEnding) Swipe();
}

// Turns a held pointer into hops. The first sideways move after a press hops at once; after that
// the isSwipe flags remember the direction, so holding the pointer still keeps sending batches
// until the button is released.
void PlayerController::Swipe() {
    const Vec3 mouse = Input::mousePosition();
    const Vec2 pointer{mouse.x, mouse.y};
    if (Input::GetMouseButtonDown(0)) {
        firstPressPos = pointer;
        timeTap = 0.0f;
        isFirstTap = true;
    }
    if (Input::GetMouseButton(0)) {
        secondPressPos = pointer;
        const Vec2 move = secondPressPos - firstPressPos;
        const float length = std::sqrt(move.x * move.x + move.y * move.y);
        // A pointer that has not moved has length 0; the check avoids dividing by it and leaves no
        // direction.
        currentSwipe = length > 0.0f ? move / length : Vec2{0.0f};
        // The swipe is a unit vector, so this accepts directions within 30 degrees of horizontal:
        // (0.9, 0.43) counts, (0.8, 0.6) does not.
        const bool level = currentSwipe.y > -0.5f && currentSwipe.y < 0.5f;

        const auto step = [&](bool toLeft) {
            if (isFirstTap) {
                JumpBatch(toLeft);
                isFirstTap = false;
            } else {
                timeTap += Time::deltaTime();
                // Limits the repeat rate while held. With frames of 0.02 s the sum goes 0.02,
                // 0.04, 0.06, so every third frame sends a batch.
                if (timeTap > kRepeatSeconds) {
                    JumpBatch(toLeft);
                    timeTap = 0.0f;
                }
            }
            // The next frame measures from here, so a change of direction shows at once instead of
            // having to undo the whole earlier drag.
            firstPressPos = pointer;
        };
        if ((currentSwipe.x < 0.0f && level) || (isSwipeLeft && !isSwipeRight)) {
            Console::Log("left swipe");
            isSwipeLeft = true;
            isSwipeRight = false;
            step(true);
        }
        if ((currentSwipe.x > 0.0f && level) || (isSwipeRight && !isSwipeLeft)) {
            Console::Log("right swipe");
            isSwipeRight = true;
            isSwipeLeft = false;
            step(false);
        }
    }
    if (Input::GetMouseButtonUp(0)) {
        isFirstTap = false;
        isSwipeLeft = false;
        isSwipeRight = false;
    }
}

void PlayerController::JumpToLeft() { JumpBatch(true); }
void PlayerController::JumpToRight() { JumpBatch(false); }

// Sends up to charPerJump members of the other half across, in list order, skipping those already
// hopping or falling. The totals change at take-off, not on landing, so they already include
// members still in the air.
void PlayerController::JumpBatch(bool toLeft) {
    std::int32_t m = 0;
    const float z = transform().position().z;
    for (std::size_t k = 0; k < listChars.size() && m < charPerJump; ++k) {
        CharController* member = listChars[k].get();
        if (!member || member->isJump || member->isFall || member->isLeft == toLeft) continue;
        // Spreads the batch over a circle by charPerJump, not by the number found: with 4 the
        // angles are 0, 90, 180 and 270 degrees, and a smaller batch leaves part of the circle
        // open. The loop only runs while m < charPerJump, so the divisor is at least 1.
        const float theta = static_cast<float>(m) * (2.0f * kPi) / static_cast<float>(charPerJump);
        const Vec3 target{radius * std::cos(theta) + (toLeft ? -0.75f : 0.75f), 0.0f,
                          radius * std::sin(theta) + 0.5f + z};
        // The agent stays off during the hop so that it does not steer against the tween; the
        // landing callback turns it back on.
        if (NavAgent* a = member->agent.get()) a->SetEnabled(false);
        member->isJump = true;
        member->isLeft = toLeft;
        if (toLeft) {
            totalCountLeft = SaturatingAdd(totalCountLeft, 1);
            totalCountRight = SaturatingSub(totalCountRight, 1);
        } else {
            totalCountLeft = SaturatingSub(totalCountLeft, 1);
            totalCountRight = SaturatingAdd(totalCountRight, 1);
        }
        // The callbacks hold a Ref and look the member up again, because it may be gone by the
        // time they run.
        const Ref<CharController> ref(member);
        Tweens::Jump(member->transform(), target, kHopHeight, 1, kHopSeconds)
            .SetDelay(static_cast<float>(m) * kHopStagger)
            .SetEase(Ease::Linear)
            .OnComplete([ref, toLeft] {
                CharController* landed = ref.get();
                if (!landed) return;
                // Cleared even for a member that died mid-hop, so the pool hands it out clean.
                landed->isJump = false;
                // A member that was switched off in the air gets neither its agent nor a shot.
                if (!landed->gameObject().activeInHierarchy()) return;
                if (NavAgent* a = landed->agent.get()) a->SetEnabled(true);
                if (!toLeft) {
                    landed->ShootBullet();
                } else if (GameManager* gm = GameManager::Instance) {
                    // Members landing on the left fire 0.2 s later, those on the right at once,
                    // and without a GameManager the left ones get no shot from here.
                    gm->DelayDoFunction(kLeftShotDelay, [ref] {
                        if (CharController* shooter = ref.get()) shooter->ShootBullet();
                    });
                }
            });
        ++m;
    }
    UpdateTextCount();
}

// The same hit test as the event system's, into a buffer kept across frames.
bool PlayerController::IsMouseOverUI() const { return IsPointerOverUIObject(); }

bool PlayerController::IsPointerOverUIObject() const {
    const Vec3 mouse = Input::mousePosition();
    EventSystem::RaycastAll(Vec2{mouse.x, mouse.y}, uiHits_);
    return !uiHits_.empty();
}

void PlayerController::UpdateTextCount() {
    RestartCount(textCountLeft, countRoutineLeft_, currentCountLeft, totalCountLeft);
    RestartCount(textCountRight, countRoutineRight_, currentCountRight, totalCountRight);
}

// An older animation left running would keep writing after this one and could leave the label
// on a count that is no longer true.
void PlayerController::RestartCount(const Ref<TextMesh>& text, RoutineHandle& running, std::int32_t& current,
                                    std::int32_t target) {
    // Stops the older animation before its handle is overwritten; afterwards nothing could reach
    // it.
    if (running) StopCoroutine(running);
    running = StartCoroutine(CoChangeCount(text, current, target));
    // Set at once, not when the animation ends. If the total goes from 5 to 10 and then to 12
    // before the label arrives, the second animation starts from 10.
    current = target;
}

// Steps the label by one from oldCount to newCount, both included. The text reference is taken by
// value because the coroutine outlives the call that started it.
Routine PlayerController::CoChangeCount(Ref<TextMesh> text, std::int32_t oldCount, std::int32_t newCount) {
    if (oldCount == newCount) {
        if (TextMesh* label = text.get()) label->text = std::to_string(newCount);
        co_return;
    }
    // 64-bit so that the distance between any two counts is representable.
    const std::int64_t distance = static_cast<std::int64_t>(newCount) - oldCount;
    const std::int64_t direction = distance > 0 ? 1 : -1;
    // Shares about 0.1 s among the steps: from 4 to 7 each wait is 0.033 s. The distance cannot be
    // 0 here, since equal counts have returned above.
    const float wait = 0.1f / static_cast<float>(distance * direction);
    for (std::int64_t i = oldCount;; i += direction) {
        co_await WaitForSeconds{wait};
        if (TextMesh* label = text.get()) label->text = std::to_string(i);
        if (i == newCount) break;
    }
}

// Takes 150 members from the pool ahead of time, parks them under the crowd at scale 0 and
// switches each off a second later. The scale stays 0 on them, so whoever spawns a member has to
// set it.
void PlayerController::PoolCharacter() {
    GameManager* gm = GameManager::Instance;
    for (int i = 0; i < kPoolPrefill; ++i) {
        GameObject* member = SCR_Pool::GetFreeObject(templateCharacter);
        if (!member) return;
        member->transform().SetParent(&transform());
        member->transform().SetLocalScale(Vec3{0.0f});
        member->transform().SetPosition(Vec3{0.0f});
        if (!gm) continue;
        // The timer keeps a handle, not the pointer, since the object may be destroyed within that
        // second.
        const ObjectHandle handle = member->handle();
        gm->StartCoroutine(gm->CoWaitDoFunction(1.0f, [handle] {
            if (GameObject* o = handle.get()) o->SetActive(false);
        }));
    }
}

// Works out the gate's change from its rule and its side, then spawns or removes members. The
// gate's local x picks the side, so the half is not passed in by the trigger that reports the
// contact.
void PlayerController::TriggerPortal(Component& other) {
    const PortalController* gate = other.gameObject().GetComponent<PortalController>();
    if (!gate) return;
    const GateRule rule{gate->typeCalculate, gate->totalCount};
    const float x = other.transform().localPosition().x;
    bool left = true;
    const bool sided = OnSide(x, left);
    // Read before and after the change, so the feedback shows what really happened: x3 on a half
    // of 7 asks for 14, but with room for 5 it shows 5.
    const auto held = [&]() -> std::int64_t {
        if (!sided) return static_cast<std::int64_t>(listChars.size());
        return left ? totalCountLeft : totalCountRight;
    };
    const std::int64_t before = held();
    const std::int64_t change =
        sided ? GateChange(rule, left ? totalCountLeft : totalCountRight) : CentreGateChange(rule);

    // Only a gate with a side gets here, as CentreGateChange is never negative; left therefore
    // holds a real side.
    if (change < 0) {
        // Never more than the half holds, so it fits the half's own count.
        RemoveFromHalf(left, static_cast<std::int32_t>(-change));
    } else {
        // With maxCrowd 3000 and 2995 members listed, a "+10" spawns 5. A list already over the
        // ceiling gives 0, not a negative count.
        const std::int64_t room = std::max<std::int64_t>(
            0, static_cast<std::int64_t>(maxCrowd) - static_cast<std::int64_t>(listChars.size()));
        const std::int64_t n = std::min(change, room);
        const Vec3 centre = other.transform().position();
        GameManager* gm = GameManager::Instance;
        for (std::int64_t i = 0; i < n; ++i) {
            const float theta = static_cast<float>(i) * (2.0f * kPi) / static_cast<float>(n);
            const Vec3 p = centre + Vec3{radius * std::cos(theta), 0.0f, radius * std::sin(theta)};
            GameObject* object = SCR_Pool::GetFreeObject(templateCharacter);
            if (!object) break;
            CharController* member = object->GetComponent<CharController>();
            if (!member) {
                // The object has already left the pool, so it is switched off again before giving
                // up.
                object->SetActive(false);
                Console::Log("the crowd member template has no CharController");
                break;
            }
            if (NavAgent* a = member->agent.get()) a->SetEnabled(false);
            object->transform().SetPosition(p);
            object->transform().SetParent(&transform(), true);
            object->transform().SetLocalScale(Vec3{0.0f});
            // Grows to the scale read from the template at Start, because a pooled object's own
            // scale may still be 0.
            Tweens::Scale(object->transform(), memberScale_, 0.1f);
            if (NavAgent* a = member->agent.get()) a->SetEnabled(true);
            const Ref<CharController> ref(member);
            // A random delay per member keeps the new ones from all firing in the same instant.
            const float delay = Random::Range(0.25f, 0.5f);
            if (gm) {
                gm->StartCoroutine(gm->CoWaitDoFunction(delay, [ref] {
                    if (CharController* shooter = ref.get()) shooter->ShootBullet();
                }));
            }
            if (sided) {
                member->isLeft = left;
                if (left) totalCountLeft = SaturatingAdd(totalCountLeft, 1);
                else totalCountRight = SaturatingAdd(totalCountRight, 1);
            }
            listChars.push_back(ref);
            // One member in 15 hops per batch, rounded down but at least 1: 44 members give 2, 45
            // give 3.
            charPerJump = std::max<std::int32_t>(1, static_cast<std::int32_t>(listChars.size() / 15));
        }
    }
    // A centre gate has no half, so no label is passed with it.
    gate_feedback::Show(other,
                        static_cast<std::int32_t>(std::clamp<std::int64_t>(held() - before, INT32_MIN, INT32_MAX)),
                        sided ? (left ? textCountLeft : textCountRight).get() : nullptr);
    if (SoundController* sound = SoundController::Instance) sound->PlaySoundByClip(sound->sound_trigger_portal);
    UpdateTextCount();
}

// Takes up to count members out of one half. They are gathered in leaving_ first, because the
// second loop erases from listChars and would upset a walk by index. Falling members are passed
// over, so fewer than count may leave.
void PlayerController::RemoveFromHalf(bool left, std::int32_t count) {
    if (count < 1) return;
    // Newest first: the members that joined last are the ones that leave.
    leaving_.clear();
    for (std::size_t k = listChars.size(); k-- > 0 && static_cast<std::int32_t>(leaving_.size()) < count;) {
        const CharController* member = listChars[k].get();
        if (member && !member->isFall && member->isLeft == left) leaving_.push_back(listChars[k]);
    }
    std::int32_t& half = left ? totalCountLeft : totalCountRight;
    for (const Ref<CharController>& ref : leaving_) {
        CharController* member = ref.get();
        if (!member) continue;
        member->OnDie();
        listChars.erase(std::remove(listChars.begin(), listChars.end(), ref), listChars.end());
        // Lowered once per member actually removed, not by count, and held at 0.
        half = std::max(SaturatingSub(half, 1), 0);
    }
    leaving_.clear();
    // Losing one half is not the end; the result is checked only when both are empty.
    if (totalCountLeft <= 0 && totalCountRight <= 0) CheckResult();
}

void PlayerController::RegisterType() {
    // Searches the current world on each call, so it also finds a crowd whose Start has not
    // claimed Instance yet. Without a crowd it returns an empty template.
    GameManager::crowdMember = [] {
        const auto* crowd = World::Current().FindObjectOfType<PlayerController>();
        return crowd ? crowd->templateCharacter : TemplateRef{};
    };
    // maxCrowd is registered as a field, so kMaxCrowd is only its default.
    ComponentRegistry::Instance()
        .Register<PlayerController>("PlayerController")
        .Field("moveSpeed", &PlayerController::moveSpeed)
        .Field("charPerJump", &PlayerController::charPerJump)
        .Field("templateCharacter", &PlayerController::templateCharacter)
        .Field("radius", &PlayerController::radius)
        .Field("listChars", &PlayerController::listChars)
        .Field("textCountLeft", &PlayerController::textCountLeft)
        .Field("textCountRight", &PlayerController::textCountRight)
        .Field("maxCrowd", &PlayerController::maxCrowd)
        .Method("JumpToLeft", &PlayerController::JumpToLeft)
        .Method("JumpToRight", &PlayerController::JumpToRight)
        .Method("UpdateTextCount", &PlayerController::UpdateTextCount)
        .Method("PoolCharacter", &PlayerController::PoolCharacter)
        .Method("ShowEndingFight", &PlayerController::ShowEndingFight)
        .Method("ShowEndingBoss", &PlayerController::ShowEndingBoss)
        .Method("CheckResult", &PlayerController::CheckResult)
        .Method("CheckResultFightingNormal", &PlayerController::CheckResultFightingNormal)
        .Method("CheckResultFightingBoss", &PlayerController::CheckResultFightingBoss);
}
