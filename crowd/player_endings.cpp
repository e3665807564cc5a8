// The crowd object's endings: the track lose check, the gathering and form-up of the squad and
// boss fights, their result checks, and the winner's walk to the castle every won level ends with.
#include <algorithm>
#include <string>

#include "core/database.h"
#include "core/game_manager.h"
#include "crowd/char_controller.h"
#include "crowd/foes.h"
#include "crowd/player_controller.h"
#include "platform/anim/animator.h"
#include "platform/nav/nav_agent.h"
#include "platform/render/camera.h"
#include "platform/scene/world.h"
#include "platform/sys/numeric.h"
#include "platform/sys/random.h"
#include "platform/tween/tween.h"
#include "platform/ui/image.h"
#include "platform/ui/text_mesh.h"
#include "services/ads_manager.h"
#include "services/analytics_records.h"
#include "services/tracker.h"
#include "ui/game_ui_manager.h"
#include "ui/sound_controller.h"

using namespace platform;
using Analytics::Tracker;

namespace {
constexpr float kGatherSeconds = 1.0f;
constexpr float kGatherAhead = 2.0f;
constexpr float kFormUpSeconds = 1.0f;
constexpr float kFormUpAhead = 4.0f;
constexpr float kCameraPush = 2.0f;
// Counted from the start of FormUp. It equals the longest slot move a member can draw there (1 to
// 2 seconds), so the crowd's own 1 second slide and the members' moves have run their time when
// firing starts.
constexpr float kOpenFireDelay = 2.0f;
// Given to members for the squad fight; in a boss fight they keep the hp they arrive with.
constexpr std::int32_t kFightHp = 8;
constexpr float kTurnBackSeconds = 0.5f;
constexpr float kCelebrateRun = 7.0f;
constexpr float kCelebrateSeconds = 2.5f;
constexpr float kWalkSeconds = 2.0f;
constexpr float kArriveSeconds = 1.0f;
// Runs from the same moment as the leader's last move, so with kArriveSeconds at 1 the leader
// stands for about 1 second before the level completes.
constexpr float kCompleteDelay = 2.0f;
const Vec3 kCameraAtCastle{0.0f, 5.0f, -5.0f};

// Zero-based, and 0 as well when there is no database.
std::int32_t CurrentLevel() { return Database::instance ? Database::instance->database.currentLevel : 0; }

// The level as shown in events: a stored 0 gives "1". The addition saturates, so the largest
// stored level cannot wrap to a negative one.
std::string LevelText() { return std::to_string(SaturatingAdd(CurrentLevel(), 1)); }

std::string DurationText() {
    const GameUIManager* ui = GameUIManager::Instance;
    return std::to_string(RoundToInt32(ui ? ui->durationLevel : 0.0f));
}

void SetActive(const ObjectHandle& handle, bool active) {
    if (GameObject* o = handle.get()) o->SetActive(active);
}

void PlayWinSound() {
    if (SoundController* sound = SoundController::Instance) sound->PlaySoundByClip(sound->sound_battle_win);
}

// Switches off the label's parent, so anything else under that parent disappears with the label.
void HideParent(TextMesh* label) {
    if (!label) return;
    if (Transform* parent = label->transform().parent()) parent->gameObject().SetActive(false);
}

// The game never waits on a missing ad manager: the level goes on as if no ad was due.
void RequestInterstitial(const char* position, const Ref<PlayerController>& requester, std::function<void()> done) {
    // Without a manager, done runs before this call returns, so callers must set their state flags
    // before calling.
    if (AdsManager* ads = AdsManager::instance) {
        ads->ShowInterstitial(std::move(done), position, false, requester);
    } else {
        done();
    }
}

void LogStatus(Analytics::Feature_LEVEL_STATUS::RESULT result, const std::string& level, const std::string& duration) {
    using Analytics::Feature_LEVEL_STATUS;
    Feature_LEVEL_STATUS status;
    status.action_name = Feature_LEVEL_STATUS::ACTION_NAME::_finish;
    status.result = result;
    status.use_help = Feature_LEVEL_STATUS::USE_HELP::NONE;
    status.level = level;
    status.duration = duration;
    Tracker::LogEvent(status);
}
}  // namespace

// The track is lost when both halves are empty: left 0 and right 3 still plays on.
void PlayerController::CheckResult() {
    if (totalCountLeft > 0 || totalCountRight > 0) return;
    isEnding = true;
    if (isLost || isCelebrate) return;
    // Set before the request, so a second call while the ad is showing returns above and asks for
    // no second ad.
    isLost = true;
    const Ref<PlayerController> self(this);
    RequestInterstitial("Lose", self, [self] {
        // The object is looked up again because the ad can end after the crowd is gone. A loss on
        // the track passes false and so sends the lose event without the status event.
        if (PlayerController* p = self.get()) p->FinishLose(false);
    });
}

void PlayerController::FinishLose(bool withStatus) {
    const std::string level = LevelText();
    const std::string duration = DurationText();
    if (withStatus) LogStatus(Analytics::Feature_LEVEL_STATUS::RESULT::lose, level, duration);
    Analytics::FEATURE_LEVEL_LOSE lose;
    lose.level = level;
    lose.duration = duration;
    Tracker::LogEvent(lose);
    if (GameUIManager* ui = GameUIManager::Instance) SetActive(ui->popupLose, true);
}

void PlayerController::ShowEndingFight() { GatherForEnding(false); }
void PlayerController::ShowEndingBoss() { GatherForEnding(true); }

// Shared first stage of both endings: freezes the running state, slides the crowd just past the
// end point, then hands over to FormUp when the slide completes. The boss flag travels along
// through the callbacks.
void PlayerController::GatherForEnding(bool boss) {
    // Opens the fight checks, which return at once while this is false.
    isEnding = true;
    const std::int32_t members = TruncateToInt32(static_cast<double>(listChars.size()));
    // The fight checks read this total, not the left and right counts, and call the fight lost
    // once it is 0 or less.
    totalCountAll = members;
    for (const Ref<CharController>& ref : listChars) {
        if (CharController* member = ref.get()) member->OnEnding();
    }
    HideParent(textCountLeft.get());
    HideParent(textCountRight.get());
    if (boss) {
        if (GameUIManager* ui = GameUIManager::Instance) {
            if (Image* bar = ui->fillBossHP.get()) bar->gameObject().SetActive(true);
        }
    }
    const Transform* end = GameManager::Instance ? GameManager::Instance->pointEnd.get() : nullptr;
    // With no end point the crowd gathers ahead of where it already is. With the end at z 100 it
    // gathers at 102, and FormUp then takes it to 104.
    const float endZ = end ? end->position().z : transform().position().z;
    const Ref<PlayerController> self(this);
    Tweens::Move(transform(), {0.0f, 0.0f, endZ + kGatherAhead}, kGatherSeconds)
        .SetEase(Ease::Linear)
        .OnComplete([self, members, boss] {
            if (PlayerController* p = self.get()) p->FormUp(members, boss);
        });
}

// Starts the crowd slide, the camera push and the members' moves to their slots together, then
// queues the opening of fire on both sides and a first result check for kOpenFireDelay later.
void PlayerController::FormUp(std::int32_t members, bool boss) {
    GameManager* gm = GameManager::Instance;
    const Transform* end = gm ? gm->pointEnd.get() : nullptr;
    if (end) Tweens::Move(transform(), end->position() + Vec3{0.0f, 0.0f, kFormUpAhead}, kFormUpSeconds);
    if (Camera* cam = mainCamera.get()) {
        Tweens::LocalMoveZ(cam->transform(), cam->transform().localPosition().z + kCameraPush, kFormUpSeconds);
    }
    // Taken once for all members; it stays empty when there is no manager or boss.
    const TransformRef bossTarget = gm && gm->goBoss ? TransformRef(&gm->goBoss.get()->transform()) : TransformRef();
    const std::size_t slots = listEndingPos.size();
    // Bounded by the count from the gathering as well as the current list, so the loop stays in
    // range if the list has shrunk and leaves out members beyond that count.
    for (std::size_t i = 0; i < static_cast<std::size_t>(std::max(members, 0)) && i < listChars.size(); ++i) {
        CharController* member = listChars[i].get();
        if (!member) continue;
        const Ref<CharController> ref(member);
        // Switched off before the tween starts, so that navigation does not compete with it for
        // the member's position.
        if (NavAgent* a = member->agent.get()) a->SetEnabled(false);
        if (slots > 0) {
            // Members beyond the last slot share it: with 10 slots, index 12 goes to slot 9. The
            // random duration keeps them from arriving all at once.
            Tweens::LocalMove(member->transform(), listEndingPos[std::min(i, slots - 1)], Random::Range(1.0f, 2.0f))
                .OnComplete([ref] {
                    CharController* c = ref.get();
                    if (Animator* a = c ? c->anim.get() : nullptr) a->Play("fire");
                });
        }
        if (!boss) member->hp = kFightHp;
        // The delayed calls need the manager's timer; without it members still take their slots
        // but do not open fire.
        if (!gm) continue;
        gm->DelayDoFunction(kOpenFireDelay, [ref, boss, bossTarget] {
            CharController* c = ref.get();
            // A member that died while forming up takes no part in the fight.
            if (!c || !c->gameObject().activeInHierarchy()) return;
            if (boss) {
                c->isFightingBoss = true;
                c->AimingTarget(bossTarget);
            } else {
                c->isFighting = true;
                c->AimingTargetRandom();
            }
        });
    }
    if (!gm) return;
    if (boss) {
        // The handle is copied into the callback, so the delayed call does not go back to the
        // manager for it.
        const ObjectHandle bossObject = gm->goBoss;
        gm->DelayDoFunction(kOpenFireDelay, [bossObject] { foes.bossOpenFire(bossObject); });
    } else {
        const ObjectHandle squad = gm->enemyEnding.object();
        gm->DelayDoFunction(kOpenFireDelay, [squad] { foes.squadOpenFire(squad); });
    }
    // A squad or boss already shot down on the run is a won fight as soon as the fight opens.
    const Ref<PlayerController> check(this);
    gm->DelayDoFunction(kOpenFireDelay, [check, boss] {
        if (PlayerController* p = check.get()) boss ? p->CheckResultFightingBoss() : p->CheckResultFightingNormal();
    });
}

// Loss is tested before victory, so if the last member and the last enemy fall together the fight
// is lost. isLost and isCelebrate let one outcome through even when the check is called
// repeatedly.
void PlayerController::CheckResultFightingNormal() {
    // The crowd's running fire can reach the squad before the crowd does: nothing is decided
    // until the fight has begun (the fight's own check at open fire catches a squad gone early).
    if (!isEnding) return;
    if (totalCountAll <= 0) {
        if (isLost || isCelebrate) return;
        isLost = true;
        const Ref<PlayerController> self(this);
        RequestInterstitial("Lose", self, [self] {
            if (PlayerController* p = self.get()) p->FinishLose(true);
        });
        return;
    }
    if (!foes.squadBeaten() || isCelebrate) return;
    Celebrate(false);
}

// Same order of tests as for the squad, but a lost boss fight goes straight to FinishLose without
// requesting an ad.
void PlayerController::CheckResultFightingBoss() {
    if (!isEnding) return;  // as for the squad: bullets fired on the run decide nothing
    if (totalCountAll <= 0) {
        if (isLost || isCelebrate) return;
        isLost = true;
        FinishLose(true);
        return;
    }
    const GameManager* gm = GameManager::Instance;
    if (!foes.bossBeaten(gm ? gm->goBoss : ObjectHandle{}) || isCelebrate) return;
    Celebrate(true);
}

// Closes the fight and runs the crowd forward. isCelebrate stays set, so later result checks can
// neither start a second celebration nor turn the win into a loss.
void PlayerController::Celebrate(bool boss) {
    if (boss) {
        isCelebrate = true;
        PlayWinSound();
        if (GameUIManager* ui = GameUIManager::Instance) {
            if (Image* bar = ui->fillBossHP.get()) bar->gameObject().SetActive(false);
        }
    } else {
        PlayWinSound();
        isCelebrate = true;
    }
    for (const Ref<CharController>& ref : listChars) {
        CharController* member = ref.get();
        if (!member) continue;
        if (Animator* a = member->anim.get()) a->Play("run");
        if (boss) {
            member->isFightingBoss = false;
        } else {
            member->isFighting = false;
            // Brings members back to zero rotation after the squad fight; after a boss fight their
            // rotation is left as it is.
            Tweens::Rotate(member->transform(), Vec3{0.0f}, kTurnBackSeconds);
        }
        member->StopAllCoroutines();
    }
    const Ref<PlayerController> self(this);
    // Relative to the present position: from z 104 the crowd reaches 111 in 2.5 seconds, a steady
    // 2.8 units per second. WinnerWalk starts from this tween's completion.
    Tweens::MoveZ(transform(), transform().position().z + kCelebrateRun, kCelebrateSeconds)
        .SetEase(Ease::Linear)
        .OnComplete([self] {
            if (PlayerController* p = self.get()) p->WinnerWalk();
        });
}

void PlayerController::WinnerWalk() {
    // Starts at 1 because the first member is the leader, who walks to the castle and gets the
    // "win" trigger at the end of the path.
    for (std::size_t i = 1; i < listChars.size(); ++i) {
        CharController* member = listChars[i].get();
        if (Animator* a = member ? member->anim.get() : nullptr) a->SetTrigger("win");
    }
    GameManager* gm = GameManager::Instance;
    std::vector<Vec3>& path = walkPath_;
    path.clear();
    if (gm && gm->arCastlePos.size() >= 2) {
        // Leaves out the last castle point, which CastleArrival uses for the final move. Of four
        // points, the walk covers the first three.
        for (std::size_t i = 0; i + 1 < gm->arCastlePos.size(); ++i) {
            if (const Transform* t = gm->arCastlePos[i].get()) path.push_back(t->position());
        }
    }
    CharController* leader = listChars.empty() ? nullptr : listChars.front().get();
    if (leader) {
        const Ref<CharController> ref(leader);
        Tweens::Path(leader->transform(), path, kWalkSeconds, PathType::Linear)
            .SetEase(Ease::Linear)
            .SetLookAhead()
            .OnComplete([ref] {
                CharController* c = ref.get();
                if (Animator* a = c ? c->anim.get() : nullptr) a->SetTrigger("win");
            });
    }
    const Ref<PlayerController> self(this);
    auto arrive = [self] {
        if (PlayerController* p = self.get()) p->CastleArrival();
    };
    if (Camera* cam = mainCamera.get()) {
        // The camera move, not the leader's path, triggers the arrival. Both last kWalkSeconds,
        // and the level can still finish when there is no leader.
        Tweens::LocalMove(cam->transform(), kCameraAtCastle, kWalkSeconds).OnComplete(arrive);
    } else if (gm) {
        // Without a camera the walk still reaches the castle on time.
        gm->DelayDoFunction(kWalkSeconds, arrive);
    } else {
        arrive();
    }
}

void PlayerController::CastleArrival() {
    GameManager* gm = GameManager::Instance;
    if (CharController* leader = listChars.empty() ? nullptr : listChars.front().get()) {
        // A half turn about the vertical axis, to face back against the +z direction the crowd ran
        // in.
        leader->transform().SetEulerAngles({0.0f, 180.0f, 0.0f});
        const Transform* last = gm && !gm->arCastlePos.empty() ? gm->arCastlePos.back().get() : nullptr;
        if (last) Tweens::Move(leader->transform(), last->position(), kArriveSeconds);
    }
    if (GameObject* castle = gm ? gm->goCastle.get() : nullptr) {
        // Shows at most the first two children, and copes with a castle that has fewer.
        for (int c = 0; c < 2 && c < castle->transform().childCount(); ++c) {
            castle->transform().GetChild(c)->gameObject().SetActive(true);
        }
    }
    const Ref<PlayerController> self(this);
    auto complete = [self] {
        if (PlayerController* p = self.get()) p->CompleteLevel();
    };
    if (gm) gm->DelayDoFunction(kCompleteDelay, complete);
    else complete();
}

void PlayerController::CompleteLevel() {
    const Ref<PlayerController> self(this);
    // The callback captures nothing, so the win is recorded and the level advanced even if the
    // crowd object is gone when the ad ends.
    RequestInterstitial("Next Level", self, [] {
        // Read before the level is advanced: with 4 stored, the win events say "5", 5 is saved,
        // and the unlock property below, which reads the level again, says "6".
        const std::string level = LevelText();
        const std::string duration = DurationText();
        LogStatus(Analytics::Feature_LEVEL_STATUS::RESULT::win, level, duration);
        Analytics::FEATURE_LEVEL_WIN win;
        win.level = level;
        win.duration = duration;
        Tracker::LogEvent(win);
        if (Database* db = Database::instance) {
            db->database.currentLevel = SaturatingAdd(db->database.currentLevel, 1);
            db->SaveData();
        }
        Analytics::USER_PROPERTIES unlock;
        unlock.user_properties = Analytics::USER_PROPERTIES_TYPE::unlock_level;
        unlock.value = std::to_string(SaturatingAdd(CurrentLevel(), 1));
        Tracker::SetUserProperties(unlock);
        if (GameUIManager* ui = GameUIManager::Instance) SetActive(ui->popupWin, true);
    });
}
