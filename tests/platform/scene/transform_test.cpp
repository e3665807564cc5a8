// World values through parent chains, including the cached world values going stale.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/scene/world.h"
#include "support/expect_near.h"
#include "support/same_bits.h"

using namespace platform;

namespace {

using testkit::ExpectNear;
using testkit::SameBits;

TEST(TransformTest, ChildrenFollowEveryChangeOfTheirAncestors) {
    World world;
    Transform& a = world.CreateObject("a").transform();
    Transform& b = world.CreateObject("b").transform();
    Transform& c = world.CreateObject("c").transform();
    b.SetParent(&a, false);
    c.SetParent(&b, false);
    c.SetLocalPosition({1, 0, 0});
    ExpectNear(c.position(), {1, 0, 0});
    a.SetLocalPosition({0, 0, 10});  // read, then move the root: the grandchild must follow
    ExpectNear(c.position(), {1, 0, 10});
    b.SetLocalEulerAngles({0, 90, 0});  // +x turns to -z under a quarter turn about y
    ExpectNear(c.position(), {0, 0, 9});
    a.SetLocalScale(Vec3(2.0f));
    ExpectNear(c.position(), {0, 0, 8});
    c.SetPosition({5, 5, 5});
    ExpectNear(c.position(), {5, 5, 5});
    ExpectNear(c.InverseTransformPoint(c.position()), {0, 0, 0});
}

// Members are placed in world space under the moving crowd: the parent's inverse is kept
// between them and must go stale with any change above them.
TEST(TransformTest, PlacingChildrenInWorldSpaceFollowsEveryMoveAbove) {
    World world;
    Transform& root = world.CreateObject("root").transform();
    Transform& crowd = world.CreateObject("crowd").transform();
    crowd.SetParent(&root, false);
    std::vector<Transform*> members;
    for (int i = 0; i < 3; ++i) {
        members.push_back(&world.CreateObject("m").transform());
        members.back()->SetParent(&crowd, false);
    }
    struct Move {
        const char* what;
        void (*apply)(Transform& root, Transform& crowd);
    };
    const Move moves[] = {
        {"nothing", [](Transform&, Transform&) {}},
        {"the crowd moves",
         [](Transform&, Transform& c) {
             c.SetLocalPosition({0, 0, 4});
         }},
        {"the root turns",
         [](Transform& r, Transform&) {
             r.SetLocalEulerAngles({0, 90, 0});
         }},
        {"the root grows", [](Transform& r, Transform&) { r.SetLocalScale(Vec3(2.0f)); }},
        {"the crowd turns by a quaternion",
         [](Transform&, Transform& c) {
             c.SetLocalRotation(EulerToQuat({0, 30, 0}));
         }},
    };
    for (const Move& move : moves) {
        move.apply(root, crowd);
        for (int i = 0; i < 3; ++i) {
            const Vec3 want{static_cast<float>(i), 1.0f, 7.0f};
            members[static_cast<std::size_t>(i)]->SetPosition(want);
            SCOPED_TRACE(move.what);
            ExpectNear(members[static_cast<std::size_t>(i)]->position(), want);
            ExpectNear(crowd.InverseTransformPoint(want), members[static_cast<std::size_t>(i)]->localPosition());
        }
    }
    ExpectNear(crowd.eulerAngles(), {0, 120, 0});
}

// Every world value is cached and rebuilt only when something above it changed since. Whatever
// mix of changes and reads came before, each value must be what a twin built afresh from the
// same local values gives, to the bit.
class CachedChain {
public:
    enum { A, B, C, D, E, kCount };  // a > b > c > d to start with; e on its own
    explicit CachedChain(World& world) : world_(world) {
        for (int i = 0; i < kCount; ++i) t[i] = &world.CreateObject(std::string(1, char('a' + i))).transform();
        t[B]->SetParent(t[A], false);
        t[C]->SetParent(t[B], false);
        t[D]->SetParent(t[C], false);
        t[A]->SetLocalPosition({1, 2, 3});
        t[B]->SetLocalPosition({0, 0, 1.5f});
        t[C]->SetLocalScale({1.5f, 1, 1});
        t[D]->SetLocalPosition({0.3f, -0.0f, -2});
        t[E]->SetLocalEulerAngles({0, 0, 20});
    }
    static void ReadAll(const Transform& x) {
        (void)x.position();
        (void)x.rotation();
        (void)x.lossyScale();
        (void)x.InverseTransformPoint({1, 1, 1});
        (void)x.uprightInWorld();
    }
    void ExpectSameAsAFreshTwin() const {
        Transform* twin[kCount] = {};
        // Parents before children, so each twin can take its parent's twin.
        std::vector<int> order;
        for (int depth = 0; static_cast<int>(order.size()) < kCount; ++depth) {
            for (int i = 0; i < kCount; ++i) {
                int d = 0;
                for (Transform* p = t[i]->parent(); p; p = p->parent()) ++d;
                if (d == depth) order.push_back(i);
            }
        }
        for (int i : order) {
            twin[i] = &world_.CreateObject("twin").transform();
            if (Transform* p = t[i]->parent()) {
                const int pi = static_cast<int>(std::find(t, t + kCount, p) - t);
                twin[i]->SetParent(twin[pi], false);
            }
            twin[i]->SetLocalPosition(t[i]->localPosition());
            twin[i]->SetLocalEulerAngles(t[i]->localEulerAngles());
            twin[i]->SetLocalScale(t[i]->localScale());
        }
        for (int i = 0; i < kCount; ++i) {
            SCOPED_TRACE(t[i]->gameObject().name());
            const Transform& x = *t[i];
            const Transform& y = *twin[i];
            // The position first: a stale one is worked out without the whole matrix.
            const Vec3 position = x.position();
            EXPECT_TRUE(SameBits(position, Vec3(x.localToWorldMatrix()[3])));
            EXPECT_TRUE(SameBits(x.localToWorldMatrix(), y.localToWorldMatrix()));
            EXPECT_TRUE(SameBits(x.rotation(), y.rotation()));
            EXPECT_TRUE(SameBits(x.eulerAngles(), y.eulerAngles()));
            EXPECT_TRUE(SameBits(x.lossyScale(), y.lossyScale()));
            EXPECT_TRUE(SameBits(x.InverseTransformPoint({1, 1, 1}), y.InverseTransformPoint({1, 1, 1})));
            EXPECT_EQ(x.unrotatedInWorld(), y.unrotatedInWorld());
            EXPECT_EQ(x.uprightInWorld(), y.uprightInWorld());
        }
        std::vector<GameObject*> roots;
        for (Transform* x : twin) {
            if (!x->parent()) roots.push_back(&x->gameObject());
        }
        for (GameObject* root : roots) world_.DestroyImmediate(*root);
    }
    World& world_;
    Transform* t[kCount] = {};
};

TEST(TransformTest, CachedWorldValuesMatchAFreshTwinAfterAnyMixOfChangesAndReads) {
    using Chain = CachedChain;
    struct Change {
        const char* what;
        void (*apply)(Transform* const* t);
        std::vector<int> reads;  // what is read after it, leaving the rest stale
    };
    const std::vector<Change> changes = {
        {"a moves",
         [](Transform* const* t) {
             t[Chain::A]->SetLocalPosition({4, 0, -1});
         },
         {Chain::D}},
        {"b turns about y",
         [](Transform* const* t) {
             t[Chain::B]->SetLocalEulerAngles({0, 30, 0});
         },
         {Chain::C}},
        {"a grows",
         [](Transform* const* t) {
             t[Chain::A]->SetLocalScale({2, 1, 0.5f});
         },
         {}},
        {"c is placed in world space",
         [](Transform* const* t) {
             t[Chain::C]->SetPosition({-3, 1, 7});
         },
         {Chain::B, Chain::D}},
        {"a tips over by a quaternion",
         [](Transform* const* t) {
             t[Chain::A]->SetLocalRotation(EulerToQuat({15, 0, 40}));
         },
         {Chain::D}},
        {"c goes under e, keeping its place",
         [](Transform* const* t) { t[Chain::C]->SetParent(t[Chain::E], true); },
         {Chain::D}},
        {"e moves",
         [](Transform* const* t) {
             t[Chain::E]->SetLocalPosition({0, 5, 0});
         },
         {Chain::C}},
        {"a moves, which c no longer follows",
         [](Transform* const* t) {
             t[Chain::A]->SetLocalPosition({9, 9, 9});
         },
         {Chain::B}},
        {"d turns in world space",
         [](Transform* const* t) {
             t[Chain::D]->SetEulerAngles({0, 90, 0});
         },
         {}},
        {"e stands upright",
         [](Transform* const* t) {
             t[Chain::E]->SetLocalEulerAngles({0, 10, 0});
         },
         {Chain::D}},
        {"c shrinks",
         [](Transform* const* t) {
             t[Chain::C]->SetLocalScale({0.3f, 0.7f, 1.1f});
         },
         {}},
        {"e goes under b, dropping its place",
         [](Transform* const* t) { t[Chain::E]->SetParent(t[Chain::B], false); },
         {Chain::E}},
        {"a moves again",
         [](Transform* const* t) {
             t[Chain::A]->SetLocalPosition({-1, 0, 2});
         },
         {}},
        {"c back to the top", [](Transform* const* t) { t[Chain::C]->SetParent(nullptr, false); }, {Chain::D}},
    };
    // Each prefix of the changes on its own chain, checked only at its end.
    for (std::size_t last = 0; last < changes.size(); ++last) {
        SCOPED_TRACE(changes[last].what);
        World world;
        Chain chain(world);
        for (std::size_t i = 0; i <= last; ++i) {
            changes[i].apply(chain.t);
            for (int r : changes[i].reads) Chain::ReadAll(*chain.t[r]);
        }
        chain.ExpectSameAsAFreshTwin();
    }
}

TEST(TransformTest, ReparentingKeepsOrDropsTheWorldPlacement) {
    World world;
    Transform& parent = world.CreateObject("p").transform();
    Transform& child = world.CreateObject("c").transform();
    parent.SetPosition({10, 0, 0});
    parent.SetLocalEulerAngles({0, 45, 0});
    child.SetPosition({1, 2, 3});
    child.SetParent(&parent, true);
    ExpectNear(child.position(), {1, 2, 3});
    child.SetParent(nullptr, false);
    ExpectNear(child.position(), child.localPosition());
    child.SetParent(&parent, false);
    ExpectNear(child.position(), parent.TransformPoint(child.localPosition()));
    world.DestroyImmediate(parent.gameObject());
    EXPECT_EQ(world.objectCount(), 0u) << "children go with their parent";
}

TEST(TransformTest, EulerAnglesRoundTripThroughQuaternions) {
    for (Vec3 e : {Vec3(0, 0, 0), Vec3(30, 45, 60), Vec3(350, 10, 200), Vec3(80, 270, 5)}) {
        const Quat q = EulerToQuat(e);
        const Quat back = EulerToQuat(QuatToEuler(q));
        EXPECT_NEAR(std::abs(glm::dot(q, back)), 1.0f, 1e-5f) << e.x << " " << e.y << " " << e.z;
    }
    World world;
    Transform& t = world.CreateObject("t").transform();
    t.LookAt({10, 0, 10});
    EXPECT_NEAR(t.eulerAngles().y, 45.0f, 1e-3f);
    ExpectNear(t.forward(), glm::normalize(Vec3(1, 0, 1)));
}

// The conversions as plainly written, every sine and arc taken: the ones in use skip those
// whose result is exact (a zero angle, a zero arc), and must give the very same bits.
Quat PlainEulerToQuat(Vec3 degrees) {
    constexpr float kDegToRad = 0.017453292519943295f;
    const Quat qx = glm::angleAxis(degrees.x * kDegToRad, Vec3(1, 0, 0));
    const Quat qy = glm::angleAxis(degrees.y * kDegToRad, Vec3(0, 1, 0));
    const Quat qz = glm::angleAxis(degrees.z * kDegToRad, Vec3(0, 0, 1));
    return qy * qx * qz;
}

Vec3 PlainQuatToEuler(Quat q) {
    constexpr float kRadToDeg = 57.29577951308232f;
    auto wrap = [](float degrees) {
        float d = std::fmod(degrees, 360.0f);
        if (d < 0.0f) d += 360.0f;
        if (d >= 359.9999f) d = 0.0f;
        return d;
    };
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    const float r12 = m[2][1];
    float x, y, z;
    if (std::abs(r12) < 0.99999f) {
        x = std::asin(std::clamp(-r12, -1.0f, 1.0f));
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        x = r12 < 0 ? 1.5707963267948966f : -1.5707963267948966f;
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    }
    return {wrap(x * kRadToDeg), wrap(y * kRadToDeg), wrap(z * kRadToDeg)};
}

TEST(TransformTest, EulerConversionsGiveTheBitsOfThePlainFormulas) {
    // Signed zeros, whole and half turns, the poles, angles past a turn and below zero, and a
    // sweep of turns about y alone (a crowd member's) and about all three axes.
    std::vector<float> angles = {0.0f,   -0.0f,   90.0f,  -90.0f,  180.0f, -180.0f, 270.0f, 359.99995f,
                                 360.0f, -360.0f, 720.5f, -0.001f, 1e-30f, -1e-30f, 45.0f,  89.9999f};
    for (int i = 0; i < 64; ++i) angles.push_back(-400.0f + 13.37f * static_cast<float>(i));
    std::vector<Vec3> eulers;
    for (float a : angles) {
        for (float b : {0.0f, -0.0f, 30.0f}) {
            eulers.push_back({b, a, b});
            eulers.push_back({a, b, -b});
            eulers.push_back({a, a, b});
        }
    }
    for (Vec3 e : eulers) {
        const Quat q = EulerToQuat(e);
        ASSERT_TRUE(SameBits(q, PlainEulerToQuat(e))) << e.x << " " << e.y << " " << e.z;
        for (Quat r : {q, Quat(-q.w, q.x, -q.y, q.z), Quat(q.w, 0.0f, -0.0f, q.z), Quat(-0.0f, q.x, q.y, -0.0f)}) {
            ASSERT_TRUE(SameBits(QuatToEuler(r), PlainQuatToEuler(r)))
                << r.w << " " << r.x << " " << r.y << " " << r.z << " from " << e.x << " " << e.y << " " << e.z;
        }
    }
}

// The world matrix as glm's calls build it; the transform's own build (in lanes where it can)
// must give the very same bits, down to signed zeros and infinities, and a NaN where they give
// one. (Which NaN comes out of two depends on the order the compiler gives a product's
// operands, in glm's code as in ours.)
bool SameBitsOrBothNaN(const Mat4& a, const Mat4& b) {
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            const float x = a[c][r], y = b[c][r];
            if (std::isnan(x) && std::isnan(y)) continue;
            if (std::memcmp(&x, &y, sizeof x) != 0) return false;
        }
    }
    return true;
}

TEST(TransformTest, WorldMatricesGiveTheBitsOfGlmsProducts) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<float> values = {0.0f, -0.0f, 1.0f, -2.5f, 1e-30f, 3e38f, inf, -inf, nan};
    auto local = [](const Transform& t) {
        Mat4 m = glm::translate(Mat4(1.0f), t.localPosition()) * glm::mat4_cast(t.localRotation());
        return glm::scale(m, t.localScale());
    };
    World world;
    Transform& parent = world.CreateObject("parent").transform();
    Transform& child = world.CreateObject("child").transform();
    child.SetParent(&parent, false);
    int i = 0;
    for (float a : values) {
        for (float b : values) {
            const float c = values[static_cast<std::size_t>(i++) % values.size()];
            // Angles of every kind (zero, a turn about y alone, all three, not finite), so the
            // rotation's entries take signed zeros and NaNs too.
            for (Vec3 euler : {Vec3(0.0f), Vec3(-0.0f, 30.0f, 0.0f), Vec3(10.0f, 200.0f, -35.0f), Vec3(a, 0.0f, b)}) {
                parent.SetLocalPosition({b, 2.0f, a});
                parent.SetLocalEulerAngles({0.0f, c, 0.0f});
                parent.SetLocalScale({1.0f, c, 2.0f});
                child.SetLocalPosition({a, b, c});
                child.SetLocalEulerAngles(euler);
                child.SetLocalScale({c, 1.0f, a});
                const Mat4 parentWorld = local(parent);
                ASSERT_TRUE(SameBitsOrBothNaN(parent.localToWorldMatrix(), parentWorld)) << a << " " << b << " " << c;
                ASSERT_TRUE(SameBitsOrBothNaN(child.localToWorldMatrix(), parentWorld * local(child)))
                    << a << " " << b << " " << c;
            }
        }
    }
}

}  // namespace
