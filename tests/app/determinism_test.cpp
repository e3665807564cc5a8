// A seed and an input file reproduce a run exactly: two runs give the same world, frame by frame.
#include <gtest/gtest.h>

#include <fstream>

#include "app/game_app.h"
#include "support/sim_fixture.h"

namespace {

class DeterminismTest : public SimFixture {
protected:
    // A start, then swipes left and right while the crowd runs through the first gates.
    std::string WriteInput() const {
        const std::string file = (dir() / "input.json").string();
        std::ofstream(file) << R"([
            {"t": 2.0, "type": "click", "target": "ButtonStart"},
            {"t": 3.0, "type": "pointer_down", "x": 540, "y": 1500},
            {"t": 3.1, "type": "pointer_move", "x": 800, "y": 1500},
            {"t": 3.6, "type": "pointer_up", "x": 800, "y": 1500},
            {"t": 5.0, "type": "pointer_down", "x": 540, "y": 1500},
            {"t": 5.1, "type": "pointer_move", "x": 200, "y": 1510},
            {"t": 5.4, "type": "pointer_up", "x": 200, "y": 1510}])";
        return file;
    }
    // Everything a run leaves behind but the wall-clock-free parts that name the folder.
    nlohmann::ordered_json Run(std::uint64_t seed, const std::string& input) const {
        RunOptions o = Options(12.0);
        o.dataDir.clear();
        o.seed = seed;
        o.inputFile = input;
        GameApp app(o);
        app.RunFor(12.0);
        auto dump = app.Dump();
        dump.erase("store");  // holds the save moment, the same in both, and the device id
        return dump;
    }
};

TEST_F(DeterminismTest, TheSameSeedAndInputGiveTheSameRun) {
    const std::string input = WriteInput();
    const auto first = Run(7, input);
    const auto second = Run(7, input);
    EXPECT_EQ(first["objects"], second["objects"]);
    EXPECT_EQ(first["game"], second["game"]);
    EXPECT_EQ(first["console"], second["console"]);
    EXPECT_EQ(first["analytics"], second["analytics"]);
    EXPECT_TRUE(first["game"]["isStart"].get<bool>()) << "the scripted start must have happened";
}

}  // namespace
