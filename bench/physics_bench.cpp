// (d) Trigger volleys: one physics step of a late-game scene, N members and 5N bullets in flight
// querying N/20 enemies and 20 obstacles, through our grid and through the broadphases a
// developer would pick instead: Bullet's btDbvt and Box2D's dynamic tree.
//
// The peers get the same narrow phase (ShapesMet over the swept shapes), the same enter
// bookkeeping and the shapes read through the same worldShape(), every step for every collider,
// so every run must report the same hit count. (Ours keeps the shapes across steps and reads
// only the colliders whose transforms changed: here every member and bullet.)
//
// The peers also get the layer split for free: enemies and obstacles sit in one tree that
// members and bullets query, so they never walk bullet-against-bullet candidates.
//
// BM_TriggerBroadphase times the broadphase alone, over the same swept bounds for all three.
#include <benchmark/benchmark.h>

#include <BulletCollision/BroadphaseCollision/btDbvt.h>
#include <box2d/b2_dynamic_tree.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "frame_stats.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/geometry.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/sphere_collider.h"
#include "platform/physics/trigger_grid.h"
#include "platform/scene/world.h"
#include "platform/sys/random.h"

namespace {

using namespace platform;

// These ids index the physics layer matrix. The Scene constructor switches off pairs within a
// layer, member against bullet, and enemy against obstacle, so of these four layers only a member
// or bullet can meet an enemy or obstacle.
enum Layer { kMember = 8, kBullet = 9, kEnemy = 10, kObstacle = 11 };

// Runs across the whole process and is not reset between benchmarks, so readers must take a
// difference, as OursPeer::Step does.
long gHits = 0;

// Counts the engine's trigger contacts on the side of the member or bullet.
struct HitCounter : Component {
    void OnTriggerEnter(Collider&) override { ++gHits; }
};

// The collider is borrowed from the scene's World. The previous centre means something only once
// fresh is false; Sweep maintains both fields.
struct Body {
    Collider* collider = nullptr;
    bool fresh = true;  // switched on since the last step: no path yet
    Vec3 previous{0.0f};
};

// Member order matters: physics is initialised from world, so world has to be declared first.
// Peers keep a reference to the Scene and index shooters and targets by position, so neither list
// may be reordered after construction.
struct Scene {
    World world;
    PhysicsWorld& physics = InstallPhysics(world);
    std::vector<Transform*> members;
    std::vector<Transform*> bullets;
    std::vector<Body> shooters;  // members, then bullets
    std::vector<Body> targets;   // enemies, then obstacles
    bool forward = false;

    // For n = 500 this builds 500 members, 2500 bullets, 25 enemies and 20 obstacles, 3045
    // colliders in all. The fixed seed gives every peer the same layout, without which hit counts
    // could not be compared.
    explicit Scene(int n) {
        for (int a : {kMember, kBullet, kEnemy, kObstacle}) physics.IgnoreLayerCollision(a, a);
        physics.IgnoreLayerCollision(kMember, kBullet);
        physics.IgnoreLayerCollision(kEnemy, kObstacle);
        RandomState random(1);
        // The radius grows with the square root of n, so the crowd's area grows with n and its
        // density stays at about 2.6 members per square unit at every size.
        const float crowd = 0.35f * std::sqrt(static_cast<float>(n));
        auto capsule = [&](Layer layer, Vec3 at) -> GameObject& {
            GameObject& o = world.CreateObject();
            o.SetLayer(layer);
            o.transform().SetPosition(at);
            auto& c = o.AddComponent<CapsuleCollider>();
            c.isTrigger = true;
            c.radius = 0.25f;
            c.height = 1.0f;
            return o;
        };
        // Members must enter shooters before any bullet does, because Move finds the Body of
        // bullet i at members.size() + i.
        for (int i = 0; i < n; ++i) {
            const Vec2 p = random.InsideUnitCircle() * crowd;
            GameObject& o = capsule(kMember, {p.x, 0.5f, p.y});
            o.AddComponent<HitCounter>();
            members.push_back(&o.transform());
            shooters.push_back({o.GetComponent<CapsuleCollider>()});
        }
        for (int i = 0; i < 5 * n; ++i) {
            GameObject& o = world.CreateObject();
            o.SetLayer(kBullet);
            o.transform().SetPosition({random.Range(-crowd, crowd), 0.5f, random.Range(0.0f, 40.0f)});
            auto& c = o.AddComponent<SphereCollider>();
            c.isTrigger = true;
            c.radius = 0.1f;
            o.AddComponent<HitCounter>();
            bullets.push_back(&o.transform());
            shooters.push_back({&c});
        }
        for (int i = 0; i < n / 20; ++i) {
            GameObject& o = capsule(kEnemy, {random.Range(-crowd, crowd), 0.5f, random.Range(25.0f, 35.0f)});
            targets.push_back({o.GetComponent<CapsuleCollider>()});
        }
        for (int i = 0; i < 20; ++i) {
            GameObject& o = world.CreateObject();
            o.SetLayer(kObstacle);
            o.transform().SetPosition({random.Range(-crowd, crowd), 0.5f, random.Range(5.0f, 40.0f)});
            auto& box = o.AddComponent<BoxCollider>();
            box.size = {2.0f, 1.0f, 0.3f};
            targets.push_back({&box});
        }
    }

    // Bullets fly at 60 units/s; one past the far end is handed out again at the near end, as
    // the pool does (switched off and on: no path across the field). Members sway in place.
    void Move() {
        // A step of 1.2 is 60 units/s at fifty steps a second. A bullet at z = 39.5 goes to 40.7,
        // wraps to 0.7 and keeps its overshoot, so the spacing between bullets survives the wrap.
        for (std::size_t i = 0; i < bullets.size(); ++i) {
            Transform* b = bullets[i];
            Vec3 p = b->localPosition();
            p.z += 1.2f;
            const bool wrap = p.z > 40.0f;
            if (wrap) p.z -= 40.0f;
            b->SetLocalPosition(p);
            // The toggle tells the engine to forget the old path, and fresh tells the peers' Sweep
            // the same. Doing only one of them would let one side sweep the bullet back across the
            // whole field and count hits the other never sees.
            if (wrap) {
                b->gameObject().SetActive(false);
                b->gameObject().SetActive(true);
                shooters[members.size() + i].fresh = true;
            }
        }
        // The first call sways by +0.1 and the next by -0.1, so members stay near their start
        // however long the run lasts, yet have a nonzero motion at every step.
        forward = !forward;
        const Vec3 sway(0, 0, forward ? 0.1f : -0.1f);
        for (Transform* m : members) m->SetLocalPosition(m->localPosition() + sway);
    }
};

struct Swept {
    WorldShape shape;
    Vec3 motion{0.0f};
    Vec3 lo{0.0f}, hi{0.0f};
};

// Changes the Body as well as reading it, so it must run exactly once per body and step. A second
// call in the same step would find previous already at the current centre and report no motion,
// losing the path.
Swept Sweep(Body& b) {
    Swept s;
    s.shape = b.collider->worldShape();
    // Motion runs from the last centre to the present one, and the shape is taken at its end
    // position. This has to be read before previous is overwritten below.
    s.motion = b.fresh ? Vec3(0.0f) : s.shape.centre - b.previous;
    b.previous = s.shape.centre;
    b.fresh = false;
    SweptBounds(s.shape, s.motion, s.lo, s.hi);
    return s;
}

// The bookkeeping every peer shares with the engine: exact test of candidates, then enters are
// the pairs that met this step and did not overlap where the last step left them.
class PeerContacts {
public:
    // The trees may offer targets whose stored boxes are larger than the true bounds, and the
    // Box2D tree knows nothing of y. This test on the tight bounds drops those before the costlier
    // shape test.
    void Candidate(std::uint32_t shooter, const Swept& a, std::uint32_t target, const Swept& b) {
        if (!(a.lo.x <= b.hi.x && b.lo.x <= a.hi.x && a.lo.y <= b.hi.y && b.lo.y <= a.hi.y && a.lo.z <= b.hi.z &&
              b.lo.z <= a.hi.z))
            return;
        if (!ShapesMet(a.shape, a.motion, b.shape, b.motion)) return;
        // If neither shape moved, the test above was already a test at the end positions, so its
        // answer is reused. Otherwise the shapes may have met along the way and parted again,
        // which takes a second test without motion.
        const bool moved = a.motion != Vec3(0.0f) || b.motion != Vec3(0.0f);
        const bool atEnd = !moved || ShapesMet(a.shape, Vec3(0.0f), b.shape, Vec3(0.0f));
        // Bit 0 holds atEnd, the next 32 bits the target and the rest the shooter, so sorting
        // orders by shooter, then target. Shooter 3 on target 7, still overlapping, packs to 3 *
        // 2^33 + 15. The shift leaves 31 bits for the shooter index.
        met_.push_back(((std::uint64_t{shooter} << 32) | target) << 1 | (atEnd ? 1u : 0u));
    }
    // Walks this step's pairs and the remembered ones side by side, both in ascending order, so
    // one pass finds the new pairs. It relies on Candidate seeing a pair at most once per step; a
    // repeated new pair would count as two enters.
    long Finish() {
        // Candidates arrive in tree order, which differs between peers. current_ is filtered from
        // the sorted list and becomes previous_, so that one needs no sort of its own.
        std::sort(met_.begin(), met_.end());
        long enters = 0;
        std::size_t seen = 0;
        current_.clear();
        for (std::uint64_t m : met_) {
            const std::uint64_t key = m >> 1;
            while (seen < previous_.size() && previous_[seen] < key) ++seen;
            if (seen == previous_.size() || previous_[seen] != key) ++enters;
            // Only pairs still overlapping at the end are remembered. A bullet that passed right
            // through a target in one step counts as an enter now, and would count again if it met
            // the same target in the next step.
            if (m & 1u) current_.push_back(key);
        }
        met_.clear();
        // Swapping hands the old buffer to current_ for the next step, so the vectors keep their
        // capacity and stop allocating once they have grown.
        previous_.swap(current_);
        return enters;
    }

private:
    std::vector<std::uint64_t> met_, current_, previous_;
};

struct OursPeer {
    // The first step settles the overlaps present at the start, and its hits fall outside every
    // difference Step returns. The peers' constructors end with a Step for the same reason.
    explicit OursPeer(Scene& s) : scene(s) { scene.physics.Step(); }
    long Step() {
        const long before = gHits;
        scene.physics.Step();
        return gHits - before;
    }
    Scene& scene;
};

struct BulletPeer {
    // Targets are swept here to fill the tree and again by Step. The first sweep clears fresh and
    // stores the centre, so the second finds no motion and leaves the tree alone.
    explicit BulletPeer(Scene& s) : scene(s) {
        for (std::uint32_t i = 0; i < scene.targets.size(); ++i) {
            const Swept t = Sweep(scene.targets[i]);
            swept.push_back(t);
            // The leaf's data pointer carries the target's index, not an address. Process casts it
            // back, so it must never be dereferenced.
            leaves.push_back(tree.insert(Volume(t), reinterpret_cast<void*>(static_cast<std::uintptr_t>(i))));
        }
        Step();
    }
    static btDbvtVolume Volume(const Swept& s) {
        return btDbvtVolume::FromMM(btVector3(s.lo.x, s.lo.y, s.lo.z), btVector3(s.hi.x, s.hi.y, s.hi.z));
    }
    // One collector serves all queries of a step; shooter and swept must be set before each
    // collideTV call, since Process reads them for every leaf it is given.
    struct Collect : btDbvt::ICollide {
        BulletPeer* peer = nullptr;
        std::uint32_t shooter = 0;
        const Swept* swept = nullptr;
        void Process(const btDbvtNode* leaf) override {
            const auto target = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(leaf->data));
            peer->contacts.Candidate(shooter, *swept, target, peer->swept[target]);
        }
    };
    // Targets are brought up to date before any shooter queries, so all queries see the same tree.
    // Move leaves targets where they are, so in this scene the update branch stays idle while the
    // sweep of each target is still paid for.
    long Step() {
        for (std::uint32_t i = 0; i < scene.targets.size(); ++i) {
            swept[i] = Sweep(scene.targets[i]);
            if (swept[i].motion != Vec3(0.0f)) {
                btDbvtVolume v = Volume(swept[i]);
                const Vec3 m = swept[i].motion;
                // The margin and motion enlarge the stored box, so a target that moves a little
                // can stay inside it without being reinserted. Candidate filters out the extra
                // matches this causes.
                tree.update(leaves[i], v, btVector3(m.x, m.y, m.z), 0.1f);
            }
        }
        Collect collect;
        collect.peer = this;
        for (std::uint32_t i = 0; i < scene.shooters.size(); ++i) {
            const Swept s = Sweep(scene.shooters[i]);
            collect.shooter = i;
            collect.swept = &s;
            tree.collideTV(tree.m_root, Volume(s), collect);
        }
        return contacts.Finish();
    }
    Scene& scene;
    btDbvt tree;
    std::vector<btDbvtNode*> leaves;
    std::vector<Swept> swept;
    PeerContacts contacts;
};

struct Box2DPeer {
    explicit Box2DPeer(Scene& s) : scene(s) {
        for (std::uint32_t i = 0; i < scene.targets.size(); ++i) {
            const Swept t = Sweep(scene.targets[i]);
            swept.push_back(t);
            proxies.push_back(tree.CreateProxy(Aabb(t), reinterpret_cast<void*>(static_cast<std::uintptr_t>(i))));
        }
        Step();
    }
    // The track's x-z plane is Box2D's plane.
    static b2AABB Aabb(const Swept& s) {
        // Height is dropped, so boxes apart only in y still come back as candidates; Candidate
        // compares y itself and rejects them.
        b2AABB a;
        a.lowerBound.Set(s.lo.x, s.lo.z);
        a.upperBound.Set(s.hi.x, s.hi.z);
        return a;
    }
    // b2DynamicTree::Query calls back with proxy ids.
    bool QueryCallback(std::int32_t proxy) {
        const auto target = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(tree.GetUserData(proxy)));
        contacts.Candidate(shooter, *query, target, swept[target]);
        // Returning false would end the query at this proxy and lose the remaining candidates.
        return true;
    }
    long Step() {
        for (std::uint32_t i = 0; i < scene.targets.size(); ++i) {
            swept[i] = Sweep(scene.targets[i]);
            if (swept[i].motion != Vec3(0.0f)) {
                const Vec3 m = swept[i].motion;
                tree.MoveProxy(proxies[i], Aabb(swept[i]), b2Vec2(m.x, m.z));
            }
        }
        for (std::uint32_t i = 0; i < scene.shooters.size(); ++i) {
            const Swept s = Sweep(scene.shooters[i]);
            shooter = i;
            // Points at a local of this loop pass and is valid only during the Query call below,
            // which runs QueryCallback before it returns.
            query = &s;
            tree.Query(this, Aabb(s));
        }
        return contacts.Finish();
    }
    Scene& scene;
    b2DynamicTree tree;
    std::vector<std::int32_t> proxies;
    std::vector<Swept> swept;
    PeerContacts contacts;
    std::uint32_t shooter = 0;
    const Swept* query = nullptr;
};

// One benchmark iteration is kFramesPerSecond steps, a simulated second, so hits divided by
// iterations gives hits per second. The peer holds a reference to the scene and must be built
// after it.
template <class Peer>
void BM_TriggerVolley(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Scene scene(n);
    Peer peer(scene);
    // Half a simulated second runs unrecorded, so buffers have grown and contacts have settled
    // before the first recorded frame.
    for (int warm = 0; warm < bench::kFramesPerSecond / 2; ++warm) {
        scene.Move();
        peer.Step();
    }
    bench::FrameStats stats;
    long hits = 0;
    for (auto _ : state) {
        for (int f = 0; f < bench::kFramesPerSecond; ++f) {
            scene.Move();
            // Move stays outside the callable, so the frame statistics cover the physics step
            // alone, while the library's own time per iteration includes both.
            stats.Frame([&] { hits += peer.Step(); });
        }
    }
    const auto colliders = static_cast<double>(scene.shooters.size() + scene.targets.size());
    state.counters["colliders"] = colliders;
    state.counters["hits_per_s"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
    stats.Publish(state, static_cast<double>(hits) / static_cast<double>(state.iterations()), colliders);
}

// The broadphase alone: every frame the scene's swept bounds are taken untimed (shooters, then
// targets) and each broadphase finds the pairs of a shooter and a target whose bounds overlap,
// which must be the same pairs for all three. Ours is the step's grid over the same layers, cells
// computed from the bounds; the peers update the targets that moved in their tree and query it
// with every shooter.
bool Overlap(const Swept& a, const Swept& b) {
    // The comparisons are inclusive, so boxes that merely touch count as a pair. Both tree
    // broadphases apply this to the tight bounds, which removes the extra matches from their
    // enlarged boxes.
    return a.lo.x <= b.hi.x && b.lo.x <= a.hi.x && a.lo.y <= b.hi.y && b.lo.y <= a.hi.y && a.lo.z <= b.hi.z &&
           b.lo.z <= a.hi.z;
}

struct OursBroadphase {
    OursBroadphase(Scene& scene, const std::vector<Swept>&) {
        grid.SetCellSize(scene.physics.cellSize());
        for (int a = 0; a < TriggerGrid::kLayers; ++a) {
            for (int b = 0; b < TriggerGrid::kLayers; ++b) {
                // Bit b of meets[a] says that layer a may meet layer b. In row 8, the members,
                // bits 8 and 9 stay clear because the scene ignores those pairs.
                if (!scene.physics.GetIgnoreLayerCollision(a, b)) meets[a] |= 1u << b;
            }
        }
        // Layers are matched to bounds by position, so this must follow the order of the swept
        // list: members, bullets, then targets. They are read once, as the scene never changes a
        // layer after construction.
        for (const Transform* m : scene.members) layers.push_back(static_cast<std::uint8_t>(m->gameObject().layer()));
        for (const Transform* b : scene.bullets) layers.push_back(static_cast<std::uint8_t>(b->gameObject().layer()));
        for (const Body& t : scene.targets)
            layers.push_back(static_cast<std::uint8_t>(t.collider->gameObject().layer()));
    }
    long Find(const std::vector<Swept>& all) {
        spans.resize(all.size());
        bounds.resize(all.size());
        // Every span is computed afresh each frame, for targets that stood still too, so the
        // grid's full cost is in the timing.
        for (std::size_t i = 0; i < all.size(); ++i) {
            bounds[i] = {all[i].lo, all[i].hi};
            spans[i] = grid.SpanOf(all[i].lo, all[i].hi);
        }
        long pairs = 0;
        grid.FindPairs(spans, bounds.data(), layers.data(), meets, [&](std::uint32_t, std::uint32_t) { ++pairs; });
        return pairs;
    }
    TriggerGrid grid;
    TriggerGrid::Meets meets{};
    std::vector<std::uint8_t> layers;
    std::vector<TriggerGrid::Span> spans;
    std::vector<TriggerGrid::Bounds> bounds;
};

struct BulletBroadphase {
    BulletBroadphase(Scene& scene, const std::vector<Swept>& all) : shooters(scene.shooters.size()) {
        // Leaves carry the index into the whole swept list, while the leaves vector starts at the
        // first target. With n = 500 there are 3000 shooters, so the first enemy is all[3000] but
        // leaves[0].
        for (std::size_t i = shooters; i < all.size(); ++i) {
            leaves.push_back(
                tree.insert(BulletPeer::Volume(all[i]), reinterpret_cast<void*>(static_cast<std::uintptr_t>(i))));
        }
    }
    struct Count : btDbvt::ICollide {
        const std::vector<Swept>* all = nullptr;
        const Swept* shooter = nullptr;
        long pairs = 0;
        void Process(const btDbvtNode* leaf) override {
            // The bool adds 0 or 1, so a leaf reached only through its enlarged box is visited but
            // not counted.
            pairs += Overlap(*shooter, (*all)[static_cast<std::size_t>(reinterpret_cast<std::uintptr_t>(leaf->data))]);
        }
    };
    long Find(const std::vector<Swept>& all) {
        for (std::size_t i = shooters; i < all.size(); ++i) {
            if (all[i].motion == Vec3(0.0f)) continue;
            btDbvtVolume v = BulletPeer::Volume(all[i]);
            const Vec3 m = all[i].motion;
            tree.update(leaves[i - shooters], v, btVector3(m.x, m.y, m.z), 0.1f);
        }
        Count count;
        count.all = &all;
        for (std::size_t i = 0; i < shooters; ++i) {
            count.shooter = &all[i];
            tree.collideTV(tree.m_root, BulletPeer::Volume(all[i]), count);
        }
        return count.pairs;
    }
    std::size_t shooters;
    btDbvt tree;
    std::vector<btDbvtNode*> leaves;
};

struct Box2DBroadphase {
    Box2DBroadphase(Scene& scene, const std::vector<Swept>& bodies) : shooters(scene.shooters.size()) {
        for (std::size_t i = shooters; i < bodies.size(); ++i) {
            proxies.push_back(
                tree.CreateProxy(Box2DPeer::Aabb(bodies[i]), reinterpret_cast<void*>(static_cast<std::uintptr_t>(i))));
        }
    }
    bool QueryCallback(std::int32_t proxy) {
        pairs += Overlap(*shooter,
                         (*all)[static_cast<std::size_t>(reinterpret_cast<std::uintptr_t>(tree.GetUserData(proxy)))]);
        return true;
    }
    long Find(const std::vector<Swept>& everything) {
        for (std::size_t i = shooters; i < everything.size(); ++i) {
            if (everything[i].motion == Vec3(0.0f)) continue;
            const Vec3 m = everything[i].motion;
            tree.MoveProxy(proxies[i - shooters], Box2DPeer::Aabb(everything[i]), b2Vec2(m.x, m.z));
        }
        // QueryCallback reads these members, as Query passes it nothing but a proxy id. The list
        // belongs to the caller and has to outlive only this call.
        all = &everything;
        pairs = 0;
        for (std::size_t i = 0; i < shooters; ++i) {
            shooter = &everything[i];
            tree.Query(this, Box2DPeer::Aabb(everything[i]));
        }
        return pairs;
    }
    std::size_t shooters;
    b2DynamicTree tree;
    std::vector<std::int32_t> proxies;
    const std::vector<Swept>* all = nullptr;
    const Swept* shooter = nullptr;
    long pairs = 0;
};

template <class Broadphase>
void BM_TriggerBroadphase(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Scene scene(n);
    std::vector<Swept> all;
    // Rebuilds the list with shooters first, the order all three broadphases depend on. It must
    // run once after each Move, since Sweep measures motion from its previous call.
    auto sweep = [&] {
        all.clear();
        for (Body& b : scene.shooters) all.push_back(Sweep(b));
        for (Body& b : scene.targets) all.push_back(Sweep(b));
    };
    // The constructors read the list, the trees to insert their targets, so it has to be filled
    // before the broadphase is built.
    sweep();
    Broadphase broadphase(scene, all);
    for (int warm = 0; warm < bench::kFramesPerSecond / 2; ++warm) {
        scene.Move();
        sweep();
        (void)broadphase.Find(all);
    }
    bench::FrameStats stats;
    long pairs = 0;
    for (auto _ : state) {
        for (int f = 0; f < bench::kFramesPerSecond; ++f) {
            scene.Move();
            sweep();
            stats.Frame([&] { pairs += broadphase.Find(all); });
        }
    }
    state.counters["colliders"] = static_cast<double>(all.size());
    stats.Publish(state, static_cast<double>(pairs) / static_cast<double>(state.iterations()),
                  static_cast<double>(all.size()));
}

// The argument is the member count, not the collider count: 4000 members make a scene of 24220
// colliders.
void Sizes(benchmark::internal::Benchmark* b) {
    b->Arg(500)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond)->UseRealTime();
}
BENCHMARK_TEMPLATE(BM_TriggerVolley, OursPeer)->Name("BM_TriggerVolley/ours")->Apply(Sizes);
BENCHMARK_TEMPLATE(BM_TriggerVolley, BulletPeer)->Name("BM_TriggerVolley/btDbvt")->Apply(Sizes);
BENCHMARK_TEMPLATE(BM_TriggerVolley, Box2DPeer)->Name("BM_TriggerVolley/b2DynamicTree")->Apply(Sizes);
BENCHMARK_TEMPLATE(BM_TriggerBroadphase, OursBroadphase)->Name("BM_TriggerBroadphase/ours")->Apply(Sizes);
BENCHMARK_TEMPLATE(BM_TriggerBroadphase, BulletBroadphase)->Name("BM_TriggerBroadphase/btDbvt")->Apply(Sizes);
BENCHMARK_TEMPLATE(BM_TriggerBroadphase, Box2DBroadphase)->Name("BM_TriggerBroadphase/b2DynamicTree")->Apply(Sizes);

}  // namespace
