// Crowd members: forward fire, contacts with enemies, obstacles, pits and enemy bullets, and the
// death-effect pattern, all through the real templates and trigger physics.
#include <cmath>

#include "combat/combat_fixture.h"
#include "combat/enemy_controller.h"
#include "core/bullet_controller.h"
#include "platform/audio/audio_source.h"
#include "platform/nav/nav_agent.h"
#include "platform/render/sprite_renderer.h"
#include "platform/sys/console.h"

namespace combat_test {
namespace {

// Drives crowd members through whole frames and checks what their shots, contacts and deaths leave
// behind. A test places members and hazards with the fixture, steps the world so that routines and
// triggers run, then reads the player's half counts, its member list and the pooled bullets and
// effects. Those counts and that list are shared state that contacts change, so tests with several
// passes reset them by hand. NavAgents are often switched off first, to keep a member or hazard
// where the test put it.
constexpr const char* kBullet = "Prefabs/3D/Shoot/Bullet";

class CharControllerTest : public CombatFixture {
protected:
    // Game time of every shot `m` fires over `seconds`: a fresh bullet still sits at the muzzle
    // when its frame ends.
    std::vector<double> ShotTimes(const CharController& m, double seconds) {
        // Adding 0.5 before the cast rounds to the nearest frame count, so a quotient a hair below
        // a whole number does not lose a frame.
        std::vector<double> times;
        for (int i = 0; i < static_cast<int>(seconds / kDt + 0.5); ++i) {
            Step(1);
            const Vec3 muzzle = m.transform().GetChild(2)->position();
            for (GameObject* b : PoolObjects(kBullet)) {
                const Vec3 d = b->transform().position() - muzzle;
                // The squared distance is compared with 1e-8, which means within 0.0001 of the
                // muzzle: a bullet that has flown for even one frame is already too far to be
                // counted twice.
                if (b->activeSelf() && d.x * d.x + d.y * d.y + d.z * d.z < 1e-8f)
                    times.push_back(engine.world.time().time);
            }
        }
        return times;
    }
};

// Measures the gaps between shots for a running member, whose waits are 0.5 s plus a random part
// of up to 0.1 s either way, and for a fighting one, whose waits are a plain 0.5 s. The fighting
// case also sets the ending flag, to show that a fighting member goes on shooting through it.
TEST_F(CharControllerTest, ForwardFireWaitsTimePerShootWithJitterWhileRunningAndWithoutWhileFighting) {
    struct Case {
        bool fighting;
        bool ending;
    };
    for (const Case c : {Case{false, false}, Case{true, true}}) {
        SCOPED_TRACE(c.fighting ? "fighting" : "running");
        CharController& m = Member({-1, 0, 0});  // at its anchor: it stands still
        m.isFighting = c.fighting;
        player->isEnding = c.ending;
        // A copy of the generator's state taken before the loop starts, so drawing from it repeats
        // the member's own jitter in the same order. Any other draw from the shared generator
        // during these frames would put the two out of step.
        RandomState replay = Random::State();
        m.ShootBullet();
        const double start = engine.world.time().time;
        // The shot fired at once by ShootBullet has left the muzzle by the first check, so the
        // first time recorded is the end of the first wait.
        const auto times = ShotTimes(m, 3.0);
        ASSERT_GE(times.size(), 5u);
        // Each wait ends on the first frame at which it has passed.
        double expected = start;
        double previous = start;
        bool varied = false;
        for (double t : times) {
            const double wait = c.fighting ? 0.5 : 0.5 + replay.Range(-0.1f, 0.1f);
            expected += wait;
            EXPECT_GE(t, expected - 1e-4);
            EXPECT_LE(t, expected + kDt + 1e-4);
            // The next wait counts from the frame that really fired, not from the ideal time, so
            // rounding up to a frame does not add up. With frames of 0.01 s, a wait of 0.534 s
            // from 0 ends at 0.54, and the next starts there.
            expected = t;
            // A gap counts as varied when it is more than one frame away from 0.5 s, since the
            // frame rounding alone can account for that much.
            if (std::abs((t - previous) - 0.5) > kDt + 1e-4) varied = true;
            previous = t;
        }
        EXPECT_EQ(varied, !c.fighting);
        m.gameObject().SetActive(false);
        player->isEnding = false;
        Step(300);  // every bullet ends its lifetime
    }
}

TEST_F(CharControllerTest, BulletsFlyAlongWorldForwardFromTheMuzzleWhateverWayTheMemberFaces) {
    CharController& m = Member({2, 0, 0});
    // With the agent off, nothing but the test turns the member. The quarter turn below makes its
    // own forward differ from the world's, which the bullet has to follow.
    m.gameObject().GetComponent<NavAgent>()->SetEnabled(false);
    m.transform().SetEulerAngles({0, 90, 0});
    m.ShootBullet();
    const auto bullets = PoolObjects(kBullet);
    ASSERT_EQ(bullets.size(), 1u);
    const Vec3 muzzle = m.transform().GetChild(2)->position();
    ExpectNear(bullets[0]->transform().position(), muzzle);
    auto* b = bullets[0]->GetComponent<BulletController>();
    ExpectNear(b->dir, {0, 0, 1});
    Step(10);
    // Ten frames make 0.1 s, so the bullet has covered a tenth of its speed along z.
    ExpectNear(bullets[0]->transform().position(), muzzle + Vec3{0, 0, b->speed * 0.1f});
}

TEST_F(CharControllerTest, AJumpOrTheEndingEndsTheLoopAfterTheCurrentWaitUnlessFighting) {
    CharController& m = Member({0, 0, 0});
    m.ShootBullet();
    // Set after the first shot, while the loop is waiting. The flag takes effect when that wait
    // ends, so there is no second bullet, and two seconds is far longer than the longest wait of
    // 0.6 s.
    m.isJump = true;
    Seconds(2.0);
    EXPECT_EQ(PoolObjects(kBullet).size(), 1u) << "the wait ends and the loop with it";
    EXPECT_EQ(m.runningRoutineCount(), 0);
}

TEST_F(CharControllerTest, BulletsSwitchOffAfterTheirLifetimeAndAReusedOneLivesAFullLifetimeAgain) {
    GameObject* first = SCR_Pool::GetFreeObject(Resources::Load(kBullet));
    auto* b = first->GetComponent<BulletController>();
    const float life = b->timeDisappear;
    EXPECT_TRUE(b->isFire);
    Seconds(life - 0.5);
    // Switching off has to cancel the lifetime routine. Left running, it would end 0.5 s after the
    // reuse below and switch the bullet off in the middle of its second life.
    first->SetActive(false);  // hit something early
    EXPECT_FALSE(b->isFire);
    GameObject* again = SCR_Pool::GetFreeObject(Resources::Load(kBullet));
    ASSERT_EQ(again, first);
    // The two waits bracket the new lifetime: still on 0.05 s before its end, off 0.05 s after it.
    Seconds(life - 0.05);
    EXPECT_TRUE(first->activeSelf()) << "the old timer was cancelled";
    Seconds(0.1);
    EXPECT_FALSE(first->activeSelf());
}

TEST_F(CharControllerTest, OneBulletKillsOneTrackEnemy) {
    GameObject& front = Spawn("Prefabs/3D/Enemy", {0, 0, 3});
    // Only 0.15 behind the first, so a bullet that was not used up by its first hit would go on
    // into this one.
    GameObject& behind = Spawn("Prefabs/3D/Enemy", {0, 0, 3.15f});
    front.GetComponent<NavAgent>()->SetEnabled(false);
    behind.GetComponent<NavAgent>()->SetEnabled(false);
    CharController& m = Member({0, 0, 0});
    m.ShootBullet();
    m.isJump = true;  // one shot only
    Seconds(0.4);
    EXPECT_FALSE(front.activeSelf());
    EXPECT_TRUE(behind.activeSelf());
    EXPECT_EQ(ActiveFromPool(kBullet), 0);
}

// The enemy stands within reach of two members at once, and must still take only one of them.
// Which one depends on the order of the contacts, so the test asks that their states differ and
// does not name the victim.
TEST_F(CharControllerTest, AMemberAndATrackEnemyCancelOneForOne) {
    CharController& a = Member({0, 0, 0});
    CharController& b = Member({0.05f, 0, 0});
    Member({-1, 0, 0});
    a.gameObject().GetComponent<NavAgent>()->SetEnabled(false);
    b.gameObject().GetComponent<NavAgent>()->SetEnabled(false);
    ASSERT_EQ(player->totalCountLeft, 3);
    GameObject& enemy = Spawn("Prefabs/3D/Enemy", {0.02f, 0, 0.1f});
    Step(3);
    EXPECT_FALSE(enemy.activeSelf());
    EXPECT_NE(a.gameObject().activeSelf(), b.gameObject().activeSelf()) << "exactly one member goes with it";
    EXPECT_EQ(player->totalCountLeft, 2);
    EXPECT_EQ(player->listChars.size(), 2u);
}

TEST_F(CharControllerTest, AnObstacleKillsAMemberAndLowersItsHalf) {
    // The false puts the member in the right half; the left one added next must keep its count.
    CharController& m = Member({0, 0, 0}, false);
    Member({-1, 0, 0});
    m.gameObject().GetComponent<NavAgent>()->SetEnabled(false);
    Spawn("Prefabs/3D/Obstacle", {0, 0, 0.1f});
    Step(3);
    EXPECT_FALSE(m.gameObject().activeSelf());
    EXPECT_EQ(player->totalCountRight, 0);
    EXPECT_EQ(player->totalCountLeft, 1);
    EXPECT_EQ(player->listChars.size(), 1u);
}

// Both pits touch the member and each contact writes its own console line, hence two lines, but
// only the first lowers the right half. The member leaves its half as the fall begins and leaves
// the list a second later, when it ends.
TEST_F(CharControllerTest, AFallIntoTwoPitsCountsOnceAndLeavesTheListWhenItEnds) {
    CharController& m = Member({1, 0, 0}, false);
    Member({-1, 0, 0});
    Spawn("Prefabs/3D/Abyss", {1.2f, 0, 0.2f});
    Spawn("Prefabs/3D/Abyss", {1.5f, 0, 0});
    Step(2);
    EXPECT_TRUE(m.isFall);
    EXPECT_FALSE(m.gameObject().GetComponent<NavAgent>()->enabled());
    EXPECT_EQ(player->totalCountRight, 0);
    EXPECT_EQ(player->totalCountLeft, 1);
    int abyss = 0;
    for (auto line : Console::Lines()) abyss += line == "abyss";
    EXPECT_EQ(abyss, 2);
    EXPECT_EQ(player->listChars.size(), 2u) << "still in the list while falling";
    Seconds(0.5);
    // Half of the one-second fall to -4 gives -2. The tolerance covers the few frames already
    // fallen before the wait: 0.02 s at 4 units a second is 0.08.
    EXPECT_NEAR(m.transform().position().y, -2.0f, 0.15f) << "down to -4 in one second, linearly";
    Seconds(0.6);
    EXPECT_FALSE(m.gameObject().activeSelf());
    EXPECT_EQ(player->listChars.size(), 1u);
    EXPECT_EQ(player->totalCountRight, 0);
    EXPECT_EQ(ActiveFromPool("Prefabs/FX/Splatter"), 0) << "a fall leaves no decal";
}

TEST_F(CharControllerTest, AFallingMemberThatHitsAnObstacleIsNotCountedTwice) {
    CharController& m = Member({1, 0, 0}, false);
    Member({-1, 0, 0});
    // A second member on the right keeps that half at 1 after the fall, so counting the falling
    // one again would show up as 0.
    Member({1.1f, 0, 3}, false);
    Spawn("Prefabs/3D/Abyss", {1, 0, 0});
    Step(2);
    ASSERT_TRUE(m.isFall);
    ASSERT_EQ(player->totalCountRight, 1);
    // Placed where the falling member is now, not where it started, so that the two overlap. The
    // contact ends the fall early and switches the member off.
    Spawn("Prefabs/3D/Obstacle", m.transform().position());
    Step(2);
    EXPECT_FALSE(m.gameObject().activeSelf());
    EXPECT_EQ(player->totalCountRight, 1);
}

// Every hazard through one table: the member leaves its own half once (a member already falling
// is not counted again), the count labels follow, the lose check runs, and it leaves the list.
TEST_F(CharControllerTest, EveryHazardTakesAMemberOutOfItsOwnHalfOnceAndRunsTheChecks) {
    struct Case {
        const char* hazard;
        bool killsAtOnce;  // an abyss lets the member fall for a second first
    };
    const Case cases[] = {{"Prefabs/3D/Enemy", true}, {"Prefabs/3D/Obstacle", true}, {"Prefabs/3D/Abyss", false}};
    // Three hazards, two sides and falling or not make twelve passes in one world, so each pass
    // first clears the members, counts and flags that the pass before it left.
    for (const Case& c : cases) {
        for (const bool left : {true, false}) {
            for (const bool falling : {false, true}) {
                SCOPED_TRACE(std::string(c.hazard) + (left ? " on the left" : " on the right") +
                             (falling ? ", already falling" : ""));
                for (const auto& ref : player->listChars) {
                    if (ref) ref->gameObject().SetActive(false);
                }
                player->listChars.clear();
                player->totalCountLeft = player->totalCountRight = 0;
                player->isEnding = player->isLost = false;
                const Vec3 at{left ? -1.0f : 1.0f, 0, 0};
                CharController& m = Member(at, left);
                m.gameObject().GetComponent<NavAgent>()->SetEnabled(false);
                // A falling member has already left its half; the other half holds one more.
                if (falling) (left ? player->totalCountLeft : player->totalCountRight) -= 1;
                // Set by hand together with the lowered count, as if a pit had taken the member
                // already. For a falling left member the left count is 0 before the contact and
                // must stay 0; counted again it would be -1.
                m.isFall = falling;
                (left ? player->totalCountRight : player->totalCountLeft) = 1;
                // No half can count -1 members, so labels equal to the totals afterwards prove
                // that the contact refreshed them, even where the total itself did not change.
                player->currentCountLeft = player->currentCountRight = -1;

                GameObject& hazard = Spawn(c.hazard, at + Vec3{0, 0, 0.1f});
                if (auto* nav = hazard.GetComponent<NavAgent>()) nav->SetEnabled(false);
                Step(3);
                EXPECT_EQ(left ? player->totalCountLeft : player->totalCountRight, 0) << "its own half";
                EXPECT_EQ(left ? player->totalCountRight : player->totalCountLeft, 1) << "the other half";
                EXPECT_EQ(player->currentCountLeft, player->totalCountLeft) << "the labels follow";
                EXPECT_EQ(player->currentCountRight, player->totalCountRight);
                // Three frames are enough for a kill by contact, but far short of the one-second
                // fall, so a member over an abyss is still on and still listed.
                EXPECT_EQ(m.gameObject().activeSelf(), !c.killsAtOnce);
                EXPECT_EQ(player->listChars.size(), c.killsAtOnce ? 0u : 1u);
                EXPECT_FALSE(player->isEnding) << "a half still stands";

                // The last member of the other half goes the same way: now the crowd is lost.
                const Vec3 lastAt{left ? 1.0f : -1.0f, 0, 3};
                // Stands at z = 3, out of reach of the first hazard. Adding it raises a half that
                // was already set to 1, so the count is put back to 1 to match this single member.
                CharController& last = Member(lastAt, !left);
                (left ? player->totalCountRight : player->totalCountLeft) = 1;
                last.gameObject().GetComponent<NavAgent>()->SetEnabled(false);
                GameObject& second = Spawn(c.hazard, lastAt + Vec3{0, 0, 0.1f});
                if (auto* nav = second.GetComponent<NavAgent>()) nav->SetEnabled(false);
                Step(3);
                EXPECT_EQ(player->totalCountLeft, 0);
                EXPECT_EQ(player->totalCountRight, 0);
                EXPECT_TRUE(player->isEnding) << "the lose check ran";
                // Longer than the one-second fall, so that abyss victims too have switched off and
                // left the list.
                Seconds(1.1);
                EXPECT_FALSE(m.gameObject().activeSelf());
                EXPECT_TRUE(player->listChars.empty());
                // Obstacles and pits outlast their contact, and the next pass puts its member at
                // the same places, so both hazards are removed and a frame is run first.
                hazard.world().Destroy(hazard);
                second.world().Destroy(second);
                Step(1);
            }
        }
    }
}

TEST_F(CharControllerTest, DeathShowsABurstForOneSecondADecalAndOneSound) {
    CharController& m = Member({1, 0, 2});
    m.OnDie();
    EXPECT_FALSE(m.gameObject().activeSelf());
    EXPECT_TRUE(player->listChars.empty());
    const auto bursts = PoolObjects("Prefabs/FX/Blood Blue");
    const auto decals = PoolObjects("Prefabs/FX/Splatter");
    ASSERT_EQ(bursts.size(), 1u);
    ASSERT_EQ(decals.size(), 1u);
    EXPECT_EQ(bursts[0]->transform().parent(), gm->tfFX.get());
    ExpectNear(bursts[0]->transform().position(), {1, 0.2f, 2});
    Transform& decal = decals[0]->transform();
    EXPECT_EQ(decal.parent(), gm->tfFX.get());
    ExpectNear(decal.position(), {1, 0.01f, 2});
    EXPECT_NEAR(decal.eulerAngles().x, 90.0f, 1e-3f);
    const auto* sprite = decals[0]->GetComponent<SpriteRenderer>();
    EXPECT_EQ(sprite->color, (Color{0, 1, 1, 1}));
    // Any sprite of the manager's set will do, since the test does not fix which one is picked.
    EXPECT_NE(std::find(gm->arSplatters.begin(), gm->arSplatters.end(), sprite->sprite), gm->arSplatters.end());
    ExpectNear(decal.localScale(), Vec3{0});
    EXPECT_TRUE(EffectPlayer()->isPlaying());
    EXPECT_EQ(EffectPlayer()->GetClip()->name(), SoundController::Instance->ar_sound_dead[0]->name());
    // The decal is still at scale zero after 0.24 s and fully grown to 0.1 by 0.49 s. The last
    // wait brings the total to 1.01 s, just past the burst's one second.
    Seconds(0.24);
    ExpectNear(decal.localScale(), Vec3{0});
    Seconds(0.25);
    ExpectNear(decal.localScale(), Vec3{0.1f});
    EXPECT_TRUE(bursts[0]->activeSelf());
    Seconds(0.52);
    EXPECT_FALSE(bursts[0]->activeSelf());
    EXPECT_TRUE(decals[0]->activeSelf()) << "the decal stays for the level";
}

TEST_F(CharControllerTest, EnemyBulletsTakeOneHitPointAndTheLastKillsWithoutTouchingTheHalves) {
    CharController& m = Member({0, 0, 0});
    m.gameObject().GetComponent<NavAgent>()->SetEnabled(false);
    m.hp = 2;
    player->totalCountAll = 5;
    // Lays a pooled enemy bullet on the member, 0.25 above its origin, and takes away its
    // direction so that it stays there; the overlap alone makes the hit, whatever the bullet's
    // speed.
    const auto hit = [&] {
        GameObject* b = SCR_Pool::GetFreeObject(Resources::Load("Prefabs/3D/Shoot/Bullet Enemy"));
        b->transform().SetPosition(m.transform().position() + Vec3{0, 0.25f, 0});
        b->GetComponent<BulletController>()->dir = Vec3{0};
        Step(2);
        return b;
    };
    GameObject* first = hit();
    EXPECT_FALSE(first->activeSelf());
    EXPECT_EQ(m.hp, 1);
    EXPECT_TRUE(m.gameObject().activeSelf());
    EXPECT_EQ(ActiveFromPool("Prefabs/FX/Blood Blue"), 1);
    EXPECT_EQ(PoolObjects("Prefabs/FX/Splatter").size(), 0u) << "a hit leaves no decal";
    hit();
    EXPECT_FALSE(m.gameObject().activeSelf());
    // The second hit takes the last hit point. The total drops from the 5 set above to 4, while
    // the left half keeps its 1, unlike a death by a track hazard.
    EXPECT_EQ(player->totalCountAll, 4);
    EXPECT_EQ(player->totalCountLeft, 1);
}

}  // namespace
}  // namespace combat_test
