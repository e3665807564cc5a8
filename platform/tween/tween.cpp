/*
 * Changes transforms, numbers and colours over time, and runs plain delays. A builder in Tweens
 * takes a TweenData slot from the current world's manager, sets its target and returns a handle
 * whose setters can still adjust it. Each Advance adds the frame's time, has Begin read the start
 * state once any delay is over, and passes the progress to Apply, which eases it and writes the
 * result. Finished tweens are released in that pass; killed ones are only marked and wait for the
 * next. Slots are recycled, so a handle carries an id as well as a pointer and goes inert once its
 * tween has ended.
 */
#include "platform/tween/tween.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/game_object.h"
#include "platform/scene/world.h"

namespace platform {

// Selects what Begin samples and what Apply writes. Float and Colour go through callbacks instead
// of a transform, and Delay writes nothing: it exists for its completion.
enum class TweenKind : std::uint8_t {
    Position,
    LocalPosition,
    Axis,
    LocalAxis,
    Jump,
    LocalJump,
    Rotate,
    LocalRotate,
    LookAt,
    Scale,
    Path,
    Float,
    Colour,
    Delay
};

// One recyclable slot. Which of the value fields matter depends on kind; the rest keep their
// defaults.
struct TweenData {
    // Fresh for each use of the slot, so a handle left over from an earlier use no longer matches.
    std::uint64_t id = 0;
    ObjectHandle owner;
    // Tells a tween made without an owner, which runs on regardless, from one whose owner has
    // since been destroyed, which is dropped.
    bool hasOwner = false;
    TweenKind kind = TweenKind::Delay;
    int axis = 0;
    // Positions, scales and Euler angles use xyz, Float uses x alone, and Colour uses all four
    // components.
    Vec4 from{0.0f}, to{0.0f};
    // World or local rotations matching kind, used by LookAt and by Fast rotations.
    Quat qFrom{1, 0, 0, 0}, qTo{1, 0, 0, 0};
    Vec3 lookPoint{0.0f};
    float height = 0.0f;
    int jumps = 1;
    RotateMode rotateMode = RotateMode::Fast;
    PathType pathType = PathType::Linear;
    // Holds just the waypoints until Begin puts the object's own position in front of them.
    std::vector<Vec3> path;
    // Straight-line distance from the start to each path point, so the last entry is the total
    // length.
    std::vector<float> pathLengths;
    std::function<float()> getFloat;
    std::function<void(float)> setFloat;
    std::function<Color()> getColour;
    std::function<void(Color)> setColour;
    Callback onComplete;
    float duration = 0.0f;
    float delay = 0.0f;
    // Time since creation on the chosen clock, with the delay included.
    double elapsed = 0.0;
    Ease ease = Ease::OutQuad;
    int loops = 1;
    LoopType loopType = LoopType::Restart;
    bool unscaled = false;
    bool orientToPath = false;
    bool begun = false;
    // True by default, so a slot waiting in the free list counts as dead to a handle.
    bool killed = true;
    // Index in the manager's active list, or -1 when not listed. It has to follow the tween when
    // Advance compacts that list.
    std::int32_t slot = -1;
};

// Maps progress to an eased fraction. Input is clamped, but output is not: OutBack passes 1 before
// settling, for example about 1.10 at t = 0.6, so callers must cope with values beyond the target.
// Each curve begins at 0 and ends at 1, which lets Apply land on either end by passing exactly 0
// or 1.
float Evaluate(Ease ease, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::OutQuad: return t * (2.0f - t);
        case Ease::InQuad: return t * t;
        case Ease::InOutQuad: return t < 0.5f ? 2.0f * t * t : -1.0f + (4.0f - 2.0f * t) * t;
        case Ease::OutCubic: {
            const float u = t - 1.0f;
            return u * u * u + 1.0f;
        }
        case Ease::OutBack: {
            constexpr float c1 = 1.70158f;
            constexpr float c3 = c1 + 1.0f;
            const float u = t - 1.0f;
            return 1.0f + c3 * u * u * u + c1 * u * u;
        }
    }
    return t;
}

// ---- Tween handle -------------------------------------------------------------------------

TweenData* Tween::live() const { return data_ && data_->id == id_ && !data_->killed ? data_ : nullptr; }

// Like the other setters, does nothing on a handle whose tween has ended, so chained calls need no
// check.
Tween& Tween::SetDelay(float seconds) {
    if (auto* d = live()) d->delay = std::max(0.0f, seconds);
    return *this;
}
Tween& Tween::SetEase(Ease ease) {
    if (auto* d = live()) d->ease = ease;
    return *this;
}
Tween& Tween::SetLoops(int loops, LoopType type) {
    if (auto* d = live()) {
        // Any negative count means endless and is stored as -1; zero becomes one run.
        d->loops = loops < 0 ? -1 : std::max(1, loops);
        d->loopType = type;
    }
    return *this;
}
// Replaces an earlier callback; there is one per tween.
Tween& Tween::OnComplete(Callback done) {
    if (auto* d = live()) d->onComplete = std::move(done);
    return *this;
}
// Switches which frame delta is added from the next Advance on; time already counted stays.
Tween& Tween::SetUpdate(bool unscaledTime) {
    if (auto* d = live()) d->unscaled = unscaledTime;
    return *this;
}
// Only path tweens read this flag.
Tween& Tween::SetLookAhead(bool orient) {
    if (auto* d = live()) d->orientToPath = orient;
    return *this;
}
bool Tween::IsActive() const { return live() != nullptr; }

// A second call finds the tween already marked dead and does nothing.
void Tween::Kill(bool complete) {
    if (TweenData* d = live()) World::Current().tweens().KillOne(*d, complete);
}

// ---- manager ------------------------------------------------------------------------------

TweenManager::TweenManager() = default;
// Defined here, where TweenData is complete, because deleting the slots held by unique_ptr
// requires the full type.
TweenManager::~TweenManager() = default;

// Fills the pool up to count slots, so that many tweens can be alive before Create has to make
// another. Slots sit behind unique_ptr, so growing the storage leaves the pointers held by handles
// and lists valid.
void TweenManager::Reserve(std::size_t count) {
    active_.reserve(count);
    completions_.reserve(count);
    free_.reserve(count);
    storage_.reserve(count);
    while (storage_.size() < count) {
        storage_.push_back(std::make_unique<TweenData>());
        // Room for a short path (its start included), so a path tween in play takes none.
        storage_.back()->path.reserve(kReservedPathPoints);
        storage_.back()->pathLengths.reserve(kReservedPathPoints);
        free_.push_back(storage_.back().get());
    }
}

// Takes a free slot or makes one, resets it and appends it to the active list. The tween is live
// on return, but its start state is not read yet.
TweenData& TweenManager::Create(ObjectHandle owner) {
    TweenData* d;
    if (!free_.empty()) {
        d = free_.back();
        free_.pop_back();
    } else {
        storage_.push_back(std::make_unique<TweenData>());
        d = storage_.back().get();
    }
    const std::uint64_t id = nextId_++;
    // A fresh tween, but the slot's path keeps its room.
    std::vector<Vec3> path = std::move(d->path);
    // Both vectors are moved out before the reset and put back empty afterwards; assigning a
    // default TweenData over them would lose their reserved capacity.
    std::vector<float> pathLengths = std::move(d->pathLengths);
    *d = TweenData{};
    path.clear();
    pathLengths.clear();
    d->path = std::move(path);
    d->pathLengths = std::move(pathLengths);
    d->id = id;
    d->owner = owner;
    // A default handle's index stands for no owner.
    d->hasOwner = owner.index() != ObjectHandle().index();
    d->killed = false;
    d->slot = static_cast<std::int32_t>(active_.size());
    active_.push_back(d);
    return *d;
}

Tween TweenManager::HandleOf(TweenData& data) { return Tween(&data, data.id); }

// Returns the slot to the pool. Callbacks are cleared now so that whatever they captured is let go
// at once, not when the slot is next used. The id stays, and the killed flag is what makes old
// handles inert until then.
void TweenManager::Release(TweenData& d) {
    d.killed = true;
    d.onComplete = nullptr;
    d.getFloat = nullptr;
    d.setFloat = nullptr;
    d.getColour = nullptr;
    d.setColour = nullptr;
    // Leaves a gap instead of erasing, because Advance is walking this list by index and closes
    // the gaps at its end.
    if (d.slot >= 0) active_[static_cast<std::size_t>(d.slot)] = nullptr;
    d.slot = -1;
    free_.push_back(&d);
}

// The list can hold gaps and tweens already killed but not yet released, so its size would be too
// high.
std::size_t TweenManager::activeCount() const {
    return static_cast<std::size_t>(
        std::count_if(active_.begin(), active_.end(), [](const TweenData* d) { return d && !d->killed; }));
}

// Captures the start state on the first step after the delay, so a delayed tween starts from
// wherever the object is by then, not from where it was at creation.
void TweenManager::Begin(TweenData& d) {
    d.begun = true;
    GameObject* o = d.owner.get();
    if (!o) return;
    Transform& t = o->transform();
    switch (d.kind) {
        case TweenKind::Position:
        case TweenKind::Jump: d.from = Vec4(t.position(), 0); break;
        case TweenKind::LocalPosition:
        case TweenKind::LocalJump: d.from = Vec4(t.localPosition(), 0); break;
        case TweenKind::Axis: d.from = Vec4(t.position(), 0); break;
        case TweenKind::LocalAxis: d.from = Vec4(t.localPosition(), 0); break;
        case TweenKind::Rotate:
            d.qFrom = t.rotation();
            d.from = Vec4(t.eulerAngles(), 0);
            break;
        case TweenKind::LocalRotate:
            d.qFrom = t.localRotation();
            d.from = Vec4(t.localEulerAngles(), 0);
            break;
        case TweenKind::LookAt: {
            // Finds the goal by really turning the transform, reading the rotation, then restoring
            // the old angles. The goal is fixed from here on and does not follow later movement.
            d.qFrom = t.rotation();
            Vec3 keep = t.localEulerAngles();
            t.LookAt(d.lookPoint);
            d.qTo = t.rotation();
            t.SetLocalEulerAngles(keep);
            break;
        }
        case TweenKind::Scale: d.from = Vec4(t.localScale(), 0); break;
        case TweenKind::Path: {
            // The current position becomes the first point, so N waypoints make N legs.
            d.path.insert(d.path.begin(), t.position());
            d.pathLengths.assign(d.path.size(), 0.0f);
            for (std::size_t i = 1; i < d.path.size(); ++i)
                d.pathLengths[i] = d.pathLengths[i - 1] + glm::length(d.path[i] - d.path[i - 1]);
            break;
        }
        default: break;
    }
    if (d.kind == TweenKind::Float && d.getFloat) d.from.x = d.getFloat();
    if (d.kind == TweenKind::Colour && d.getColour) d.from = d.getColour();
}

namespace {
// Gives p1 at t = 0 and p2 at t = 1; p0 and p3 only shape the tangents, so neighbouring segments
// join at the waypoints.
Vec3 CatmullRom(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, float t) {
    const float t2 = t * t, t3 = t2 * t;
    return 0.5f * ((2.0f * p1) + (-p0 + p2) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                   (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * t3);
}
}  // namespace

// Writes the state for a raw progress of 0 to 1. It works from the stored ends instead of adding
// to the last result, so frame length causes no drift.
void TweenManager::Apply(TweenData& d, float raw) {
    const float e = Evaluate(d.ease, raw);
    if (d.kind == TweenKind::Float) {
        if (d.setFloat) d.setFloat(d.from.x + (d.to.x - d.from.x) * e);
        return;
    }
    if (d.kind == TweenKind::Colour) {
        if (d.setColour) d.setColour(d.from + (d.to - d.from) * e);
        return;
    }
    if (d.kind == TweenKind::Delay) return;
    GameObject* o = d.owner.get();
    if (!o) return;
    Transform& t = o->transform();
    const Vec3 from(d.from), to(d.to);
    switch (d.kind) {
        case TweenKind::Position: t.SetPosition(from + (to - from) * e); break;
        case TweenKind::LocalPosition: t.SetLocalPosition(from + (to - from) * e); break;
        case TweenKind::Axis:
        case TweenKind::LocalAxis: {
            // Reads the position afresh and replaces one component, which lets separate X, Y and Z
            // tweens run on one object together.
            Vec3 p = d.kind == TweenKind::Axis ? t.position() : t.localPosition();
            p[d.axis] = d.from[d.axis] + (d.to[d.axis] - d.from[d.axis]) * e;
            if (d.kind == TweenKind::Axis) t.SetPosition(p);
            else t.SetLocalPosition(p);
            break;
        }
        case TweenKind::Jump:
        case TweenKind::LocalJump: {
            Vec3 p = from + (to - from) * e;
            // Each hop is a parabola over its share of the (eased) progress.
            const float span = e * static_cast<float>(std::max(1, d.jumps));
            // The cap just under the hop count keeps the end of the last hop at s = 1 instead of
            // opening another. With 2 jumps and e = 0.25, span is 0.5, s is 0.5 and the lift is
            // the full height.
            const float s = span - std::floor(std::min(span, static_cast<float>(std::max(1, d.jumps)) - 1e-6f));
            p.y += 4.0f * d.height * s * (1.0f - s);
            // Lands exactly on the target, and also holds there if the easing overshoots.
            if (e >= 1.0f) p = to;
            if (d.kind == TweenKind::Jump) t.SetPosition(p);
            else t.SetLocalPosition(p);
            break;
        }
        case TweenKind::Rotate:
        case TweenKind::LocalRotate: {
            Quat q;
            // Fast blends quaternions and so takes the short way round: 0 to 720 about one axis
            // would not turn at all. The other modes blend the angles, so the same tween is at 360
            // halfway and makes both turns.
            if (d.rotateMode == RotateMode::Fast) {
                q = glm::slerp(d.qFrom, d.qTo, e);
            } else {
                q = EulerToQuat(from + (to - from) * e);
            }
            if (d.kind == TweenKind::Rotate) t.SetRotation(q);
            else t.SetLocalRotation(q);
            if (d.rotateMode == RotateMode::FastBeyond360 && d.kind == TweenKind::LocalRotate)
                t.SetLocalEulerAngles(from + (to - from) * e);
            break;
        }
        case TweenKind::LookAt: t.SetRotation(glm::slerp(d.qFrom, d.qTo, e)); break;
        case TweenKind::Scale: t.SetLocalScale(from + (to - from) * e); break;
        case TweenKind::Path: {
            if (d.path.size() < 2) break;
            const float total = d.pathLengths.back();
            const float at = total * e;
            // Finds the leg holding the travelled distance, which keeps speed even across legs of
            // different length. With lengths 0, 3, 7 and e = 0.5, at is 3.5, so i becomes 2 and u
            // is 0.5 / 4 = 0.125.
            std::size_t i = 1;
            while (i + 1 < d.path.size() && d.pathLengths[i] < at) ++i;
            const float segment = d.pathLengths[i] - d.pathLengths[i - 1];
            const float u = segment > 0 ? (at - d.pathLengths[i - 1]) / segment : 1.0f;
            if (d.pathType == PathType::Linear) {
                t.SetPosition(d.path[i - 1] + (d.path[i] - d.path[i - 1]) * u);
            } else {
                // At either end of the path the missing neighbour is replaced by the end point
                // itself.
                const Vec3 p0 = d.path[i >= 2 ? i - 2 : 0];
                const Vec3 p3 = d.path[std::min(i + 1, d.path.size() - 1)];
                t.SetPosition(CatmullRom(p0, d.path[i - 1], d.path[i], p3, u));
            }
            if (d.orientToPath) {
                const Vec3 step = d.path[i] - d.path[i - 1];
                // A zero-length leg has no heading; keep the last one.
                if (glm::length(step) > 1e-6f) t.LookAt(t.position() + step);
            }
            break;
        }
        default: break;
    }
}

void TweenManager::Advance(double deltaTime, double unscaledDeltaTime) {
    // Taken once, so tweens that a setter starts during the loop wait for the next Advance.
    // Indexing also stays valid if the list reallocates.
    const std::size_t n = active_.size();
    for (std::size_t i = 0; i < n; ++i) {
        TweenData* d = active_[i];
        if (!d) continue;
        // Dropped without running the completion.
        if (d->killed || (d->hasOwner && !d->owner.get())) {
            Release(*d);
            continue;
        }
        d->elapsed += d->unscaled ? unscaledDeltaTime : deltaTime;
        if (d->elapsed < d->delay) continue;
        if (!d->begun) Begin(*d);
        // Time beyond the delay counts towards the first cycle, so a long frame does not push the
        // tween back.
        const double local = d->elapsed - d->delay;
        bool finished = false;
        float progress;
        // Avoids dividing by zero. A finite tween ends at once, while an endless one writes its
        // end value on each Advance.
        if (d->duration <= 0.0f) {
            finished = d->loops >= 0;
            progress = 1.0f;
            if (finished && d->loopType == LoopType::Yoyo && d->loops % 2 == 0) progress = 0.0f;
        } else {
            const double cycles = local / d->duration;
            // The whole part counts completed cycles and the fraction is the position in the
            // current one. With duration 2 and local 3.5, cycles is 1.75: Restart gives 0.75,
            // while Yoyo is on its way back and gives 0.25.
            const auto cycle = static_cast<long long>(std::floor(cycles));
            if (d->loops >= 0 && cycle >= d->loops) {
                finished = true;
                // An even number of Yoyo runs ends where it began.
                const bool backAtStart = d->loopType == LoopType::Yoyo && d->loops % 2 == 0;
                progress = backAtStart ? 0.0f : 1.0f;
            } else {
                progress = static_cast<float>(cycles - static_cast<double>(cycle));
                if (d->loopType == LoopType::Yoyo && (cycle % 2) == 1) progress = 1.0f - progress;
            }
        }
        Apply(*d, progress);
        if (finished) {
            // Queued, not called, and the slot is released first, so a completion sees its own
            // tween as inactive and may reuse the slot.
            if (d->onComplete) completions_.push_back(std::move(d->onComplete));
            Release(*d);
        }
    }
    // Completions may start or kill tweens; the list they see is already settled.
    for (std::size_t i = 0; i < completions_.size(); ++i) {
        auto done = std::move(completions_[i]);
        done();
    }
    completions_.clear();
    // Keep the active list dense without reordering it.
    std::size_t out = 0;
    // Also covers tweens added by setters or completions. The write index cannot pass the read
    // index, so moving entries in place loses nothing.
    for (std::size_t i = 0; i < active_.size(); ++i) {
        if (TweenData* d = active_[i]) {
            d->slot = static_cast<std::int32_t>(out);
            active_[out++] = d;
        }
    }
    active_.resize(out);
}

// Only marks tweens whose owner is gone; no end value is written and no completion runs. The next
// Advance releases them.
void TweenManager::KillDead() {
    for (TweenData* d : active_) {
        if (d && d->hasOwner && !d->owner.get()) d->killed = true;
    }
}

// Marks the tween dead and hands back its completion for the caller to run, or an empty one when
// not completing.
Callback TweenManager::End(TweenData& d, bool complete) {
    Callback done;
    if (complete) {
        // A tween still in its delay has no start state yet, and the final write may need one.
        if (!d.begun) Begin(d);
        // Endless tweens finish at their target, whatever the loop type.
        const bool backAtStart = d.loopType == LoopType::Yoyo && d.loops >= 0 && d.loops % 2 == 0;
        Apply(d, backAtStart ? 0.0f : 1.0f);
        done = std::move(d.onComplete);
    }
    d.killed = true;  // released at the next Advance
    return done;
}

// The callback runs after the tween is marked dead, so killing the same tween from inside it has
// no effect.
void TweenManager::KillOne(TweenData& d, bool complete) {
    if (auto done = End(d, complete)) done();
}

int TweenManager::KillOwnedBy(ObjectHandle owner, bool complete) {
    if (!owner.get()) return 0;
    int killed = 0;
    // Callbacks wait until the sweep is over, because one that starts a tween would grow the list
    // being iterated. Tweens they start also escape this kill.
    std::vector<Callback> done;
    for (TweenData* d : active_) {
        if (!d || d->killed || !d->hasOwner || !(d->owner == owner)) continue;
        ++killed;
        if (auto f = End(*d, complete)) done.push_back(std::move(f));
    }
    for (auto& f : done) f();
    return killed;
}

// ---- builders -----------------------------------------------------------------------------

namespace Tweens {
namespace {
// Ties the tween to the transform's object, so it is dropped when that object goes.
TweenData& Make(Transform& t, TweenKind kind, float duration) {
    TweenData& d = World::Current().tweens().Create(t.gameObject().handle());
    d.kind = kind;
    d.duration = duration;
    return d;
}
Tween Axis(Transform& t, bool local, int axis, float to, float duration) {
    TweenData& d = Make(t, local ? TweenKind::LocalAxis : TweenKind::Axis, duration);
    d.axis = axis;
    d.to[axis] = to;
    return TweenManager::HandleOf(d);
}
}  // namespace

Tween Move(Transform& t, Vec3 to, float duration) {
    TweenData& d = Make(t, TweenKind::Position, duration);
    d.to = Vec4(to, 0);
    return TweenManager::HandleOf(d);
}
Tween LocalMove(Transform& t, Vec3 to, float duration) {
    TweenData& d = Make(t, TweenKind::LocalPosition, duration);
    d.to = Vec4(to, 0);
    return TweenManager::HandleOf(d);
}
Tween MoveX(Transform& t, float to, float duration) { return Axis(t, false, 0, to, duration); }
Tween MoveY(Transform& t, float to, float duration) { return Axis(t, false, 1, to, duration); }
Tween MoveZ(Transform& t, float to, float duration) { return Axis(t, false, 2, to, duration); }
Tween LocalMoveX(Transform& t, float to, float duration) { return Axis(t, true, 0, to, duration); }
Tween LocalMoveY(Transform& t, float to, float duration) { return Axis(t, true, 1, to, duration); }
Tween LocalMoveZ(Transform& t, float to, float duration) { return Axis(t, true, 2, to, duration); }

Tween Jump(Transform& t, Vec3 to, float height, int jumps, float duration) {
    TweenData& d = Make(t, TweenKind::Jump, duration);
    d.to = Vec4(to, 0);
    d.height = height;
    d.jumps = std::max(1, jumps);
    return TweenManager::HandleOf(d);
}
Tween LocalJump(Transform& t, Vec3 to, float height, int jumps, float duration) {
    TweenData& d = Make(t, TweenKind::LocalJump, duration);
    d.to = Vec4(to, 0);
    d.height = height;
    d.jumps = std::max(1, jumps);
    return TweenManager::HandleOf(d);
}
Tween Rotate(Transform& t, Vec3 eulerTo, float duration, RotateMode mode) {
    TweenData& d = Make(t, TweenKind::Rotate, duration);
    d.to = Vec4(eulerTo, 0);
    // Both forms of the target are stored, since Apply picks one by mode.
    d.qTo = EulerToQuat(eulerTo);
    d.rotateMode = mode;
    return TweenManager::HandleOf(d);
}
Tween LocalRotate(Transform& t, Vec3 eulerTo, float duration, RotateMode mode) {
    TweenData& d = Make(t, TweenKind::LocalRotate, duration);
    d.to = Vec4(eulerTo, 0);
    d.qTo = EulerToQuat(eulerTo);
    d.rotateMode = mode;
    return TweenManager::HandleOf(d);
}
Tween LookAt(Transform& t, Vec3 worldPoint, float duration) {
    TweenData& d = Make(t, TweenKind::LookAt, duration);
    // The goal rotation is left to Begin, because it depends on where the object stands then.
    d.lookPoint = worldPoint;
    return TweenManager::HandleOf(d);
}
Tween Scale(Transform& t, Vec3 to, float duration) {
    TweenData& d = Make(t, TweenKind::Scale, duration);
    d.to = Vec4(to, 0);
    return TweenManager::HandleOf(d);
}
Tween Scale(Transform& t, float to, float duration) { return Scale(t, Vec3(to), duration); }
Tween Path(Transform& t, std::span<const Vec3> waypoints, float duration, PathType type) {
    TweenData& d = Make(t, TweenKind::Path, duration);
    // Copies the points into the slot's retained buffer, so the caller's span need only last for
    // this call.
    d.path.assign(waypoints.begin(), waypoints.end());
    d.pathType = type;
    return TweenManager::HandleOf(d);
}
Tween Float(ObjectHandle owner, std::function<float()> get, std::function<void(float)> set, float to, float duration) {
    TweenData& d = World::Current().tweens().Create(owner);
    d.kind = TweenKind::Float;
    d.getFloat = std::move(get);
    d.setFloat = std::move(set);
    d.to.x = to;
    d.duration = duration;
    return TweenManager::HandleOf(d);
}
Tween ColorTo(ObjectHandle owner, std::function<Color()> get, std::function<void(Color)> set, Color to,
              float duration) {
    TweenData& d = World::Current().tweens().Create(owner);
    d.kind = TweenKind::Colour;
    d.getColour = std::move(get);
    d.setColour = std::move(set);
    d.to = to;
    d.duration = duration;
    return TweenManager::HandleOf(d);
}
// The action is stored as the tween's completion, so a later OnComplete on the returned handle
// replaces it.
Tween Delay(ObjectHandle owner, float seconds, Callback done) {
    TweenData& d = World::Current().tweens().Create(owner);
    d.kind = TweenKind::Delay;
    d.duration = seconds;
    d.ease = Ease::Linear;
    d.onComplete = std::move(done);
    return TweenManager::HandleOf(d);
}
// Returns how many tweens were ended, with or without a completion.
int Kill(const Transform& t, bool complete) {
    return World::Current().tweens().KillOwnedBy(t.gameObject().handle(), complete);
}
int Kill(ObjectHandle owner, bool complete) { return World::Current().tweens().KillOwnedBy(owner, complete); }
}  // namespace Tweens

}  // namespace platform
