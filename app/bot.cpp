#include "app/bot.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iomanip>
#include <map>
#include <ostream>
#include <sstream>

#include "app/commands.h"
#include "app/game_app.h"
#include "combat/boss_controller.h"
#include "combat/enemy_group_controller.h"
#include "combat/enemy_group_ending_controller.h"
#include "core/database.h"
#include "core/game_manager.h"
#include "crowd/gate_rule.h"
#include "crowd/player_controller.h"
#include "crowd/portal_controller.h"
#include "platform/display/display.h"
#include "platform/physics/box_collider.h"
#include "platform/scene/game_object.h"
#include "platform/scene/world.h"
#include "platform/sys/clock.h"
#include "platform/sys/console.h"
#include "platform/sys/numeric.h"
#include "platform/ui/text_mesh.h"
#include "platform/ui/ui_queries.h"
#include "ui/game_ui_manager.h"

using namespace platform;

namespace {
// Frames a popup is shown before the bot taps it, and how long it waits for an ad to pay.
constexpr int kPopupReadFrames = 60;
constexpr int kAdPatienceFrames = 600;

// How far ahead the bot reads the track, in world units (the crowd runs 6 a second).
constexpr float kGateLookAhead = 24.0f;
constexpr float kHazardLookAhead = 16.0f;
// Members trail the crowd object; a hazard counts as passed once they all have.
constexpr float kTrail = 3.0f;
// A drag this long in pixels is well past the swipe's dead zone.
constexpr float kDragPixels = 40.0f;
// Frames after the level appears before the start press (the HUD is laid out by then).
constexpr int kStartDelayFrames = 10;

using Rule = Bot::Rule;

// The label as the player reads it: "+10", "x3", "-5", "÷2".
std::optional<Rule> ReadLabel(const GameObject& gate) {
    const auto* portal = gate.GetComponent<PortalController>();
    const TextMesh* label = portal ? portal->label() : nullptr;
    if (!label) return std::nullopt;
    return ParseGateLabel(label->text);
}

// The head count a half of n leaves a gate with (an empty half never triggers one).
std::int64_t Apply(const Rule& rule, std::int64_t n) {
    if (n <= 0) return 0;
    return n + GateChange(rule, ClampToInt32(static_cast<double>(n)));
}

}  // namespace

std::optional<Bot::Player> Bot::PlayerNamed(std::string_view name) {
    for (const auto& [text, p] : EnumNames<Player>::values) {
        if (name == text) return p;
    }
    return std::nullopt;
}

std::string_view Bot::NameOf(Player player) {
    const std::string_view name = EnumName(player);
    return name.empty() ? "bot" : name;
}

std::int64_t Bot::SplitScore::operator()(int leftCount) const {
    const std::int64_t r = total - leftCount;
    return (left ? Apply(*left, leftCount) : leftCount) + (right ? Apply(*right, r) : r);
}

void Bot::Scan(const GameManager& level) {
    scanned_ = level.gameObject().handle();
    pairs_.clear();
    hazards_.clear();
    std::map<const Transform*, std::size_t> pairOf;
    World::Current().ForEachObject([&](GameObject& o) {
        if (!o.activeInHierarchy()) return;
        const Vec3 p = o.transform().position();
        if (o.GetComponent<PortalController>()) {
            const Transform* parent = o.transform().parent();
            auto [it, added] = pairOf.emplace(parent, pairs_.size());
            if (added) pairs_.push_back({p.z, {}});
            pairs_[it->second].gates.push_back({o.handle(), o.transform().localPosition().x < 0.0f});
            return;
        }
        const bool pit = o.CompareTag("Ground");
        if (pit || o.CompareTag("Obstacle")) {
            const auto* box = o.GetComponent<BoxCollider>();
            const float depth = box ? box->size.z * o.transform().lossyScale().z : 1.0f;
            if (p.x != 0.0f) hazards_.push_back({p.z - depth * 0.5f, p.z + depth * 0.5f, p.x < 0.0f});
            return;
        }
        if (const auto* group = o.GetComponent<EnemyGroupController>(); group && p.x != 0.0f) {
            // They charge a half on their side that comes within 6 units behind them.
            hazards_.push_back({p.z - group->radius - 6.0f, p.z + group->radius + 1.0f, p.x < 0.0f});
        }
    });
    std::sort(pairs_.begin(), pairs_.end(), [](const GatePair& a, const GatePair& b) { return a.z < b.z; });
}

std::optional<int> Bot::Decide(float crowdZ, int left, int right) {
    const int total = left + right;
    score_.reset();
    GatePair* next = nullptr;
    for (GatePair& pair : pairs_) {
        if (pair.z > crowdZ + 0.5f) {
            next = &pair;
            break;
        }
    }
    // Things come in track order: a hazard beyond the next gate pair waits until it is passed.
    const float hazardsUntil = next ? next->z : crowdZ + kHazardLookAhead;
    bool leftBad = false;
    bool rightBad = false;
    for (const Hazard& h : hazards_) {
        if (h.zTo + kTrail < crowdZ || h.zFrom > std::min(crowdZ + kHazardLookAhead, hazardsUntil)) continue;
        (h.left ? leftBad : rightBad) = true;
    }
    // Leave the side of anything in the way until every member is past it.
    if (leftBad != rightBad) return leftBad ? 0 : total;
    if (leftBad) return std::nullopt;  // both sides blocked: nothing to gain by moving
    if (!next || next->z > crowdZ + kGateLookAhead) return std::nullopt;

    std::optional<Rule> ruleLeft;
    std::optional<Rule> ruleRight;
    for (Gate& g : next->gates) {
        const GameObject* o = g.object.get();
        if (!o) continue;
        std::optional<Rule>& rule = g.left ? ruleLeft : ruleRight;
        rule = ReadLabel(*o);
        if (!rule && !g.unreadable) {
            // The bot plays on as if the gate were not there, but says so once.
            g.unreadable = true;
            const auto* portal = o->GetComponent<PortalController>();
            const TextMesh* label = portal ? portal->label() : nullptr;
            Console::Log("bot: cannot read the gate label '" + (label ? label->text : std::string()) + "' of " +
                         o->name());
        }
    }
    const SplitScore outcome{total, ruleLeft, ruleRight};
    // Each side's rule is linear in its count or nearly so: the best split is at an end, next
    // to one, or where the crowd already stands.
    score_ = outcome;
    int best = left;
    std::int64_t bestValue = outcome(left);
    for (int l : {0, 1, total - 1, total}) {
        if (l < 0 || l > total) continue;
        if (const std::int64_t v = outcome(l); v > bestValue) {
            best = l;
            bestValue = v;
        }
    }
    return best;
}

void Bot::Steer(InputState& input, Drag want) {
    if (releaseNext_) {
        // A press needs a frame of its own after a release, or the swipe sees both at once.
        releaseNext_ = false;
        return;
    }
    if (pressed_ && held_ != want) {
        input.PointerUp(pointer_);
        pressed_ = false;
        held_ = Drag::None;
        releaseNext_ = true;
        return;
    }
    if (want == Drag::None || pressed_) return;
    // Low in the middle of the screen, clear of the HUD, as a thumb would be.
    pointer_ = {static_cast<float>(Screen::width()) * 0.5f, static_cast<float>(Screen::height()) * 0.36f};
    input.PointerDown(pointer_);
    pressed_ = true;
    held_ = want;
    // The drag itself comes next frame: the press frame always reads as no movement.
    dragNext_ = true;
}

void Bot::BeforeFrame(InputState& input) {
    const GameManager* level = GameManager::Instance;
    PlayerController* crowd = PlayerController::Instance;
    if (!level || !crowd) return;
    if (level->gameObject().handle() != scanned_) {
        // A new level: start afresh, keeping only how rewards are chosen.
        const bool choose = chooseRewards_;
        const std::uint64_t seed = rewardSeed_;
        const std::uint64_t seen = popupsSeen_;
        const Player player = player_;
        const RandomState swipes = swipes_;
        *this = Bot{};
        chooseRewards_ = choose;
        rewardSeed_ = seed;
        popupsSeen_ = seen;
        player_ = player;
        swipes_ = swipes;
        Scan(*level);
    }
    if (crowd->isEnding) {
        if (pressed_) {
            input.PointerUp(pointer_);
            pressed_ = false;
        }
        PressPopupButtons(input);
        return;
    }
    if (!crowd->isStart) {
        if (pressed_) {
            input.PointerUp(pointer_);
            pressed_ = false;
            return;
        }
        if (++startFrames_ < kStartDelayFrames) return;
        GameObject* button = FindButtonByName(World::Current(), "ButtonStart");
        const auto centre = button ? ScreenCenterOf(*button) : std::nullopt;
        if (!centre) return;
        pointer_ = *centre;
        input.PointerDown(pointer_);
        pressed_ = true;
        return;
    }
    if (dragNext_) {
        // The frame after a press: the horizontal drag that latches the direction.
        dragNext_ = false;
        pointer_.x += held_ == Drag::Left ? -kDragPixels : kDragPixels;
        input.PointerMove(pointer_);
        return;
    }
    if (player_ != Player::Bot) {
        Steer(input, player_ == Player::Random ? SwipeAtRandom(World::Current().time().time) : Drag::None);
        return;
    }

    const int left = crowd->totalCountLeft;
    const int right = crowd->totalCountRight;
    wantedLeft_ = Decide(crowd->transform().position().z, left, right);
    Drag want = Drag::None;
    if (wantedLeft_) {
        const int perJump = std::max(1, crowd->charPerJump);
        const int surplus = left - *wantedLeft_;
        // Batches move perJump members: short of the aim, one more batch only if it pays
        // (a side to clear always does).
        const auto pays = [&](int to) { return !score_ || (*score_)(to) > (*score_)(left); };
        if (surplus > 0 && (surplus >= perJump || pays(std::max(0, left - perJump)))) want = Drag::Right;
        if (surplus < 0 && (-surplus >= perJump || pays(std::min(left + right, left + perJump)))) want = Drag::Left;
    }
    Steer(input, want);
}

Bot::Drag Bot::SwipeAtRandom(double now) {
    if (now < randomUntil_) return randomSide_;
    if (randomSide_ == Drag::None) {
        // A swipe of one to a dozen batches, to either side.
        randomSide_ = swipes_.Range(0, 2) == 0 ? Drag::Left : Drag::Right;
        randomUntil_ = now + swipes_.Range(0.05f, 0.3f);
    } else {
        randomSide_ = Drag::None;
        randomUntil_ = now + swipes_.Range(0.2f, 1.2f);
    }
    return randomSide_;
}

bool Bot::PressPopupButtons(InputState& input) {
    if (pressed_) {
        input.PointerUp(pointer_);
        pressed_ = false;
        return true;
    }
    const GameUIManager* hud = GameUIManager::Instance;
    if (!hud) return false;
    const GameObject* win = hud->popupWin.get();
    const GameObject* lose = hud->popupLose.get();
    const bool winOpen = win && win->activeInHierarchy();
    const bool loseOpen = lose && lose->activeInHierarchy();
    if (!winOpen && !loseOpen) {
        popupFrames_ = 0;
        return false;
    }
    // Give the popup time to grow in, as a player reads it before tapping.
    if (++popupFrames_ < kPopupReadFrames) return false;
    const char* button = "Button Again";
    if (winOpen) {
        if (popupFrames_ == kPopupReadFrames) {
            ++popupsSeen_;
            platform::RandomState choice(rewardSeed_ + popupsSeen_);
            wentForAd_ = chooseRewards_ && choice.Range(0, 2) == 1;
        }
        // An ad that never pays (no fill, a display failure) leaves the plain reward.
        const bool adStillPossible = popupFrames_ < kPopupReadFrames + kAdPatienceFrames;
        button = wentForAd_ && adStillPossible ? "Button Watch Ads" : "Button Next";
        if (wentForAd_ && popupFrames_ > kPopupReadFrames && adStillPossible) return false;  // waiting for the ad
    }
    GameObject* target = FindButtonByName(World::Current(), button);
    const auto centre = target ? ScreenCenterOf(*target) : std::nullopt;
    if (!centre) return false;
    pointer_ = *centre;
    input.PointerDown(pointer_);
    pressed_ = true;
    return true;
}

// ---- autoplay -------------------------------------------------------------------------------

namespace {

struct AutoplayOptions {
    int levels = 12;
    std::uint64_t seed = 1;
    double dt = 1.0 / 60.0;
    std::string dataDir;
    Bot::Player player = Bot::Player::Bot;
    // When given, each of these plays each level once from a fresh save: the table of wins.
    std::vector<Bot::Player> players;
};

// A level that has not reached its end point in this long is reported as stuck.
constexpr double kLevelTimeout = 120.0;
// Both sides open fire this long after the crowd reaches the end point.
constexpr double kOpenFireAfter = 3.0;
const std::int64_t kStartOfPlay = TicksFromCivil({2026, 1, 1, 9, 0, 0});

// The random player's swipes get a stream of their own, apart from the ad choices.
constexpr std::uint64_t kSwipeStream = 0x5157495045ull;

RunOptions RunFor(const AutoplayOptions& o) {
    RunOptions run;
    run.seed = o.seed;
    run.dt = o.dt;
    run.dataDir = o.dataDir;
    run.nowLocalTicks = kStartOfPlay;
    return run;
}

// What stands against the crowd at the end: the squad's enemies, or the boss's hit points.
int Foe(const GameManager& gm, bool boss) {
    if (boss) {
        const GameObject* o = gm.goBoss.get();
        const auto* b = o ? o->GetComponent<BossController>() : nullptr;
        return b ? b->currentHP : 0;
    }
    const EnemyGroupEndingController* squad = gm.enemyEnding.get();
    return squad ? squad->countEnemy : 0;
}

// Follows one level, frame by frame, from its scene load to its popup and fills its row. A
// fight counts as decided once the side that goes on to lose is down to a tenth of what it
// had when fire opened (crowd members, squad enemies or boss hit points).
class LevelWatch {
public:
    LevelWatch(const GameManager& gm, double now) : level_(gm.gameObject().handle()), began_(now) {
        row.level = SaturatingAdd(Database::instance->database.currentLevel, 1);
        row.layout = gm.layoutNumber;
        coinsBefore_ = Database::instance->database.currentCoin;
        const GameObject* boss = gm.goBoss.get();
        boss_ = boss && boss->activeInHierarchy();
    }

    [[nodiscard]] bool Watches(const GameManager& gm) const { return gm.gameObject().handle() == level_; }
    [[nodiscard]] bool PopupSeen() const { return !row.result.empty(); }
    [[nodiscard]] bool TimedOut(double now) const { return now - began_ > kLevelTimeout; }

    void Frame(const GameManager& gm, const PlayerController& crowd, double now) {
        if (crowd.isStart && startedAt_ < 0) startedAt_ = now;
        if (crowd.isEnding && endedAt_ < 0) {
            endedAt_ = now;
            row.crowd = crowd.totalCountLeft + crowd.totalCountRight;
            row.seconds = now - startedAt_;
        }
        if (endedAt_ >= 0 && row.crowd > 0 && fightEnd_ < 0) WatchFight(gm, crowd, now);
        if (row.result.empty() && (GameApp::PopupOpen("win") || GameApp::PopupOpen("lose"))) {
            const bool won = GameApp::PopupOpen("win");
            row.result = won ? "win" : endedAt_ >= 0 && row.crowd > 0 ? "lose" : "lost on track";
            if (endedAt_ < 0) row.seconds = now - startedAt_;
            row.popupSeconds = now - startedAt_;
        }
    }

    // The row once the level is over (its next scene loaded, or the run gave up on it).
    AutoplayRow Finish() {
        if (Database::instance) row.reward = Database::instance->database.currentCoin - coinsBefore_;
        if (row.result.empty()) row.result = "stuck";
        return row;
    }

    AutoplayRow row;

private:
    void WatchFight(const GameManager& gm, const PlayerController& crowd, double now) {
        const int foe = Foe(gm, boss_);
        const bool won = crowd.isCelebrate;
        const bool lost = crowd.totalCountAll <= 0;
        if (now >= endedAt_ + kOpenFireAfter - 1e-9 && crowdAtFire_ < 0) {
            crowdAtFire_ = crowd.totalCountAll;
            foeAtFire_ = foe;
            row.foe = foe;
        }
        if (crowdAtFire_ >= 0) {
            if (crowdLowAt_ < 0 && crowd.totalCountAll * 10 <= crowdAtFire_) crowdLowAt_ = now;
            if (foeLowAt_ < 0 && foe * 10 <= foeAtFire_) foeLowAt_ = now;
        }
        if (!won && !lost) return;
        fightEnd_ = now;
        row.alive = won ? crowd.totalCountAll : 0;
        if (row.foe < 0) row.foe = 0;  // over before fire opened: the running fire won it
        const double openedAt = endedAt_ + kOpenFireAfter;
        row.fightSeconds = std::max(0.0, now - openedAt);
        const double decidedAt = won ? foeLowAt_ : crowdLowAt_;
        row.afterDecided = decidedAt >= 0 ? now - decidedAt : 0.0;
    }

    ObjectHandle level_;
    double began_ = 0;
    double startedAt_ = -1, endedAt_ = -1, fightEnd_ = -1;
    double crowdLowAt_ = -1, foeLowAt_ = -1;
    int crowdAtFire_ = -1, foeAtFire_ = -1;
    int coinsBefore_ = 0;
    bool boss_ = false;
};

// The bot plays `app` frame by frame; `watch` sees each frame that has a level, a crowd and a
// save (the loading scene has none), and stops the play by returning false.
template <class Watch>
void PlayFrames(GameApp& app, Bot& bot, Watch watch) {
    app.host().SetBeforeStep([&bot](InputState& input) { bot.BeforeFrame(input); });
    while (app.Frame()) {
        const GameManager* gm = GameManager::Instance;
        const PlayerController* crowd = PlayerController::Instance;
        if (!gm || !crowd || !Database::instance) continue;
        if (!watch(*gm, *crowd, app.world().time().time)) break;
    }
    app.host().SetBeforeStep(nullptr);
}

// Plays levels in a row on one app, through the popups, as a player would: each row ends when
// the next level's scene has loaded (or the run gives up on a level that never ends).
std::vector<AutoplayRow> PlayLevels(const AutoplayOptions& o, int& savedLevel, int& coins, std::ostream& err,
                                    bool& saved) {
    GameApp app(RunFor(o));
    Bot bot;
    bot.SetPlayer(o.player, o.seed ^ kSwipeStream);
    bot.SetRewardChoice(o.seed);
    std::vector<AutoplayRow> rows;
    std::optional<LevelWatch> watch;
    PlayFrames(app, bot, [&](const GameManager& gm, const PlayerController& crowd, double now) {
        if (!watch || !watch->Watches(gm)) {
            if (watch) rows.push_back(watch->Finish());
            if (static_cast<int>(rows.size()) >= o.levels) return false;
            watch.emplace(gm, now);
        }
        watch->Frame(gm, crowd, now);
        if (!watch->TimedOut(now)) return true;
        rows.push_back(watch->Finish());
        return false;
    });
    if (Database::instance) {
        savedLevel = Database::instance->database.currentLevel;
        coins = Database::instance->database.currentCoin;
    }
    app.Quit();
    saved = ReportUnsavedRun(app.store(), "throng autoplay: ", err);
    return rows;
}

// One level from a fresh save with the level set, played until its popup opens.
AutoplayRow PlayOnce(const AutoplayOptions& o, Bot::Player player, int level) {
    RunOptions run = RunFor(o);
    run.dataDir.clear();
    run.level = level - 1;
    GameApp app(run);
    Bot bot;
    bot.SetPlayer(player, (o.seed ^ kSwipeStream) + static_cast<std::uint64_t>(level));
    std::optional<LevelWatch> watch;
    PlayFrames(app, bot, [&](const GameManager& gm, const PlayerController& crowd, double now) {
        if (!watch) watch.emplace(gm, now);
        watch->Frame(gm, crowd, now);
        return !watch->PopupSeen() && !watch->TimedOut(now);
    });
    app.Quit();
    return watch ? watch->Finish() : AutoplayRow{};
}

std::string Seconds(double s) {
    std::ostringstream text;
    text << std::fixed << std::setprecision(1) << s << " s";
    return text.str();
}

// `paid`: whether the rows went on through the popups (a fresh-save row stops as its popup opens).
void PrintRows(const std::vector<AutoplayRow>& rows, std::ostream& out, bool paid) {
    out << std::left << std::setw(7) << "level" << std::setw(8) << "layout" << std::setw(8) << "crowd" << std::setw(15)
        << "result" << std::setw(10) << "time" << std::setw(8) << "against" << std::setw(7) << "alive" << std::setw(7)
        << "cost" << std::setw(9) << "fight" << std::setw(9) << "decided" << std::setw(10) << "popup"
        << "reward\n";
    for (const AutoplayRow& row : rows) {
        const bool fought = row.crowd > 0 && row.result != "stuck";
        std::string cost = "-";
        if (fought) cost = std::to_string((100 * (row.crowd - row.alive) + row.crowd / 2) / row.crowd) + " %";
        out << std::left << std::setw(7) << row.level << std::setw(8) << row.layout << std::setw(8) << row.crowd
            << std::setw(15) << row.result << std::setw(10) << Seconds(row.seconds) << std::setw(8)
            << (row.foe >= 0 ? std::to_string(row.foe) : "-") << std::setw(7)
            << (fought ? std::to_string(row.alive) : "-") << std::setw(7) << cost << std::setw(9)
            << (fought ? Seconds(row.fightSeconds) : "-") << std::setw(9) << (fought ? Seconds(row.afterDecided) : "-")
            << std::setw(10) << (row.result == "stuck" ? "-" : Seconds(row.popupSeconds))
            << (paid ? std::to_string(row.reward) : "-") << "\n";
    }
}

char Mark(const std::string& result) {
    if (result == "win") return 'W';
    if (result == "lose") return 'L';
    if (result == "lost on track") return 'T';
    return 'S';
}

// One row per player: each level's outcome and crowd at the end point, and how many it won.
bool PrintTable(const AutoplayOptions& o, std::ostream& out) {
    out << std::left << std::setw(9) << "player";
    for (int level = 1; level <= o.levels; ++level) out << std::setw(5) << level;
    out << "wins\n";
    bool allEnded = true;
    std::vector<AutoplayRow> rows;
    for (const Bot::Player player : o.players) {
        out << std::setw(9) << Bot::NameOf(player);
        int wins = 0;
        for (int level = 1; level <= o.levels; ++level) {
            const AutoplayRow row = PlayOnce(o, player, level);
            rows.push_back(row);
            wins += row.result == "win" ? 1 : 0;
            allEnded = allEnded && row.result != "stuck";
            // The outcome and, when the crowd got there, the members it brought to the end point.
            std::string cell(1, Mark(row.result));
            if (row.crowd > 0) cell += std::to_string(row.crowd);
            out << std::setw(5) << cell << std::flush;
        }
        out << wins << "/" << o.levels << "\n";
    }
    // One player alone: its levels in detail, as the rows of a run in a row show them.
    if (o.players.size() == 1) {
        out << "\n";
        PrintRows(rows, out, false);
    }
    return allEnded;
}

}  // namespace

int RunAutoplay(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const char* usage =
        "usage: throng autoplay --levels N [--data-dir DIR] [--seed S] [--dt SECONDS] [--player NAME] [--bot]\n"
        "       throng autoplay --players NAME,NAME... [--levels N] [--seed S] [--dt SECONDS]\n"
        "       (NAME: bot, random or passive)\n";
    AutoplayOptions o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (IsHelp(a)) {
            out << usage;
            return 0;
        }
        if (a == "--bot") continue;  // the bot always plays here; taken as `sim` takes it
        if (i + 1 >= args.size()) {
            err << "throng autoplay: " << (a.starts_with("--") ? a + " needs a value" : "unknown option '" + a + "'")
                << "\n"
                << usage;
            return 2;
        }
        const std::string& v = args[++i];
        char* end = nullptr;
        if (a == "--levels") {
            const long n = std::strtol(v.c_str(), &end, 10);
            if (*end || n < 1 || n > 1000) {
                err << "throng autoplay: --levels expects 1 to 1000\n" << usage;
                return 2;
            }
            o.levels = static_cast<int>(n);
        } else if (a == "--seed") {
            const auto seed = ParseSeedValue(v);
            if (!seed) {
                err << "throng autoplay: " << SeedExpects(v) << "\n" << usage;
                return 2;
            }
            o.seed = *seed;
        } else if (a == "--dt") {
            const auto dt = ParseFrameTime(v);
            if (!dt) {
                err << "throng autoplay: " << FrameTimeExpects(v) << "\n" << usage;
                return 2;
            }
            o.dt = *dt;
        } else if (a == "--data-dir") {
            o.dataDir = v;
        } else if (a == "--player") {
            const auto player = Bot::PlayerNamed(v);
            if (!player) {
                err << "throng autoplay: --player expects bot, random or passive, not '" << v << "'\n" << usage;
                return 2;
            }
            o.player = *player;
        } else if (a == "--players") {
            o.players.clear();
            std::string_view names = v;
            while (true) {
                const auto comma = names.find(',');
                const auto player = Bot::PlayerNamed(names.substr(0, comma));
                if (!player) {
                    err << "throng autoplay: --players expects names from bot, random and passive, not '" << v << "'\n"
                        << usage;
                    return 2;
                }
                o.players.push_back(*player);
                if (comma == std::string_view::npos) break;
                names.remove_prefix(comma + 1);
            }
        } else {
            err << "throng autoplay: unknown option '" << a << "'\n" << usage;
            return 2;
        }
    }
    if (!o.players.empty() && !o.dataDir.empty()) {
        // Every level of the table starts from a save of its own.
        err << "throng autoplay: --players plays each level from a fresh save; it takes no --data-dir\n" << usage;
        return 2;
    }
    try {
        if (!o.players.empty()) return PrintTable(o, out) ? 0 : 1;
        int savedLevel = 0, coins = 0, paid = 0;
        bool saved = true;
        const auto rows = PlayLevels(o, savedLevel, coins, err, saved);
        bool allEnded = static_cast<int>(rows.size()) == o.levels;
        for (const AutoplayRow& row : rows) {
            if (row.result == "stuck") allEnded = false;
            paid += row.reward;
        }
        PrintRows(rows, out, true);
        // The saved level counts from 0, so after twelve wins it reads 12 and the player sees 13.
        out << "level " << SaturatingAdd(savedLevel, 1) << " (saved " << savedLevel << (saved ? "" : ", not on disk")
            << "), coins " << coins << " (paid " << paid << ")\n";
        const int failures = allEnded && saved ? 0 : 1;
        return failures == 0 ? 0 : 1;
    } catch (const StartupError& e) {
        err << "throng autoplay: " << e.what() << "\n";
        return 1;
    }
}
