// Splatter decals: kept up to the manager's cap, then the oldest is placed again, looking as a
// new one would, without allocating.
#include "core/death_effects.h"
#include "combat/combat_fixture.h"
#include "platform/render/sprite_renderer.h"
#include "tests/support/allocation_counter.h"

namespace combat_test {
namespace {

constexpr const char* kSplatter = "Prefabs/FX/Splatter";
const Color kTint{0, 1, 1, 1};

class DecalRingTest : public CombatFixture {
protected:
    Color ColourOf(GameObject* decal) { return decal->GetComponent<SpriteRenderer>()->color; }
};

TEST_F(DecalRingTest, PastTheCapTheOldestMovesToTheNewestDeathAndGrowsInAgain) {
    gm->maxSplatters = 3;
    death_effects::SpawnSplatter({0, 0, 0}, kTint);
    const Color own = ColourOf(PoolObjects(kSplatter)[0]);
    death_effects::SpawnSplatter({1, 0, 0}, std::nullopt);
    const Color untinted = ColourOf(PoolObjects(kSplatter)[1]);
    death_effects::SpawnSplatter({2, 0, 0}, std::nullopt);
    ASSERT_EQ(own, kTint);
    Seconds(0.5);

    death_effects::SpawnSplatter({3, 0, 0}, std::nullopt);  // takes the first, the tinted one
    const auto decals = PoolObjects(kSplatter);
    ASSERT_EQ(decals.size(), 3u) << "the pool stops growing at the cap";
    ExpectNear(decals[0]->transform().position(), {3, 0.01f, 0});
    EXPECT_EQ(ColourOf(decals[0]), untinted) << "an untinted death shows the template's colour";
    ExpectNear(decals[0]->transform().localScale(), Vec3{0});
    ExpectNear(decals[1]->transform().position(), {1, 0.01f, 0});
    ExpectNear(decals[2]->transform().position(), {2, 0.01f, 0});

    // Three more at once, the first moving again while it grows in at its last place.
    Seconds(0.3);
    death_effects::SpawnSplatter({4, 0, 0}, kTint);
    death_effects::SpawnSplatter({5, 0, 0}, std::nullopt);
    death_effects::SpawnSplatter({6, 0, 0}, std::nullopt);
    Seconds(0.24);
    ExpectNear(decals[0]->transform().localScale(), Vec3{0});  // its first grow-in was stopped
    Seconds(0.25);
    for (GameObject* d : decals) ExpectNear(d->transform().localScale(), Vec3{0.1f});
    ExpectNear(decals[0]->transform().position(), {6, 0.01f, 0});
    ExpectNear(decals[1]->transform().position(), {4, 0.01f, 0});
    EXPECT_EQ(ColourOf(decals[1]), kTint);
    ExpectNear(decals[2]->transform().position(), {5, 0.01f, 0});

    // One given back to the pool meanwhile is taken from it again in its turn.
    decals[1]->SetActive(false);
    death_effects::SpawnSplatter({7, 0, 0}, std::nullopt);
    EXPECT_EQ(PoolObjects(kSplatter).size(), 3u);
    EXPECT_TRUE(decals[1]->activeSelf());
    ExpectNear(decals[1]->transform().position(), {7, 0.01f, 0});
}

TEST_F(DecalRingTest, AFullRingPlacesDecalsWithoutAllocating) {
    gm->maxSplatters = 50;
    auto deaths = [&](int n) {
        for (int i = 0; i < n; ++i) {
            death_effects::SpawnSplatter({0.1f * static_cast<float>(i), 0, 0},
                                         i % 2 ? std::optional(kTint) : std::nullopt);
            if (i % 10 == 9) Step(1);
        }
    };
    deaths(200);  // fills the ring, and the tween store to what this rate needs
    alloc_count::Scope scope;
    deaths(1000);
    EXPECT_EQ(scope.count(), 0u);
    EXPECT_EQ(PoolObjects(kSplatter).size(), 50u);
}

}  // namespace
}  // namespace combat_test
