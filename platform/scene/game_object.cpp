#include "platform/scene/game_object.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/scene/component.h"
#include "platform/scene/world.h"

namespace platform {

namespace {
constexpr float kDegToRad = 0.017453292519943295f;
constexpr float kRadToDeg = 57.29577951308232f;

float Wrap360(float degrees) {
    // fmod is exact and gives back any value within one turn as it is.
    float d = degrees > -360.0f && degrees < 360.0f ? degrees : std::fmod(degrees, 360.0f);
    if (d < 0.0f) d += 360.0f;
    if (d >= 359.9999f) d = 0.0f;
    return d;
}

// glm::angleAxis, without the sine and cosine of a zero angle: sin(±0) is ±0 and cos(±0) is 1,
// exactly, and most turns are about y alone.
Quat AngleAxis(float radians, Vec3 axis) {
    const float half = radians * 0.5f;
    if (half == 0.0f) return Quat(1.0f, axis * half);
    return Quat(std::cos(half), axis * std::sin(half));
}

// atan2(±0, x) is ±0 for any x > 0, exactly.
float Atan2(float y, float x) { return y == 0.0f && x > 0.0f ? y : std::atan2(y, x); }

// Reads of thousands of members a frame, with glm's own steps inlined (flatten): the
// compiler then drops only what is exact to drop (a product with the identity's 1s), so every
// bit stays what the calls gave. (The whole matrix is left to glm's calls: inlined, its
// products lose their vector form.)

// The last column of BuildWorld's matrix alone, by the very operations that build the whole
// (the rotation's last column is 0, 0, 0, 1 and scaling leaves it).
[[gnu::flatten]] glm::vec4 WorldColumn3(const Mat4& parentWorld, Vec3 position) {
    const Mat4 t = glm::translate(Mat4(1.0f), position);
    const glm::vec4 local = t[0] * 0.0f + t[1] * 0.0f + t[2] * 0.0f + t[3] * 1.0f;
    return parentWorld[0] * local[0] + parentWorld[1] * local[1] + parentWorld[2] * local[2] +
           parentWorld[3] * local[3];
}

[[gnu::flatten]] Vec3 Apply(const Mat4& m, Vec3 point) { return Vec3(m * glm::vec4(point, 1.0f)); }

// parent * translate(position) * rotation * scale, the world matrix of a transform, as glm's
// calls build it (translate(Mat4(1), position) * mat4_cast(rotation), then scale, then the
// parent's product). With SSE the columns are worked out in lanes by the very operations of
// glm's products, (((a0 * b.x) + a1 * b.y) + a2 * b.z) + a3 * b.w in each lane, so the bits are
// the same, without the calls and the matrices passed through memory between them.
void BuildWorld(const Mat4* parent, Vec3 position, Quat rotation, Vec3 scale, Mat4& out) {
#if defined(__SSE2__)
    // mat3_cast's entries, as it computes them.
    const float qxx = rotation.x * rotation.x, qyy = rotation.y * rotation.y, qzz = rotation.z * rotation.z;
    const float qxz = rotation.x * rotation.z, qxy = rotation.x * rotation.y, qyz = rotation.y * rotation.z;
    const float qwx = rotation.w * rotation.x, qwy = rotation.w * rotation.y, qwz = rotation.w * rotation.z;
    const __m128 r0 = _mm_setr_ps(1.0f - 2.0f * (qyy + qzz), 2.0f * (qxy + qwz), 2.0f * (qxz - qwy), 0.0f);
    const __m128 r1 = _mm_setr_ps(2.0f * (qxy - qwz), 1.0f - 2.0f * (qxx + qzz), 2.0f * (qyz + qwx), 0.0f);
    const __m128 r2 = _mm_setr_ps(2.0f * (qxz + qwy), 2.0f * (qyz - qwx), 1.0f - 2.0f * (qxx + qyy), 0.0f);
    const __m128 r3 = _mm_setr_ps(0.0f, 0.0f, 0.0f, 1.0f);
    const __m128 e0 = _mm_setr_ps(1.0f, 0.0f, 0.0f, 0.0f), e1 = _mm_setr_ps(0.0f, 1.0f, 0.0f, 0.0f);
    const __m128 e2 = _mm_setr_ps(0.0f, 0.0f, 1.0f, 0.0f), e3 = r3;
    auto times = [](__m128 a, __m128 b, int lane) {
        switch (lane) {
            case 0: return _mm_mul_ps(a, _mm_shuffle_ps(b, b, _MM_SHUFFLE(0, 0, 0, 0)));
            case 1: return _mm_mul_ps(a, _mm_shuffle_ps(b, b, _MM_SHUFFLE(1, 1, 1, 1)));
            case 2: return _mm_mul_ps(a, _mm_shuffle_ps(b, b, _MM_SHUFFLE(2, 2, 2, 2)));
            default: return _mm_mul_ps(a, _mm_shuffle_ps(b, b, _MM_SHUFFLE(3, 3, 3, 3)));
        }
    };
    // Column b of a * b.
    auto column = [&](__m128 a0, __m128 a1, __m128 a2, __m128 a3, __m128 b) {
        return _mm_add_ps(_mm_add_ps(_mm_add_ps(times(a0, b, 0), times(a1, b, 1)), times(a2, b, 2)), times(a3, b, 3));
    };
    // translate: m[0] * v[0] + m[1] * v[1] + m[2] * v[2] + m[3], with m the identity.
    const __m128 t = _mm_add_ps(
        _mm_add_ps(_mm_add_ps(_mm_mul_ps(e0, _mm_set1_ps(position.x)), _mm_mul_ps(e1, _mm_set1_ps(position.y))),
                   _mm_mul_ps(e2, _mm_set1_ps(position.z))),
        e3);
    // scale multiplies the first three columns.
    __m128 m[4] = {_mm_mul_ps(column(e0, e1, e2, t, r0), _mm_set1_ps(scale.x)),
                   _mm_mul_ps(column(e0, e1, e2, t, r1), _mm_set1_ps(scale.y)),
                   _mm_mul_ps(column(e0, e1, e2, t, r2), _mm_set1_ps(scale.z)), column(e0, e1, e2, t, r3)};
    if (parent) {
        const __m128 p0 = _mm_loadu_ps(&(*parent)[0][0]), p1 = _mm_loadu_ps(&(*parent)[1][0]);
        const __m128 p2 = _mm_loadu_ps(&(*parent)[2][0]), p3 = _mm_loadu_ps(&(*parent)[3][0]);
        for (__m128& c : m) c = column(p0, p1, p2, p3, c);
    }
    for (int i = 0; i < 4; ++i) _mm_storeu_ps(&out[i][0], m[i]);
#else
    Mat4 m = glm::translate(Mat4(1.0f), position) * glm::mat4_cast(rotation);
    m = glm::scale(m, scale);
    out = parent ? *parent * m : m;
#endif
}

}  // namespace

Quat EulerToQuat(Vec3 degrees) {
    const Quat qx = AngleAxis(degrees.x * kDegToRad, Vec3(1, 0, 0));
    const Quat qy = AngleAxis(degrees.y * kDegToRad, Vec3(0, 1, 0));
    const Quat qz = AngleAxis(degrees.z * kDegToRad, Vec3(0, 0, 1));
    return qy * qx * qz;
}

Vec3 QuatToEuler(Quat q) {
    // R = Ry(y) Rx(x) Rz(z); glm matrices are column-major, so R[row][col] is m[col][row].
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    const float r12 = m[2][1];
    float x, y, z;
    if (std::abs(r12) < 0.99999f) {
        // asin(±0) is ±0.
        x = r12 == 0.0f ? -r12 : std::asin(std::clamp(-r12, -1.0f, 1.0f));
        y = Atan2(m[2][0], m[2][2]);
        z = Atan2(m[0][1], m[1][1]);
    } else {
        // Looking straight up or down: roll folds into yaw.
        x = r12 < 0 ? 1.5707963267948966f : -1.5707963267948966f;
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    }
    return {Wrap360(x * kRadToDeg), Wrap360(y * kRadToDeg), Wrap360(z * kRadToDeg)};
}

// ---- Transform ----------------------------------------------------------------------------

void Transform::SetLocalEulerAngles(Vec3 degrees) {
    localEuler_ = degrees;
    localQuat_ = EulerToQuat(degrees);
    Changed(kMatrixStale | kRotationStale);
}

void Transform::SetLocalRotation(Quat q) {
    // Through the angles, as they are what is kept: the quaternion read back is theirs.
    SetLocalEulerAngles(QuatToEuler(q));
}

void SetTransformChangedHook(TransformChangedHook hook) { Transform::changedHook_ = hook; }

void Transform::Unwatch() {
    if (!watched_) return;
    watched_ = false;
    CountWatchersAbove(-1);
}

void Transform::TellWatchers() {
    std::uint32_t told;
    if (watchersBelow_ == 0) {
        // Only this one is watched (a bullet, a member): TellSubtree without the call.
        watched_ = false;
        told = 1;
        changedHook_(*owner_, owner_->watchTag_);
        if (watchersBelow_ != 0) told += TellChildren();
    } else {
        told = TellSubtree();
    }
    if (told != 0) CountWatchersAbove(-static_cast<std::int64_t>(told));
}

std::uint32_t Transform::TellSubtree() {
    // Depth first, this one before its children: the order a change reaches them in.
    std::uint32_t told = 0;
    if (watched_) {
        watched_ = false;
        ++told;
        changedHook_(*owner_, owner_->watchTag_);
    }
    if (watchersBelow_ != 0) told += TellChildren();
    return told;
}

std::uint32_t Transform::TellChildren() {
    std::uint32_t below = 0;
    const std::size_t n = children_.size();
    for (std::size_t i = 0; i < n; ++i) {
        // A crowd's members lie scattered over the heap: ask for one a few places ahead.
        if (i + 8 < n) __builtin_prefetch(&children_[i + 8]->transform_);
        Transform& c = children_[i]->transform_;
        if (c.watchersBelow_ != 0) {
            below += c.TellSubtree();
        } else if (c.watched_) {
            // A watched member with nothing watched below it: its part of TellSubtree, here.
            c.watched_ = false;
            ++below;
            changedHook_(*c.owner_, c.owner_->watchTag_);
            if (c.watchersBelow_ != 0) below += c.TellChildren();
        }
    }
    watchersBelow_ -= below;
    return below;
}

void Transform::Unlink() {
    // The watchers below lose a parent, so they have changed; they leave the counts above.
    Changed(kAllStale);
    if (!parent_) return;
    auto& siblings = parent_->transform_.children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), owner_), siblings.end());
    parent_ = nullptr;
}

void Transform::Link(GameObject* parent) {
    Unlink();
    parent_ = parent;
    if (parent) parent->transform_.children_.push_back(owner_);
}

void Transform::Rebuilt(Channel channel) const {
    stale_ &= static_cast<std::uint8_t>(~(1 << channel));
    if (parent_) stamps_[channel].parent = parent_->transform_.stamps_[channel].own;
    ++stamps_[channel].own;
}

const Mat4& Transform::WorldMatrix() const {
    if (Fresh(kMatrix)) return world_;
    const Mat4* parentWorld = parent_ ? &parent_->transform_.WorldMatrix() : nullptr;
    BuildWorld(parentWorld, localPosition_, localQuat_, localScale_, world_);
    Rebuilt(kMatrix);
    return world_;
}

const Mat4& Transform::InverseWorldMatrix() const {
    const Mat4& m = WorldMatrix();
    if (inverseStamp_ != stamps_[kMatrix].own) {
        inverseWorld_ = glm::inverse(m);
        inverseStamp_ = stamps_[kMatrix].own;
    }
    return inverseWorld_;
}

void Transform::RebuildRotation() const {
    const Transform* p = parent_ ? &parent_->transform_ : nullptr;
    if (p && !p->Fresh(kRotation)) p->RebuildRotation();
    unrotated_ = localEuler_ == Vec3(0.0f);
    upright_ = localEuler_.x == 0.0f && localEuler_.z == 0.0f;
    if (p) {
        unrotated_ = unrotated_ && p->unrotated_;
        upright_ = upright_ && p->upright_;
        // Folded from here up, one parent at a time, as the parent's own product would round
        // differently.
        Quat q = localQuat_;
        for (const Transform* t = p; t; t = t->parent()) q = t->localQuat_ * q;
        worldRotation_ = q;
    }
    Rebuilt(kRotation);
}

void Transform::RebuildScale() const {
    const Transform* p = parent_ ? &parent_->transform_ : nullptr;
    if (p) {
        if (!p->Fresh(kScale)) p->RebuildScale();
        Vec3 s = localScale_;
        for (const Transform* t = p; t; t = t->parent()) s *= t->localScale_;
        worldScale_ = s;
    }
    Rebuilt(kScale);
}

Mat4 Transform::localToWorldMatrix() const { return WorldMatrix(); }

Vec3 Transform::ChildPosition() const {
    const Transform& p = parent_->transform_;
    const std::uint64_t parentStamp = p.stamps_[kMatrix].own;
    const bool mine = (!(stale_ & kMatrixStale) && stamps_[kMatrix].parent == parentStamp) ||
                      (!(stale_ & kPositionStale) && positionParentStamp_ == parentStamp);
    if (mine && p.Fresh(kMatrix)) return Vec3(world_[3]);
    // A member placed under a moving crowd is read more often than it is turned: work out the
    // matrix's last column alone and keep it there.
    world_[3] = WorldColumn3(p.WorldMatrix(), localPosition_);
    positionParentStamp_ = p.stamps_[kMatrix].own;
    stale_ &= static_cast<std::uint8_t>(~kPositionStale);
    return Vec3(world_[3]);
}

void Transform::SetPositionUnderParent(Vec3 world) {
    SetLocalPosition(Apply(parent_->transform_.InverseWorldMatrix(), world));
}

bool Transform::unrotatedInWorld() const {
    if (!parent_) return localEuler_ == Vec3(0.0f);
    if (!Fresh(kRotation)) RebuildRotation();
    return unrotated_;
}

bool Transform::uprightInWorld() const {
    if (!parent_) return localEuler_.x == 0.0f && localEuler_.z == 0.0f;
    if (!Fresh(kRotation)) RebuildRotation();
    return upright_;
}

void Transform::SetRotation(Quat world) {
    if (!parent_) {
        SetLocalEulerAngles(QuatToEuler(world));
        return;
    }
    SetLocalEulerAngles(QuatToEuler(glm::inverse(parent_->transform_.rotation()) * world));
}

Vec3 Transform::eulerAngles() const { return parent_ ? QuatToEuler(rotation()) : localEuler_; }
void Transform::SetEulerAngles(Vec3 degrees) {
    if (!parent_) {
        SetLocalEulerAngles(degrees);
        return;
    }
    SetRotation(EulerToQuat(degrees));
}

Vec3 Transform::TransformPoint(Vec3 local) const { return Apply(WorldMatrix(), local); }
Vec3 Transform::InverseTransformPoint(Vec3 world) const { return Apply(InverseWorldMatrix(), world); }
Vec3 Transform::forward() const { return rotation() * Vec3(0, 0, 1); }
Vec3 Transform::right() const { return rotation() * Vec3(1, 0, 0); }
Vec3 Transform::up() const { return rotation() * Vec3(0, 1, 0); }

void Transform::LookAt(Vec3 worldPoint) {
    const Vec3 d = worldPoint - position();
    const float flat = std::sqrt(d.x * d.x + d.z * d.z);
    if (flat < 1e-6f && std::abs(d.y) < 1e-6f) return;
    const float yaw = std::atan2(d.x, d.z) * kRadToDeg;
    const float pitch = std::atan2(-d.y, flat) * kRadToDeg;
    SetEulerAngles({Wrap360(pitch), Wrap360(yaw), 0.0f});
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    GameObject* target = newParent ? newParent->owner_ : nullptr;
    if (target == parent_) return;
    if (newParent && newParent->IsChildOf(*this)) return;  // no cycles
    Vec3 worldPos{}, worldScale{};
    Quat worldRot{};
    if (worldPositionStays) {
        worldPos = position();
        worldRot = rotation();
        worldScale = lossyScale();
    }
    Link(target);
    if (worldPositionStays) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        Vec3 parentScale = target ? target->transform_.lossyScale() : Vec3(1.0f);
        Vec3 scale;
        for (int i = 0; i < 3; ++i) scale[i] = parentScale[i] != 0.0f ? worldScale[i] / parentScale[i] : worldScale[i];
        SetLocalScale(scale);
    }
    owner_->world_->OnParentChanged(*owner_);
}

int Transform::GetSiblingIndex() const {
    if (!parent_) return 0;
    const auto& siblings = parent_->transform_.children_;
    return static_cast<int>(std::find(siblings.begin(), siblings.end(), owner_) - siblings.begin());
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* at = this;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (const GameObject* child : at->children_) {
            if (child->name() == part) {
                next = &child->transform_;
                break;
            }
        }
        if (!next) return nullptr;
        at = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(at);
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_) t = &t->parent_->transform_;
    return *t;
}

bool Transform::IsChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->parent()) {
        if (t == &other) return true;
    }
    return false;
}

// ---- GameObject ---------------------------------------------------------------------------

GameObject::GameObject(World& world, std::uint32_t index, std::uint32_t generation, std::string name)
    : world_(&world), index_(index), generation_(generation), name_(std::move(name)) {}

GameObject::~GameObject() {
    for (void* storage : removedStorage_) ::operator delete(storage);
}

void GameObject::SetActive(bool active) { world_->SetObjectActive(*this, active); }

Component& GameObject::Attach(std::unique_ptr<Component> component) {
    Component& c = *component;
    c.object_ = this;
    if (c.hearsTriggers()) hearsTriggers_ = true;
    components_.push_back(std::move(component));
    world_->OnComponentAttached(c);
    return c;
}

bool GameObject::HasComponent(const Component* component) const {
    for (const auto& c : components_) {
        if (c.get() == component) return !c->destroyed_;
    }
    return false;
}

// ---- handles ------------------------------------------------------------------------------

ObjectHandle::ObjectHandle(const GameObject* object) {
    if (object) *this = object->handle();
}

GameObject* ObjectHandle::get() const {
    if (index_ == std::numeric_limits<std::uint32_t>::max()) return nullptr;
    World* world = World::CurrentOrNull();
    if (!world) return nullptr;
    GameObject* o = world->Resolve(index_, generation_);
    return o && !o->destroyed() ? o : nullptr;
}

TransformRef::TransformRef(const Transform* transform) {
    if (transform) object_ = ObjectHandle(&transform->gameObject());
}

Transform* TransformRef::get() const {
    GameObject* o = object_.get();
    return o ? &o->transform() : nullptr;
}

bool IsComponentAlive(const GameObject* object, const Component* component) {
    return object && component && object->HasComponent(component);
}

}  // namespace platform
