// The bot: a stand-in player for the simulator. It only sees what is on screen (gate labels,
// the track's pits, obstacles and enemies, the halves' counts) and only acts through the
// pointer: a press on the start button, and horizontal drags that move members across.
// Deterministic: it keeps no clock of its own and draws nothing at random. Two weaker players
// share its hands: one swipes at random (from its own seeded draw), one never swipes.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "crowd/gate_rule.h"
#include "platform/input/input.h"
#include "platform/math/types.h"
#include "platform/scene/enum_names.h"
#include "platform/scene/handle.h"
#include "platform/sys/random.h"

class GameManager;

class Bot {
public:
    enum class Player : std::uint8_t { Bot, Random, Passive };
    // "bot", "random" or "passive".
    [[nodiscard]] static std::optional<Player> PlayerNamed(std::string_view name);
    [[nodiscard]] static std::string_view NameOf(Player player);

    // A gate's label as the player reads it: "+10" is {Plus, 10}.
    using Rule = GateRule;
    // The crowd after the next gate pair for a given left count; plain data, so deciding each
    // frame allocates nothing.
    struct SplitScore {
        int total = 0;
        std::optional<Rule> left;
        std::optional<Rule> right;
        [[nodiscard]] std::int64_t operator()(int leftCount) const;
    };

    // Feeds this frame's pointer events; the host calls it after the scripted input, before the
    // world steps.
    void BeforeFrame(platform::InputState& input);

    // What the bot would like the left half to hold right now (for tests and the table).
    [[nodiscard]] std::optional<int> wantedLeft() const { return wantedLeft_; }

    // Who plays; the random player's swipes come from its own generator, seeded here, so the
    // game's random sequence is not disturbed either.
    void SetPlayer(Player player, std::uint64_t seed = 0) {
        player_ = player;
        swipes_ = platform::RandomState(seed);
    }

    // Whether the bot may watch the rewarded ad on a win popup; which it takes is drawn from
    // its own seeded generator, so the game's random sequence is not disturbed.
    void SetRewardChoice(std::uint64_t seed) {
        rewardSeed_ = seed;
        chooseRewards_ = true;
    }

private:
    enum class Drag : std::uint8_t { None, Left, Right };
    struct Gate {
        platform::ObjectHandle object;
        bool left = false;
        bool unreadable = false;  // reported once
    };
    struct GatePair {
        float z = 0.0f;
        std::vector<Gate> gates;
    };
    struct Hazard {
        float zFrom = 0.0f;
        float zTo = 0.0f;
        bool left = false;  // the side it stands on
    };

    void Scan(const GameManager& level);
    [[nodiscard]] std::optional<int> Decide(float crowdZ, int left, int right);
    void Steer(platform::InputState& input, Drag want);
    // The random player's choice for this frame: a side held for a random while, then a
    // random pause.
    [[nodiscard]] Drag SwipeAtRandom(double now);
    // The endings' win and lose popups: their buttons are pressed here once the endings land.
    bool PressPopupButtons(platform::InputState& input);

    // A handle, not a pointer: the next level's manager may be built at the same address.
    platform::ObjectHandle scanned_;
    std::vector<GatePair> pairs_;
    std::vector<Hazard> hazards_;
    std::optional<int> wantedLeft_;
    // Unset while hazards decide.
    std::optional<SplitScore> score_;
    // Pointer state the bot keeps between frames.
    bool pressed_ = false;
    bool releaseNext_ = false;
    bool dragNext_ = false;
    Drag held_ = Drag::None;
    platform::Vec2 pointer_{0.0f};
    int startFrames_ = 0;
    // Popups: frames since one opened, and whether the bot went for the ad on this one.
    int popupFrames_ = 0;
    bool wentForAd_ = false;
    bool chooseRewards_ = false;
    std::uint64_t rewardSeed_ = 0;
    std::uint64_t popupsSeen_ = 0;
    Player player_ = Player::Bot;
    platform::RandomState swipes_;
    Drag randomSide_ = Drag::None;
    double randomUntil_ = -1.0;
};

struct AutoplayRow {
    int level = 0;   // as the player sees it
    int reward = 0;  // coins the win popup paid
    int layout = 0;
    int crowd = 0;  // members when the crowd reached the end point
    std::string result;
    double seconds = 0;  // game time from the start press to the end point (or the loss)
    // The fight at the end: the squad's enemies or the boss's hit points when fire opened,
    // the members still alive when it ended, its length from the opening of fire, and how
    // long it went on once decided (the loser down to a tenth of what it had).
    int foe = -1;
    int alive = 0;
    double fightSeconds = 0;
    double afterDecided = 0;
    double popupSeconds = 0;  // game time from the start press to the win or lose popup
    int savedLevel = 0;       // the saved level (as shown) and coins when the run ended
    int coins = 0;
};

// `throng autoplay --levels N [--data-dir DIR] [--seed S] [--dt SECONDS] [--player NAME]` and
// `throng autoplay --players NAME,NAME... [--levels N]` (the table of wins).
int RunAutoplay(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

namespace platform {
template <>
struct EnumNames<Bot::Player> {
    static constexpr std::array values{std::pair{"bot", Bot::Player::Bot}, std::pair{"random", Bot::Player::Random},
                                       std::pair{"passive", Bot::Player::Passive}};
};
}  // namespace platform
