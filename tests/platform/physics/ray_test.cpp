// Rays through the cell index give what testing every collider gives, as colliders move,
// switch off and change parents between rays with no physics step in between.
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <tuple>

#include "platform/physics/geometry.h"
#include "platform/sys/random.h"
#include "tests/platform/physics/physics_fixture.h"

namespace physics_test {
namespace {

// The fixed rays on borders and corners are built from this edge length, so they lie on borders
// only while the index uses the same cell size.
constexpr float kCell = 1.5f;
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// The direction need not have length 1, while length and hit distances are in world units. A mask
// lets layer n through when its bit n is set.
struct Ray {
    const char* name;
    Vec3 origin;
    Vec3 direction;
    float length;
    int mask = kAllLayers;
};

// Rays along and across cell borders, from inside shapes, of no length, longer than the grid,
// through the far group and past the ground's edge.
const Ray kRays[] = {
    {"along a border in x", {-20, 0.2f, 3 * kCell}, {1, 0, 0}, 40},
    {"along a border in z", {2 * kCell, 0.4f, -20}, {0, 0, 1}, 40},
    {"along a border, slightly off", {-20, 0, -kCell + 1e-5f}, {1, 0, 0}, 40},
    {"through a cell corner", {-10 * kCell, 0, -10 * kCell}, {1, 0, 1}, 40},
    {"shallow diagonal", {-18, 0.3f, -2}, {1, 0.01f, 0.07f}, 36},
    {"steep diagonal", {1, -0.3f, -18}, {0.05f, 0, 1}, 36},
    {"downwards onto the ground", {3, 8, 2}, {0.1f, -1, 0.2f}, 20},
    {"straight up", {0, -5, 0}, {0, 1, 0}, 10},
    {"short, inside one cell", {0.2f, 0, 0.2f}, {1, 0, 0.3f}, 0.5f},
    {"no length", {0.3f, 0.1f, -0.4f}, {0, 0, 1}, 0},
    {"longer than the grid", {-1e5f, 0.1f, 0.5f}, {1, 0, 0}, 1e6f},
    {"without end", {0.5f, 0.1f, -30}, {0, 0, 1}, kInfinity},
    {"to the far group", {-20, 0.1f, 1}, {1, 0, 0}, 6000},
    {"inside the far group", {4990, 0.1f, -10}, {0.3f, 0, 1}, 30},
    {"masked to layer 3", {-20, 0.2f, 0.5f}, {1, 0, 0.05f}, 40, 1 << 3},
    {"masked to layers 1 and 4", {-20, 0.2f, -0.5f}, {1, 0, -0.05f}, 40, (1 << 1) | (1 << 4)},
    {"not a direction", {0, 0, 0}, {0, 0, 0}, 10},
    {"negative length", {0, 0, 0}, {1, 0, 0}, -1},
};

// Compares the index with a plain loop over colliders. A test lists each collider it makes there
// and takes out what it destroys, and Expected then works out the answer from that list alone,
// without asking the physics world for hits.
class RayIndexTest : public PhysicsTest {
protected:
    // Every collider, brute force: the order the index must reproduce.
    std::vector<RaycastHit> Expected(const Ray& r) const {
        std::vector<RaycastHit> hits;
        const float length = glm::length(r.direction);
        // A zero direction or a negative length hits nothing, while a length of exactly 0 is
        // allowed. Written as negated comparisons, the test also turns away NaN.
        if (!(length > 0.0f) || !(r.length >= 0.0f)) return hits;
        // Without this, distances would count in multiples of the direction: (1, 0, 1) is about
        // 1.41 long.
        const Vec3 unit = r.direction / length;
        for (Collider* c : colliders) {
            if (!c->isActiveAndEnabled()) continue;
            // The shift is done unsigned so that a mask with its top bit set brings in zeros and
            // not copies of the sign. For example, mask 8 shifted by layer 3 leaves 1 and passes.
            if (((static_cast<unsigned>(r.mask) >> c->gameObject().layer()) & 1u) == 0) continue;
            const auto h = RayShape(c->worldShape(), r.origin, unit);
            // The end of the ray counts as hit, and an infinite length lets every distance
            // through.
            if (h && h->distance <= r.length)
                hits.push_back({c, r.origin + unit * h->distance, h->normal, h->distance});
        }
        SortHits(hits);
        return hits;
    }
    // Ties between different colliders are left to their own test.
    static void SortHits(std::vector<RaycastHit>& hits) {
        // The pointer only breaks ties, so that both lists fall into one common order before they
        // are compared entry by entry.
        std::sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) {
            return std::tie(a.distance, a.collider) < std::tie(b.distance, b.collider);
        });
    }
    // Returns how many rays hit something, so a scene that misses everything shows.
    int ExpectSameAsBruteForce(const std::string& when) {
        int hitting = 0;
        // A failed ASSERT returns from this lambda only, so the remaining rays are still checked.
        // That ray is then left out of the count.
        auto check = [&](const Ray& r) {
            SCOPED_TRACE(when + ": " + r.name);
            const std::vector<RaycastHit> expected = Expected(r);
            std::vector<RaycastHit> all;
            physics.RaycastAll(r.origin, r.direction, r.length, all, r.mask);
            // Checked before SortHits, which would hide a wrong order.
            for (std::size_t i = 1; i < all.size(); ++i)
                EXPECT_LE(all[i - 1].distance, all[i].distance) << "nearest first";
            SortHits(all);
            ASSERT_EQ(all.size(), expected.size());
            for (std::size_t i = 0; i < all.size(); ++i) {
                EXPECT_EQ(all[i].collider, expected[i].collider) << i;
                // Distances, points and normals are compared exactly, so the index may choose
                // which colliders to test but must not change the numbers.
                EXPECT_EQ(all[i].distance, expected[i].distance) << i;
                EXPECT_EQ(all[i].point, expected[i].point) << i;
                EXPECT_EQ(all[i].normal, expected[i].normal) << i;
            }
            RaycastHit first;
            // The single-hit query has to agree with the nearest entry of the full list.
            const bool found = physics.Raycast(r.origin, r.direction, r.length, first, r.mask);
            ASSERT_EQ(found, !expected.empty());
            if (found) {
                EXPECT_EQ(first.collider, expected[0].collider);
                EXPECT_EQ(first.distance, expected[0].distance);
                ++hitting;
            }
        };
        for (const Ray& r : kRays) check(r);
        // A generator of its own with a fixed seed: each call sends the same 300 rays, so only the
        // scene differs between stages, and the draws that build the scene are not disturbed.
        RandomState random(3);
        for (int i = 0; i < 300; ++i) {
            // Values in a braced list are drawn from left to right, which keeps the random
            // sequence the same on each run.
            const Vec3 from{random.Range(-16.0f, 16.0f), random.Range(-1.5f, 1.5f), random.Range(-16.0f, 16.0f)};
            const Vec3 dir{random.Range(-1.0f, 1.0f), random.Range(-0.2f, 0.2f), random.Range(-1.0f, 1.0f)};
            // About four in five rays are at most 3 long, two cells of 1.5. The others can reach
            // across the whole scene.
            const float length = random.Value() < 0.8f ? random.Range(0.0f, 3.0f) : random.Range(3.0f, 40.0f);
            check({"random", from, dir, length, random.Value() < 0.8f ? kAllLayers : 1 << random.Range(0, 6)});
        }
        return hitting;
    }

    // Plain pointers, so a destroyed collider has to be erased before the next comparison.
    std::vector<Collider*> colliders;
    std::vector<Collider*> pairs;  // the first of two colliders on one object
};

TEST_F(RayIndexTest, FindsWhatTestingEveryColliderFindsAsTheSceneChanges) {
    physics.SetCellSize(kCell);
    RandomState random(11);
    GameObject& holder = world.CreateObject("holder");  // moves its children with it
    holder.transform().SetPosition({1, 0, 1});
    // At index 0, which the loops below skip by starting at 1 or higher. With cells of 1.5, its 60
    // by 60 area is 40 cells along each side.
    colliders.push_back(&Box("ground", {0, -1.5f, 0}, {60, 1, 60}, false));  // spans too many cells
    for (int i = 0; i < 240; ++i) {
        const std::string name = std::to_string(i);
        Vec3 at{random.Range(-15.0f, 15.0f), random.Range(-1.0f, 1.0f), random.Range(-15.0f, 15.0f)};
        if (i % 10 == 9) at.x += 5000.0f;  // a far group, so cells collide in the hash
        Collider* c = nullptr;
        switch (random.Range(0, 3)) {
            case 0: c = &Sphere(name, at, random.Range(0.1f, 2.5f), true, i % 6); break;  // some span cells
            case 1:
                c = &Box(name, at, {random.Range(0.1f, 4.0f), random.Range(0.1f, 2.0f), random.Range(0.1f, 4.0f)},
                         false, i % 6);
                break;
            default: {
                auto& capsule = Spawn<CapsuleCollider>(name, at, true, i % 6);
                capsule.radius = random.Range(0.1f, 0.6f);
                capsule.height = random.Range(0.2f, 3.0f);
                capsule.direction = random.Range(0, 3);
                c = &capsule;
            }
        }
        Transform& t = c->transform();
        if (i % 7 == 0) t.SetEulerAngles({0, random.Range(0.0f, 360.0f), random.Range(0.0f, 40.0f)});
        if (i % 11 == 0) t.SetLocalScale(Vec3(random.Range(0.5f, 2.0f)));
        // Keeps the place in the world, so the collider stays where it was dropped and from then
        // on follows the holder.
        if (i % 5 == 0) t.SetParent(&holder.transform(), true);
        colliders.push_back(c);
        if (i % 17 == 3) {  // two shapes on one object share its transform
            auto& second = c->gameObject().AddComponent<BoxCollider>();
            second.size = {0.6f, 0.6f, 2.5f};
            // Moved off the object's centre, so the two shapes cover different places although
            // they share a transform.
            second.center = {0.8f, 0, 0};
            colliders.push_back(&second);
            pairs.push_back(c);
        }
    }
    // pairs[0] and pairs[1] are used by index below.
    ASSERT_GE(pairs.size(), 4u);
    // Out of 318 rays, 18 fixed and 300 random. The bound only guards against a scene in which
    // almost nothing is hit and the comparison proves little.
    EXPECT_GT(ExpectSameAsBruteForce("as built"), 20);

    // No step between the changes and the rays: the index follows transforms as they change.
    for (std::size_t i = 1; i < colliders.size(); i += 3) {
        colliders[i]->transform().Translate({random.Range(-2.0f, 2.0f), 0, random.Range(-2.0f, 2.0f)});
    }
    // Moves the children without touching their own transforms, so the index has to learn of it
    // through the parent.
    holder.transform().SetPosition({-2.5f, 0.3f, 4});
    holder.transform().SetEulerAngles({0, 70, 0});
    EXPECT_GT(ExpectSameAsBruteForce("moved"), 20);

    for (std::size_t i = 2; i < colliders.size(); i += 9) colliders[i]->gameObject().SetActive(false);
    // Switches off the component and not the object, the other way for a collider to drop out.
    for (std::size_t i = 4; i < colliders.size(); i += 13) colliders[i]->SetEnabled(false);
    colliders[5]->gameObject().SetLayer(3);
    colliders[8]->transform().SetParent(&holder.transform(), true);
    pairs[0]->SetEnabled(false);  // its partner keeps the watch
    // Whichever box this finds, the object's other collider stays on and has to be followed
    // through the move below.
    pairs[1]->gameObject().GetComponent<BoxCollider>()->SetEnabled(false);
    for (Collider* c : pairs) c->transform().Translate({0.9f, 0, 0.6f});
    EXPECT_GT(ExpectSameAsBruteForce("switched off, relayered, re-parented"), 20);

    // Back on where they were moved while off; a destroyed one leaves the index.
    for (std::size_t i = 2; i < colliders.size(); i += 9) {
        colliders[i]->transform().Translate({0.7f, 0, -0.4f});
        // Turns on the object only. Collider 56 is in both lists above (2 + 6 * 9 and 4 + 4 * 13)
        // and stays off, because its own switch is still off.
        colliders[i]->gameObject().SetActive(true);
    }
    for (Collider* c : pairs) c->transform().Translate({-1.3f, 0, 0.2f});
    // Index 10 is object "8": the ground and the second shape on object "3" shift it by two. It
    // carries a single collider, so one erase below is enough.
    world.DestroyImmediate(colliders[10]->gameObject());
    colliders.erase(colliders.begin() + 10);
    world.Step(kStep);  // a step in between changes nothing for rays
    // Moved after the step, so the rays again meet a change that no step has handled.
    holder.transform().Translate({0, 0, -1.5f});
    EXPECT_GT(ExpectSameAsBruteForce("back on, one destroyed, after a step"), 20);

    // Changed while the index is full, so the colliders have to be found again under new cells.
    // The border rays now run inside cells: 4.5 / 0.7 is about 6.4.
    physics.SetCellSize(0.7f);
    EXPECT_GT(ExpectSameAsBruteForce("smaller cells"), 20);
}

TEST_F(RayIndexTest, EqualDistancesComeInSlotOrder) {
    physics.SetCellSize(kCell);
    auto& first = Sphere("first", {5, 0, 0}, 0.5f);
    Box("elsewhere", {0, 0, 30}, Vec3(1));
    auto& second = Sphere("second", {5, 0, 0}, 0.5f);
    // All three are hit at exactly 4.5: 5 - 0.5 for the spheres and 4.75 - 0.25 for the box.
    auto& third = Box("third", {4.75f, 0, 0}, Vec3(0.5f));  // its face is where the spheres start
    std::vector<RaycastHit> all;
    physics.RaycastAll({0, 0, 0}, {1, 0, 0}, 10, all);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].collider, &first);
    EXPECT_EQ(all[1].collider, &second);
    EXPECT_EQ(all[2].collider, &third);
    RaycastHit hit;
    ASSERT_TRUE(physics.Raycast({0, 0, 0}, {1, 0, 0}, 10, hit));
    EXPECT_EQ(hit.collider, &first);

    // Switched off and on again, each takes the slot the other left: the order follows.
    second.gameObject().SetActive(false);
    // Both slots are now free. The second sphere comes back first and takes the earlier one, which
    // leaves the later one to the first sphere.
    first.gameObject().SetActive(false);
    second.gameObject().SetActive(true);
    first.gameObject().SetActive(true);
    physics.RaycastAll({0, 0, 0}, {1, 0, 0}, 10, all);
    // Three and not six: RaycastAll replaces what the vector held.
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].collider, &second);
    EXPECT_EQ(all[1].collider, &first);
    ASSERT_TRUE(physics.Raycast({0, 0, 0}, {1, 0, 0}, 10, hit));
    EXPECT_EQ(hit.collider, &second);
}

TEST_F(RayIndexTest, ColliderPlacedByItsParentOnlyIsSeenWhereItIsNow) {
    GameObject& parent = world.CreateObject("parent");
    auto& child = Sphere("child", {0, 0, 10}, 0.5f);
    child.transform().SetParent(&parent.transform(), true);
    RaycastHit hit;
    // Makes the index take in the first place of the child, so that the moves below have something
    // to make stale.
    ASSERT_TRUE(physics.Raycast({0, 0, 0}, {0, 0, 1}, 20, hit));
    // Moved twice between rays: the second change finds the child already stale.
    parent.transform().SetPosition({0, 0, 30});
    parent.transform().SetPosition({30, 0, 0});
    // Long enough to meet the child at its first place, z = 10, and also at z = 40, where the
    // first move alone would have left it.
    EXPECT_FALSE(physics.Raycast({0, 0, 0}, {0, 0, 1}, 50, hit));
    ASSERT_TRUE(physics.Raycast({0, 0, 10}, {1, 0, 0}, 50, hit));
    EXPECT_EQ(hit.collider, &child);
    // The child keeps its offset of 10 in z and now sits at (30, 0, 10), so the ray meets it at 30
    // - 0.5.
    EXPECT_FLOAT_EQ(hit.distance, 29.5f);
}

// A change reaches the colliders below it however deep they sit, and no further than the
// objects that are below it now: watches follow their objects from parent to parent and leave
// with the destroyed.
TEST_F(RayIndexTest, CollidersDeepBelowMovingParentsAreSeenWhereTheyAreNow) {
    physics.SetCellSize(kCell);
    Transform& left = world.CreateObject("left").transform();
    Transform& right = world.CreateObject("right").transform();
    right.SetPosition({6, 0, 0});
    Transform& near = world.CreateObject("near group").transform();
    Transform& far = world.CreateObject("far group").transform();
    // False keeps the local values, so the group takes its place from the new parent. True, used
    // further down, keeps the place in the world.
    near.SetParent(&left, false);
    far.SetParent(&left, false);
    far.SetLocalPosition({0, 0, 5});
    for (int i = 0; i < 6; ++i) {
        Collider& c =
            Sphere(std::to_string(i), {static_cast<float>(i) * 1.5f - 4.0f, 0.1f, i % 2 ? 2.0f : -2.0f}, 1.0f);
        // Spheres 0 to 3 go to the near group, 4 and 5 to the far one, so moving a single group
        // leaves the others as a check.
        c.transform().SetParent(i < 4 ? &near : &far, true);
        colliders.push_back(&c);
    }
    // Taken now, because positions in the list shift once an entry is erased.
    GameObject& doomed = colliders[3]->gameObject();
    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    // The changes run in this order and each builds on the one before, so moving or removing one
    // alters what the later ones test.
    const Change changes[] = {
        {"as built", [] {}},
        {"the top moves",
         [&] {
             left.SetPosition({-1, 0, 3});
         }},
        {"the top turns",
         [&] {
             left.SetEulerAngles({0, 40, 0});
         }},
        {"a group moves to the other top, keeping its place", [&] { near.SetParent(&right, true); }},
        {"the old top moves: the group stays",
         [&] {
             left.Translate({0, 0, -6});
         }},
        {"the new top moves: the group follows",
         [&] {
             right.Translate({-2, 0, 4});
         }},
        {"a watched collider is destroyed, then its top moves",
         [&] {
             // Has to come before the destruction, since the collider to erase is looked up on the
             // living object.
             colliders.erase(std::find(colliders.begin(), colliders.end(), doomed.GetComponent<SphereCollider>()));
             world.DestroyImmediate(doomed);
             right.Translate({1, 0, 1});
         }},
        {"the other group goes one deeper, then the top grows",
         [&] {
             far.SetParent(&near, false);
             // The spheres of the far group now sit three levels below this transform, and the
             // scale has to reach them through both groups.
             right.SetLocalScale(Vec3(1.3f));
         }},
        {"back to the top of the scene, then the old tops move",
         [&] {
             near.SetParent(nullptr, true);
             // No collider is below either old top any more, so this must move nothing. The next
             // line moves all five that are left.
             right.Translate({3, 0, 0});
             near.Translate({0, 0, -1});
         }},
    };
    for (const Change& change : changes) {
        change.apply();
        // No step runs between a change and its rays. The bound is low because the scene holds
        // only six small spheres, later five.
        EXPECT_GT(ExpectSameAsBruteForce(change.what), 2);
    }
}

}  // namespace
}  // namespace physics_test
