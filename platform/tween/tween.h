// Tweens: one property of one target animated over time.
//
//   Tweens::Move(transform, target, 0.5f).SetEase(Ease::Linear).OnComplete([this] { Arrive(); });
//
// The start value is taken when the tween begins (after its delay). A tween whose target object
// is destroyed dies quietly, without its completion. Completions run from the frame loop, after
// routines and before LateUpdate. The default ease is OutQuad.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <vector>

#include "platform/math/types.h"
#include "platform/scene/handle.h"
#include "platform/time/callback.h"

namespace platform {

enum class Ease : std::uint8_t { Linear, OutQuad, InQuad, InOutQuad, OutCubic, OutBack };
enum class LoopType : std::uint8_t { Restart, Yoyo };
enum class RotateMode : std::uint8_t { Fast, FastBeyond360 };
enum class PathType : std::uint8_t { Linear, CatmullRom };

[[nodiscard]] float Evaluate(Ease ease, float t);

struct TweenData;
class TweenManager;

// A handle to a running tween; stale handles (finished, killed) do nothing.
class Tween {
public:
    Tween() = default;

    Tween& SetDelay(float seconds);
    Tween& SetEase(Ease ease);
    // loops < 0: endless. Yoyo plays forward then back, each way counting as one loop.
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    Tween& OnComplete(Callback done);
    // Runs on unscaled real time (unaffected by the time scale).
    Tween& SetUpdate(bool unscaledTime);
    // Path tweens: the target faces its direction of travel (world up as up).
    Tween& SetLookAhead(bool orient = true);

    // Ends the tween; with complete = true it jumps to its end and runs its completion.
    void Kill(bool complete = false);
    [[nodiscard]] bool IsActive() const;

private:
    friend class TweenManager;
    Tween(TweenData* data, std::uint64_t id) : data_(data), id_(id) {}
    [[nodiscard]] TweenData* live() const;
    TweenData* data_ = nullptr;
    std::uint64_t id_ = 0;
};

// Tweens on transforms and on any float or colour property.
namespace Tweens {
Tween Move(Transform& t, Vec3 to, float duration);
Tween LocalMove(Transform& t, Vec3 to, float duration);
Tween MoveX(Transform& t, float to, float duration);
Tween MoveY(Transform& t, float to, float duration);
Tween MoveZ(Transform& t, float to, float duration);
Tween LocalMoveX(Transform& t, float to, float duration);
Tween LocalMoveY(Transform& t, float to, float duration);
Tween LocalMoveZ(Transform& t, float to, float duration);
// Hops to `to` in `jumps` arcs of `height`, in world space.
Tween Jump(Transform& t, Vec3 to, float height, int jumps, float duration);
Tween LocalJump(Transform& t, Vec3 to, float height, int jumps, float duration);
Tween Rotate(Transform& t, Vec3 eulerTo, float duration, RotateMode mode = RotateMode::Fast);
Tween LocalRotate(Transform& t, Vec3 eulerTo, float duration, RotateMode mode = RotateMode::Fast);
Tween LookAt(Transform& t, Vec3 worldPoint, float duration);
Tween Scale(Transform& t, Vec3 to, float duration);
Tween Scale(Transform& t, float to, float duration);
Tween Path(Transform& t, std::span<const Vec3> waypoints, float duration, PathType type = PathType::Linear);
inline Tween Path(Transform& t, std::initializer_list<Vec3> waypoints, float duration,
                  PathType type = PathType::Linear) {
    return Path(t, std::span<const Vec3>(waypoints.begin(), waypoints.size()), duration, type);
}
// A float or colour read and written through the given functions; `owner` ties the tween's life
// to an object (nullptr: lives until done).
Tween Float(ObjectHandle owner, std::function<float()> get, std::function<void(float)> set, float to, float duration);
Tween ColorTo(ObjectHandle owner, std::function<Color()> get, std::function<void(Color)> set, Color to, float duration);
// A pause that only runs a completion (a delay with nothing to animate).
Tween Delay(ObjectHandle owner, float seconds, Callback done);

// Kills every tween on the object's transform (and property tweens it owns).
int Kill(const Transform& t, bool complete = false);
int Kill(ObjectHandle owner, bool complete = false);
}  // namespace Tweens

class TweenManager {
public:
    TweenManager();
    ~TweenManager();
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    void Advance(double deltaTime, double unscaledDeltaTime);
    // Drops tweens whose target is gone (after a scene unload or a destroy).
    void KillDead();
    int KillOwnedBy(ObjectHandle owner, bool complete);
    void KillOne(TweenData& data, bool complete);
    [[nodiscard]] std::size_t activeCount() const;
    // Room for `count` tweens running at once, so reaching that many allocates nothing, a path
    // of up to kReservedPathPoints points (its start included) among them.
    void Reserve(std::size_t count);
    static constexpr std::size_t kReservedPathPoints = 8;

    TweenData& Create(ObjectHandle owner);
    static Tween HandleOf(TweenData& data);

private:
    void Apply(TweenData& d, float t);
    void Begin(TweenData& d);
    void Release(TweenData& d);
    Callback End(TweenData& d, bool complete);
    std::vector<std::unique_ptr<TweenData>> storage_;
    std::vector<TweenData*> free_;
    std::vector<TweenData*> active_;
    std::vector<Callback> completions_;
    std::uint64_t nextId_ = 1;
};

}  // namespace platform
