// Records the order of lifecycle calls and compares it with the written order.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/scene/component_registry.h"
#include "platform/scene/scene_builder.h"
#include "platform/scene/world.h"

using namespace platform;

namespace {

// Runs worlds frame by frame with components that write each hook call into one shared log, then
// compares the log with the expected order. Hooks fire from world.Step, from switching objects or
// components on and off, and from the pause and quit calls. The log is global because components
// built by the world have no link to the fixture. Tests clear it again after their preparations,
// so that only the calls of interest are compared. The rest checks when handles and refs stop
// resolving.
std::vector<std::string> gLog;

struct Recorder : Component {
    // Needed for recorders built from a template, which are created first and get their label from
    // the JSON field afterwards. The other constructor serves AddComponent.
    Recorder() = default;
    explicit Recorder(std::string l) : label(std::move(l)) {}
    std::string label = "?";
    void Awake() override { gLog.push_back(label + ".Awake"); }
    void OnEnable() override { gLog.push_back(label + ".OnEnable"); }
    void Start() override { gLog.push_back(label + ".Start"); }
    void Update() override { gLog.push_back(label + ".Update"); }
    void LateUpdate() override { gLog.push_back(label + ".LateUpdate"); }
    void OnDisable() override { gLog.push_back(label + ".OnDisable"); }
    void OnDestroy() override { gLog.push_back(label + ".OnDestroy"); }
    void OnApplicationPause(bool p) override { gLog.push_back(label + (p ? ".Pause" : ".Resume")); }
    void OnApplicationQuit() override { gLog.push_back(label + ".Quit"); }
};

// Spawns a Recorder during Update: it must not update (or start) in that same frame.
struct Spawner : Component {
    bool spawned = false;
    void Update() override {
        // One spawn is enough. Without the flag each later frame would add another object and more
        // log lines.
        if (spawned) return;
        spawned = true;
        GameObject& o = gameObject().world().CreateObject("late");
        o.AddComponent<Recorder>("late");
    }
};

// Runs `act` in its Update, after logging it.
struct Actor : Component {
    std::string label;
    std::function<void()> act;
    void Update() override {
        gLog.push_back(label + ".Update");
        // act is optional, and calling an empty std::function would throw.
        if (act) act();
    }
};

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The log outlives each test, so lines from the previous one have to go.
        gLog.clear();
        ComponentRegistry::Instance().Register<Recorder>("Recorder").Field("label", &Recorder::label);
    }
    World world;
};

TEST_F(LifecycleTest, SceneLoadAwakesAndEnablesEverythingInFileOrderBeforeAnyStart) {
    Template scene{"t", "t.json", Json::parse(R"({"name": "S", "objects": [
        {"name": "A", "components": [{"type": "Recorder", "label": "A"}],
         "children": [{"name": "A1", "components": [{"type": "Recorder", "label": "A1"}]},
                      {"name": "Off", "active": false, "components": [{"type": "Recorder", "label": "Off"}]}]},
        {"name": "B", "components": [{"type": "Recorder", "label": "B1"}, {"type": "Recorder", "label": "B2"}]}
    ]})")};
    auto roots = SceneBuilder::BuildScene(world, scene);
    EXPECT_TRUE(gLog.empty()) << "no hook may run while the tree is built";
    // Building and activating are separate steps, so a component's Awake can already find the
    // whole tree in place.
    world.ActivateTree(roots);
    world.Step(1.0 / 60);
    // Awake and OnEnable come as a pair for each component, parents before children and siblings
    // in file order. Start, Update and LateUpdate then each run through all components before the
    // next phase begins. The object named Off is inactive and appears nowhere.
    const std::vector<std::string> expected = {
        "A.Awake",     "A.OnEnable", "A1.Awake",     "A1.OnEnable",   "B1.Awake",      "B1.OnEnable",  "B2.Awake",
        "B2.OnEnable", "A.Start",    "A1.Start",     "B1.Start",      "B2.Start",      "A.Update",     "A1.Update",
        "B1.Update",   "B2.Update",  "A.LateUpdate", "A1.LateUpdate", "B1.LateUpdate", "B2.LateUpdate"};
    EXPECT_EQ(gLog, expected);

    gLog.clear();
    world.SendApplicationPause(true);
    world.SendApplicationQuit();
    EXPECT_EQ(gLog, (std::vector<std::string>{"A.Pause", "A1.Pause", "B1.Pause", "B2.Pause", "A.Quit", "A1.Quit",
                                              "B1.Quit", "B2.Quit"}));
}

TEST_F(LifecycleTest, ObjectSpawnedDuringUpdateStartsAndUpdatesNextFrame) {
    world.CreateObject("spawner").AddComponent<Spawner>();
    world.Step(1.0 / 60);  // Spawner starts and spawns during its first Update
    // Awake and OnEnable run right inside AddComponent, in the middle of the spawner's Update,
    // while Start waits for the next frame.
    EXPECT_EQ(gLog, (std::vector<std::string>{"late.Awake", "late.OnEnable"}));
    gLog.clear();
    world.Step(1.0 / 60);
    EXPECT_EQ(gLog, (std::vector<std::string>{"late.Start", "late.Update", "late.LateUpdate"}));
}

TEST_F(LifecycleTest, SwitchingOffAndOnAndDestroying) {
    GameObject& parent = world.CreateObject("p");
    parent.AddComponent<Recorder>("P");
    GameObject& child = world.CreateObject("c");
    child.AddComponent<Recorder>("C");
    child.transform().SetParent(&parent.transform());
    // Gets Awake, OnEnable and Start out of the way, so the log below holds only what the
    // switching causes.
    world.Step(1.0 / 60);
    gLog.clear();

    parent.SetActive(false);
    EXPECT_FALSE(child.activeInHierarchy());
    // Switching the parent off leaves the child's own flag alone, which is why the child comes
    // back by itself when the parent does.
    EXPECT_TRUE(child.activeSelf());
    parent.SetActive(true);
    // The parent comes first in both directions, and neither Awake nor Start runs a second time.
    EXPECT_EQ(gLog, (std::vector<std::string>{"P.OnDisable", "C.OnDisable", "P.OnEnable", "C.OnEnable"}));

    gLog.clear();
    ObjectHandle h = child.handle();
    world.Destroy(parent);
    EXPECT_TRUE(h) << "destruction waits for the end of the frame";
    world.Step(1.0 / 60);
    EXPECT_FALSE(h);
    EXPECT_TRUE(h == nullptr);
    // The doomed objects still get their full frame. OnDisable then goes from parent to child, but
    // OnDestroy from child to parent, so the parent's hook runs last.
    EXPECT_EQ(gLog, (std::vector<std::string>{"P.Update", "C.Update", "P.LateUpdate", "C.LateUpdate", "P.OnDisable",
                                              "C.OnDisable", "C.OnDestroy", "P.OnDestroy"}));
}

TEST_F(LifecycleTest, HandleToARecycledSlotStaysDead) {
    GameObject& a = world.CreateObject("a");
    ObjectHandle old = a.handle();
    world.DestroyImmediate(a);
    GameObject& b = world.CreateObject("b");  // likely reuses the slot
    // Holds whether or not the slot is reused. If it is, the index alone would lead to b, so a
    // handle must also tell one occupant from the next.
    EXPECT_EQ(old.get(), nullptr);
    EXPECT_EQ(b.handle().get(), &b);
}

TEST_F(LifecycleTest, AHandleFromAnotherWorldNamesNothingHere) {
    ObjectHandle mine = world.CreateObject("mine").handle();
    World* before = World::CurrentOrNull();
    {
        World other;
        World::SetCurrent(&other);
        GameObject& stranger = other.CreateObject("stranger");  // the same slot, first in its world
        // Confirms the setup: with equal indices, only a check of the world itself can keep the
        // two handles apart.
        EXPECT_EQ(stranger.handle().index(), mine.index());
        EXPECT_EQ(mine.get(), nullptr) << "it resolved to another world's object";
        EXPECT_EQ(stranger.handle().get(), &stranger);
        // Must happen before other is destroyed at the end of the block, and it lets mine resolve
        // again below.
        World::SetCurrent(before);
    }
    EXPECT_EQ(mine->name(), "mine");
}

TEST_F(LifecycleTest, ComponentDisabledBeforeStartStartsWhenEnabled) {
    GameObject& o = world.CreateObject("o");
    auto& r = o.AddComponent<Recorder>("R");
    // The recorder was already awake and enabled when it was added. Disabling it before the first
    // step holds back its Start.
    r.SetEnabled(false);
    world.Step(1.0 / 60);
    gLog.clear();
    r.SetEnabled(true);
    world.Step(1.0 / 60);
    // OnEnable comes from SetEnabled itself, and the overdue Start follows in the next step, ahead
    // of the first Update. Awake is not repeated.
    EXPECT_EQ(gLog, (std::vector<std::string>{"R.OnEnable", "R.Start", "R.Update", "R.LateUpdate"}));
}

TEST_F(LifecycleTest, TheUpdateWalkSeesSwitchesMadeDuringItAndKeepsItsOrderThroughCompaction) {
    // Twenty recorders in order; the first, in its Update, switches a later one off and another
    // back on, so the walk must read each one's state as it reaches it.
    std::vector<Recorder*> r;
    for (int i = 0; i < 20; ++i) r.push_back(&world.CreateObject("o").AddComponent<Recorder>("R" + std::to_string(i)));
    // Created last, so it sits behind all twenty recorders in the walk.
    auto& first = world.CreateObject("first").AddComponent<Actor>();
    first.label = "A";
    r[5]->SetEnabled(false);
    world.Step(1.0 / 60);
    first.act = [&] {
        r[3]->SetEnabled(false);
        r[5]->SetEnabled(true);
        // Makes the action run once only. It comes last because it destroys the closure whose
        // captures the lines above use.
        first.act = nullptr;
    };
    // Before the actor in the list: switched on again, they keep their place in front of it.
    r[3]->gameObject().SetActive(false);
    world.Step(1.0 / 60);
    r[3]->gameObject().SetActive(true);
    // r[3] was switched off twice, by its object here and by its own flag in the actor's Update,
    // so both have to be undone.
    r[3]->SetEnabled(true);
    // Removes ten of the 21 entries. The pointers at even positions in r are dangling after the
    // next step and must not be used.
    for (std::size_t i = 0; i < 20; i += 2) world.Destroy(r[i]->gameObject());
    world.Step(1.0 / 60);  // the holes pass a quarter of the lists and are closed after this frame
    gLog.clear();
    r[7]->SetEnabled(false);
    world.Step(1.0 / 60);
    std::vector<std::string> updates;
    for (const std::string& line : gLog) {
        // The leading dot keeps LateUpdate lines out, since those contain .LateUpdate and not
        // .Update.
        if (line.find(".Update") != std::string::npos) updates.push_back(line);
    }
    // The odd recorders without R7, which was just disabled. R3 and R5 were off for a while and
    // still stand in creation order, also after the holes were closed.
    EXPECT_EQ(updates, (std::vector<std::string>{"R1.Update", "R3.Update", "R5.Update", "R9.Update", "R11.Update",
                                                 "R13.Update", "R15.Update", "R17.Update", "R19.Update", "A.Update"}));
}

TEST_F(LifecycleTest, AComponentRefGoesWithItsComponentAndOnlyWithIt) {
    GameObject& o = world.CreateObject("o");
    auto& kept = o.AddComponent<Recorder>("kept");
    auto& removed = o.AddComponent<Recorder>("removed");
    const Ref<Recorder> toKept(&kept), toRemoved(&removed);
    EXPECT_EQ(toKept.get(), &kept);
    EXPECT_EQ(toRemoved.get(), &removed);
    // Destroys just the one component; the object and its other recorder live on.
    world.Destroy(removed);
    world.Step(1.0 / 60);
    EXPECT_EQ(toRemoved.get(), nullptr);
    EXPECT_EQ(toKept.get(), &kept);
    auto& added = o.AddComponent<Recorder>("added");  // likely where the removed one lay
    // A new component may get the same address as the removed one, so comparing addresses would
    // not be enough to keep the old ref empty.
    EXPECT_EQ(toRemoved.get(), nullptr);
    EXPECT_EQ(Ref<Recorder>(&added).get(), &added);
    world.Destroy(o);
    world.Step(1.0 / 60);
    // Destroying the object takes its remaining components along, and refs to them go empty too.
    EXPECT_EQ(toKept.get(), nullptr);
}

}  // namespace
