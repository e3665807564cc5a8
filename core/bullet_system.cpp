#include "core/bullet_system.h"

#include <algorithm>
#include <memory>

#include "core/bullet_controller.h"

using namespace platform;

namespace {

struct Installed {
    const World* world;
    std::weak_ptr<BulletSystem> bullets;
};

// The hooks own each system, so it goes when its World does; this only finds it.
std::vector<Installed>& Installations() {
    static std::vector<Installed> installed;
    return installed;
}

}  // namespace

BulletSystem& BulletSystem::Of(World& world) {
    for (const Installed& i : Installations()) {
        if (i.world != &world) continue;
        if (auto bullets = i.bullets.lock()) return *bullets;
    }
    auto bullets = std::make_shared<BulletSystem>(world);
    world.AddUpdateEndHook([bullets] { bullets->Move(); });
    world.AddRoutineWalkHook([bullets](std::uint64_t upTo) { return bullets->EndWaits(upTo); });
    auto& installed = Installations();
    std::erase_if(installed, [&](const Installed& i) { return i.world == &world || i.bullets.expired(); });
    installed.push_back({&world, bullets});
    return *bullets;
}

void BulletSystem::Reserve(std::size_t bullets) {
    slots_.reserve(bullets);
    free_.reserve(bullets);
    due_.reserve(bullets);
}

void BulletSystem::Enable(BulletController& bullet) {
    if (bullet.slot_ >= 0) return;
    std::uint32_t slot;
    if (!free_.empty()) {
        slot = free_.back();
        free_.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    Bullet& b = slots_[slot];
    b.transform = &bullet.transform();
    b.controller = &bullet;
    b.wait = world_.BeginTimedWait(bullet.timeDisappear);
    b.serial = nextSerial_++;
    b.started = bullet.started_;
    bullet.slot_ = static_cast<std::int32_t>(slot);
}

void BulletSystem::Disable(BulletController& bullet) {
    if (bullet.slot_ < 0) return;
    const auto slot = static_cast<std::uint32_t>(bullet.slot_);
    slots_[slot] = Bullet{};
    free_.push_back(slot);
    bullet.slot_ = -1;
}

void BulletSystem::Started(BulletController& bullet) {
    if (bullet.slot_ >= 0) slots_[static_cast<std::size_t>(bullet.slot_)].started = true;
}

void BulletSystem::Move() {
    // Time::deltaTime() as an Update reads it.
    const auto dt = static_cast<float>(world_.time().deltaTime);
    // Nothing runs between this hook and the routines' walk, so what is over now is what the
    // walk would find over.
    due_.clear();
    nextDue_ = 0;
    for (std::uint32_t i = 0; i < slots_.size(); ++i) {
        Bullet& b = slots_[i];
        const BulletController* c = b.controller;
        if (!c) continue;
        if (b.started && c->isFire) b.transform->Translate(c->dir * (c->speed * dt));
        if (world_.WaitOver(b.wait)) due_.push_back({b.serial, b.wait.order, i});
    }
    std::sort(due_.begin(), due_.end(), [](const Due& a, const Due& b) { return a.serial < b.serial; });
}

std::uint64_t BulletSystem::EndWaits(std::uint64_t upTo) {
    while (nextDue_ < due_.size() && (upTo == World::kWalkEnd || due_[nextDue_].order <= upTo)) {
        const Due d = due_[nextDue_++];
        // A bullet switched off (and maybe on again, with a new wait) since the list was made
        // has no such wait any more.
        const Bullet& b = slots_[d.slot];
        if (b.controller && b.serial == d.serial) b.controller->gameObject().SetActive(false);
    }
    return nextDue_ < due_.size() ? due_[nextDue_].order : World::kWalkEnd;
}
