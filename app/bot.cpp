#include "app/bot.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <iomanip>
#include <map>
#include <ostream>
#include <sstream>

#include "app/commands.h"
#include "app/game_app.h"
#include "platform/display/display.h"
#include "combat/enemy_group_controller.h"
#include "core/database.h"
#include "core/game_manager.h"
#include "crowd/player_controller.h"
#include "crowd/portal_controller.h"
#include "platform/physics/box_collider.h"
#include "platform/scene/game_object.h"
#include "platform/scene/world.h"
#include "platform/sys/clock.h"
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
    std::string_view text = label->text;
    Rule rule;
    if (text.starts_with("\xC3\xB7")) {
        rule.op = '/';
        text.remove_prefix(2);
    } else if (!text.empty() && (text[0] == '+' || text[0] == '-' || text[0] == 'x')) {
        rule.op = text[0];
        text.remove_prefix(1);
    } else {
        return std::nullopt;
    }
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), rule.value);
    if (ec != std::errc() || ptr != text.data() + text.size()) return std::nullopt;
    return rule;
}

// The head count a half of n leaves a gate with (an empty half never triggers one).
std::int64_t Apply(const Rule& rule, std::int64_t n) {
    if (n <= 0) return 0;
    switch (rule.op) {
        case '+': return n + std::max(rule.value, 0);
        case '-': return rule.value < 1 ? n : n - std::min<std::int64_t>(rule.value, n);
        case 'x': return rule.value < 1 ? n : n * rule.value;
        case '/': return rule.value < 1 ? n : n / rule.value;
        default: return n;
    }
}

}  // namespace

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
    const GatePair* next = nullptr;
    for (const GatePair& pair : pairs_) {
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
    for (const Gate& g : next->gates) {
        if (const GameObject* o = g.object.get()) (g.left ? ruleLeft : ruleRight) = ReadLabel(*o);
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
        *this = Bot{};
        chooseRewards_ = choose;
        rewardSeed_ = seed;
        popupsSeen_ = seen;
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
};

// A level that has not reached its end point in this long is reported as stuck.
constexpr double kLevelTimeout = 120.0;
const std::int64_t kStartOfPlay = TicksFromCivil({2026, 1, 1, 9, 0, 0});

// Plays levels in a row on one app, through the popups, as a player would: each row ends when
// the next level's scene has loaded (or the run gives up on a level that never ends).
std::vector<AutoplayRow> PlayLevels(const AutoplayOptions& o, int& savedLevel, int& coins, std::ostream& err,
                                    bool& saved) {
    RunOptions run;
    run.seed = o.seed;
    run.dt = o.dt;
    run.dataDir = o.dataDir;
    run.nowLocalTicks = kStartOfPlay;
    GameApp app(run);
    Bot bot;
    bot.SetRewardChoice(o.seed);
    app.host().SetBeforeStep([&bot](InputState& input) { bot.BeforeFrame(input); });
    std::vector<AutoplayRow> rows;
    // The manager of the level being played: a handle, as the next one may reuse its address.
    ObjectHandle level;
    bool playing = false;
    AutoplayRow row;
    double levelBegan = 0, startedAt = -1;
    int coinsBefore = 0;
    bool ended = false;
    auto finish = [&] {
        if (Database::instance) row.reward = Database::instance->database.currentCoin - coinsBefore;
        if (row.result.empty()) row.result = "stuck";
        rows.push_back(row);
    };
    while (app.Frame()) {
        const GameManager* gm = GameManager::Instance;
        const PlayerController* crowd = PlayerController::Instance;
        if (!gm || !crowd || !Database::instance) continue;
        const double now = app.world().time().time;
        if (gm->gameObject().handle() != level) {
            if (playing) finish();
            playing = true;
            if (static_cast<int>(rows.size()) >= o.levels) break;
            level = gm->gameObject().handle();
            row = AutoplayRow{};
            row.level = SaturatingAdd(Database::instance->database.currentLevel, 1);
            row.layout = gm->layoutNumber;
            coinsBefore = Database::instance->database.currentCoin;
            levelBegan = now;
            startedAt = -1;
            ended = false;
        }
        if (crowd->isStart && startedAt < 0) startedAt = now;
        if (crowd->isEnding && !ended) {
            ended = true;
            row.crowd = crowd->totalCountLeft + crowd->totalCountRight;
            row.seconds = now - startedAt;
        }
        if (row.result.empty() && GameApp::PopupOpen("win")) row.result = "win";
        if (row.result.empty() && GameApp::PopupOpen("lose")) {
            row.result = ended && row.crowd > 0 ? "lose" : "lost on track";
            if (!ended) row.seconds = now - startedAt;
        }
        if (now - levelBegan > kLevelTimeout) {
            finish();
            break;
        }
    }
    if (Database::instance) {
        savedLevel = Database::instance->database.currentLevel;
        coins = Database::instance->database.currentCoin;
    }
    app.host().SetBeforeStep(nullptr);
    app.Quit();
    saved = ReportUnsavedRun(app.store(), "throng autoplay: ", err);
    return rows;
}

}  // namespace

int RunAutoplay(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const char* usage = "usage: throng autoplay --levels N [--data-dir DIR] [--seed S] [--dt SECONDS] [--bot]\n";
    AutoplayOptions o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (IsHelp(a)) {
            out << usage;
            return 0;
        }
        if (a == "--bot") continue;  // the bot always plays here; taken as `sim` takes it
        if (i + 1 >= args.size()) {
            err << "throng autoplay: " << (a.starts_with("--") ? a + " needs a value" : "unknown option '" + a + "'") << "\n" << usage;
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
        } else {
            err << "throng autoplay: unknown option '" << a << "'\n" << usage;
            return 2;
        }
    }
    try {
        out << std::left << std::setw(7) << "level" << std::setw(8) << "layout" << std::setw(8) << "crowd"
            << std::setw(15) << "result" << std::setw(10) << "time" << "reward\n";
        int savedLevel = 0, coins = 0, paid = 0;
        bool saved = true;
        const auto rows = PlayLevels(o, savedLevel, coins, err, saved);
        bool allEnded = static_cast<int>(rows.size()) == o.levels;
        for (const AutoplayRow& row : rows) {
            if (row.result == "stuck") allEnded = false;
            paid += row.reward;
            std::ostringstream time;
            time << std::fixed << std::setprecision(1) << row.seconds << " s";
            out << std::left << std::setw(7) << row.level << std::setw(8) << row.layout << std::setw(8) << row.crowd
                << std::setw(15) << row.result << std::setw(10) << time.str() << row.reward << "\n";
        }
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
