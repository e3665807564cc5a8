// Track enemy rings and their charge, the ending squad's grid and hit points, and the boss's
// look and hit points per stage.
#include <cmath>
#include <set>

#include "combat/boss_controller.h"
#include "combat/enemy_ending_controller.h"
#include "combat/enemy_group_ending_controller.h"
#include "combat_fixture.h"
#include "core/database.h"
#include "platform/anim/animator.h"
#include "platform/nav/nav_agent.h"
#include "platform/physics/sphere_collider.h"
#include "platform/render/mesh_renderer.h"

namespace combat_test {
namespace {

// Spawns enemy objects from inline scene text or prefabs, runs the world for some steps or
// seconds, then reads the outcome off the children: agent destinations, animator states, hit
// points, active flags. Cases in one loop share a world, so objects of a finished case are
// switched off before the next one spawns.
class EnemiesTest : public CombatFixture {
protected:
    // The numbers are pasted into the scene text with std::to_string, which writes six decimals,
    // enough for the short values used here: x 3 becomes 3.000000.
    GameObject& Group(int count, float radius, Vec3 at) {
        return SpawnInline(R"({"name": "Group", "position": [)" + std::to_string(at.x) + "," + std::to_string(at.y) +
                               "," + std::to_string(at.z) +
                               R"(], "components": [{"type": "EnemyGroupController", "countEnemy": )" +
                               std::to_string(count) + R"(, "radius": )" + std::to_string(radius) + "}]}",
                           at);
    }
    // In the charge test this bare object, with just a tag, a layer and a trigger sphere, is
    // enough to set a group off, so no crowd member has to be spawned.
    GameObject& Marker(Vec3 at) {
        return SpawnInline(R"({"name": "Main", "tag": "Main", "layer": 9,
            "components": [{"type": "SphereCollider", "isTrigger": true, "radius": 0.5}]})",
                           at);
    }
};

TEST_F(EnemiesTest, GroupsStartOnARingThatClosesInForOneSecondThenStands) {
    struct Case {
        int count;
        float radius;
    };
    for (const Case c : {Case{1, 2.0f}, Case{4, 1.5f}, Case{7, 1.0f}}) {
        SCOPED_TRACE(c.count);
        GameObject& g = Group(c.count, c.radius, {3, 0, 20});
        ASSERT_EQ(g.transform().childCount(), c.count);
        for (int i = 0; i < c.count; ++i) {
            // Enemies share a full turn evenly, starting on the +x side. With count 4 and radius
            // 1.5 around (3, 0, 20), enemy 0 is expected at (4.5, 0, 20) and enemy 1, a quarter
            // turn on, at (3, 0, 21.5).
            const float a = static_cast<float>(i) * 3.1415927f * 2.0f / static_cast<float>(c.count);
            ExpectNear(g.transform().GetChild(i)->position(),
                       {3 + std::cos(a) * c.radius, 0, 20 + std::sin(a) * c.radius});
            // The first destination is the group's own centre, which is what makes the ring close
            // in.
            ExpectNear(g.transform().GetChild(i)->gameObject().GetComponent<NavAgent>()->destination(), {3, 0, 20});
        }
        // One second in, each is told to stop where it has got to.
        Seconds(0.99);
        // Positions are sampled at 0.99 s and destinations read at 1.01 s, on either side of the
        // one-second mark. The 0.05 tolerance covers the short way walked in between.
        std::vector<Vec3> at;
        for (int i = 0; i < c.count; ++i) at.push_back(g.transform().GetChild(i)->position());
        Seconds(0.02);
        for (int i = 0; i < c.count; ++i) {
            const Vec3 d = g.transform().GetChild(i)->gameObject().GetComponent<NavAgent>()->destination();
            EXPECT_NEAR(d.x, at[static_cast<std::size_t>(i)].x, 0.05f);
            EXPECT_NEAR(d.z, at[static_cast<std::size_t>(i)].z, 0.05f);
        }
        g.SetActive(false);
    }
}

TEST_F(EnemiesTest, AGroupChargesOnlyAHalfMarkerBehindItOnItsOwnSide) {
    struct Case {
        float groupX;
        float markerX;
        bool charges;
    };
    // The refused pairs stand 0.5 apart or less in x, but on opposite sides of x 0. A group at
    // exactly x 0 does not charge the marker at 0.3 either.
    for (const Case c : {Case{2, 2, true}, Case{-2, -2, true}, Case{-0.2f, 0.3f, false}, Case{0.2f, -0.3f, false},
                         Case{0, 0.3f, false}}) {
        SCOPED_TRACE(::testing::Message() << c.groupX << " " << c.markerX);
        GameObject& g = Group(3, 0.5f, {c.groupX, 0, 20});
        // The marker is 4 units lower in z than the group in all cases, so x alone decides the
        // outcome.
        GameObject& marker = Marker({c.markerX, 0, 16});
        Step(2);
        for (int i = 0; i < 3; ++i) {
            GameObject& e = g.transform().GetChild(i)->gameObject();
            // Exact equality works because the marker stands still. The group's centre at z 20,
            // the destination a ring starts with, cannot be mistaken for a marker at z 16.
            const bool chasing = e.GetComponent<NavAgent>()->destination() == marker.transform().position();
            EXPECT_EQ(chasing, c.charges);
            EXPECT_EQ(e.GetComponent<Animator>()->currentState() == "run", c.charges);
        }
        g.SetActive(false);
        // Left active, the marker at x 2 from the first case would still be there for the later
        // group at x 0.2, which is on its side.
        marker.SetActive(false);
    }
}

TEST_F(EnemiesTest, EnemiesTheCrowdHasPassedOrThatSeeTheEndingStandDownForGood) {
    // Two enemies sit half a turn apart, at x 3 and x 1 with the same z, so a single player
    // position is short of both or past both.
    GameObject& g = Group(2, 1.0f, {2, 0, 5});
    player->transform().SetPosition({0, 0, 4.5f});  // both enemies stand at z 5
    Step(1);
    EXPECT_TRUE(g.transform().GetChild(0)->gameObject().GetComponent<NavAgent>()->enabled());
    player->transform().SetPosition({0, 0, 5.5f});
    Step(1);
    for (int i = 0; i < 2; ++i) {
        GameObject& e = g.transform().GetChild(i)->gameObject();
        EXPECT_FALSE(e.GetComponent<NavAgent>()->enabled());
        EXPECT_EQ(e.GetComponent<Animator>()->currentState(), "Idle");
    }
    // The player goes back behind the enemies and a marker appears 4 units lower in z at the
    // group's own x, the layout that makes a fresh group charge. The agent must stay off all the
    // same.
    player->transform().SetPosition({0, 0, 0});
    Marker({2, 0, 1});
    Step(2);
    EXPECT_FALSE(g.transform().GetChild(0)->gameObject().GetComponent<NavAgent>()->enabled())
        << "standing down is final";
}

TEST_F(EnemiesTest, TheSquadFillsItsStaggeredGridFromTheCentreAndRegistersItself) {
    // The count is two more than the grid has places, so the overflow is covered too.
    GameObject& squad = SpawnInline(
        R"({"name": "Squad", "components": [{"type": "EnemyGroupEndingController", "countEnemy": 70}]})", {0, 0, 56});
    auto* s = squad.GetComponent<EnemyGroupEndingController>();
    EXPECT_EQ(gm->enemyEnding.get(), s);
    // Four double rows of 9 + 8 places make 68.
    ASSERT_EQ(s->listEndingPos.size(), 68u);
    // Places alternate outward from the middle in steps of 0.3. Full rows go to the negative side
    // first, staggered rows to the positive side first, starting half a step off centre.
    const float full[] = {0, -0.3f, 0.3f, -0.6f, 0.6f, -0.9f, 0.9f, -1.2f, 1.2f};
    const float staggered[] = {0.15f, -0.15f, 0.45f, -0.45f, 0.75f, -0.75f, 1.05f, -1.05f};
    for (int r = 0; r < 4; ++r) {
        // Double row r starts at index 17 * r: nine full places, then eight staggered ones 0.25
        // further in z. For r 3 and k 7 the staggered index is 51 + 9 + 7 = 67, the last place, at
        // (-1.05, 0, 1.75).
        for (int k = 0; k < 9; ++k)
            ExpectNear(s->listEndingPos[static_cast<std::size_t>(17 * r + k)],
                       {full[k], 0, 0.5f * static_cast<float>(r)});
        for (int k = 0; k < 8; ++k)
            ExpectNear(s->listEndingPos[static_cast<std::size_t>(17 * r + 9 + k)],
                       {staggered[k], 0, 0.5f * static_cast<float>(r) + 0.25f});
    }
    ASSERT_EQ(s->listEnemyEnding.size(), 70u);
    ExpectNear(s->listEnemyEnding[9]->transform().localPosition(), {0.15f, 0, 0.25f});
    // Enemy 67 takes the last place. Enemies 68 and 69 have none of their own and share it.
    for (int i : {67, 68, 69})
        ExpectNear(s->listEnemyEnding[static_cast<std::size_t>(i)]->transform().localPosition(), {-1.05f, 0, 1.75f});
}

TEST_F(EnemiesTest, ASquadEnemySurvivesSevenBulletsAndTheEighthKillsIt) {
    GameObject& squad = SpawnInline(
        R"({"name": "Squad", "components": [{"type": "EnemyGroupEndingController", "countEnemy": 2}]})", {0, 0, 56});
    auto* s = squad.GetComponent<EnemyGroupEndingController>();
    // The target is held by reference because the list drops it when it dies, after which entry 0
    // is the other enemy.
    GameObject& target = *s->listEnemyEnding[0].get();
    auto* enemy = target.GetComponent<EnemyEndingController>();
    EXPECT_EQ(enemy->currentHp(), 8);
    for (int shot = 1; shot <= 8; ++shot) {
        GameObject* b = SCR_Pool::GetFreeObject(Resources::Load("Prefabs/3D/Shoot/Bullet"));
        // Putting the bullet right on the enemy leaves aim and flight time out of the test; two
        // steps are enough for the hit to register and the bullet to go inactive.
        b->transform().SetPosition(target.transform().position() + Vec3{0, 0.25f, 0});
        Step(2);
        EXPECT_FALSE(b->activeSelf());
        // The killing shot is left out here: seven hits take the hit points from 8 to 1, and the
        // kill is checked after the loop.
        if (shot < 8) {
            EXPECT_EQ(enemy->currentHp(), 8 - shot);
            EXPECT_FALSE(EffectPlayer()->isPlaying()) << "a hit makes no sound";
        }
        Step(120);  // bursts switch off
    }
    EXPECT_FALSE(target.activeSelf());
    // The counter and the list must drop together, and the entry removed must be the dead enemy's.
    EXPECT_EQ(s->countEnemy, 1);
    ASSERT_EQ(s->listEnemyEnding.size(), 1u);
    EXPECT_NE(s->listEnemyEnding[0].get(), &target);
    EXPECT_EQ(PoolObjects("Prefabs/FX/Splatter").size(), 1u);
}

TEST_F(EnemiesTest, SquadEnemiesStopAimingOnceNoMemberIsLeft) {
    GameObject& squad = SpawnInline(
        R"({"name": "Squad", "components": [{"type": "EnemyGroupEndingController", "countEnemy": 3}]})", {0, 0, 10});
    CharController& m = Member({-1, 0, 0});
    // With its agent off the member is not steered away from its place while the squad turns and
    // fires.
    m.gameObject().GetComponent<NavAgent>()->SetEnabled(false);
    squad.GetComponent<EnemyGroupEndingController>()->StartFire();
    Seconds(0.3);
    EXPECT_EQ(ActiveFromPool("Prefabs/3D/Shoot/Bullet Enemy"), 3) << "each turned and fired once";
    // Emptying the list takes the targets away without destroying the member, so the enemies'
    // routines have to notice it and end by themselves.
    player->listChars.clear();
    Seconds(1.5);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(
            squad.transform().GetChild(i)->gameObject().GetComponent<EnemyEndingController>()->runningRoutineCount(),
            0);
}

TEST_F(EnemiesTest, TheBossTakesTheLookAndHitPointsOfItsStage) {
    struct Case {
        int level;
        int stage;
    };
    // The stage goes up every three levels and wraps after four: 14 / 3 is 4, which is stage 0
    // again. Level -1, three below level 2, wraps backwards to stage 3.
    for (const Case c : {Case{2, 0}, Case{5, 1}, Case{8, 2}, Case{11, 3}, Case{14, 0}, Case{-1, 3}}) {
        SCOPED_TRACE(c.level);
        // The level must be set before the spawn, since the boss has already picked its stage when
        // Spawn returns.
        Database::instance->database.currentLevel = c.level;
        GameObject& boss = Spawn("Prefabs/3D/Boss", {0, 0, 58});
        auto* b = boss.GetComponent<BossController>();
        // The values are the levels' tuning; what matters here is which stage's entry is taken.
        ASSERT_EQ(b->arHP.size(), 4u);
        const std::set<std::int32_t> distinct(b->arHP.begin(), b->arHP.end());
        ASSERT_EQ(distinct.size(), 4u) << "every stage needs its own value to tell them apart";
        const std::int32_t hp = b->arHP[static_cast<std::size_t>(c.stage)];
        EXPECT_EQ(b->maxHP, hp);
        EXPECT_EQ(b->currentHP, hp);
        ASSERT_EQ(b->arSkin.size(), 4u);
        for (int k = 0; k < 4; ++k) EXPECT_EQ(b->arSkin[static_cast<std::size_t>(k)]->activeSelf(), k == c.stage);
        boss.SetActive(false);
    }
    Database::instance->database.currentLevel = 11;
    // Level 11 asks for entry 3 of a two-entry array. The boss must not read past the end, and its
    // maxHP stays at 50, a value the scene text does not contain.
    GameObject& short_ =
        SpawnInline(R"({"name": "Boss", "components": [{"type": "BossController", "arHP": [5, 6]}]})", {0, 0, 0});
    EXPECT_EQ(short_.GetComponent<BossController>()->maxHP, 50) << "no entry for stage 3: keeps its own";
}

TEST_F(EnemiesTest, EachBossStageShowsAFigureOfItsOwn) {
    // The set lives across the whole loop, so an insert that fails means two stages share a mesh.
    std::set<MeshKind> seen;
    for (const int level : {2, 5, 8, 11}) {
        Database::instance->database.currentLevel = level;
        GameObject& boss = Spawn("Prefabs/3D/Boss", {0, 0, 58});
        const auto* b = boss.GetComponent<BossController>();
        // The index comes from the controller's own StageFor, so this test does not depend on how
        // levels map to stages.
        const GameObject* skin = b->arSkin[static_cast<std::size_t>(BossController::StageFor(level))].get();
        ASSERT_NE(skin, nullptr);
        const auto* look = skin->GetComponent<MeshRenderer>();
        ASSERT_NE(look, nullptr) << level;
        EXPECT_TRUE(seen.insert(look->mesh).second) << "level " << level << " repeats an earlier boss's figure";
        // Full-size figures stand where the boss stands, so its turn reads as the figure's own.
        EXPECT_EQ(skin->transform().localPosition(), Vec3(0.0f));
        EXPECT_EQ(skin->transform().localScale(), Vec3(1.0f));
        boss.SetActive(false);
    }
}

}  // namespace
}  // namespace combat_test
