/*
 * Carries tasks from posting threads to the thread that drains. Posts land in incoming_; the end
 * of a drain moves them to waiting_, and a later drain runs those that are due through running_.
 * The mutex guards both lists and the time, but is not held while tasks run.
 */
#include "platform/services/main_thread_queue.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "platform/scene/game_object.h"

namespace platform {

bool Liveness::Alive() const {
    struct Visitor {
        bool operator()(std::monostate) const { return true; }
        bool operator()(const std::weak_ptr<const void>& owner) const { return !owner.expired(); }
        bool operator()(const ObjectHandle& object) const { return static_cast<bool>(object); }
        bool operator()(const ComponentLink& link) const {
            // A link without a component counts as gone.
            return link.component && IsComponentAlive(link.object.get(), link.component);
        }
    };
    return std::visit(Visitor{}, target_);
}

void MainThreadQueue::Post(Task task, Liveness owner) {
    const std::lock_guard lock(mutex_);
    incoming_.push_back(Item{std::move(task), std::move(owner), now_});
}

void MainThreadQueue::PostAfter(double delaySeconds, Task task, Liveness owner) {
    const std::lock_guard lock(mutex_);
    // A negative delay counts as zero, so the task is due at the last drain's time.
    incoming_.push_back(Item{std::move(task), std::move(owner), now_ + std::max(0.0, delaySeconds)});
}

double MainThreadQueue::Now() const {
    const std::lock_guard lock(mutex_);
    return now_;
}

void MainThreadQueue::Drain(double now) {
    running_.clear();
    {
        const std::lock_guard lock(mutex_);
        now_ = now;
        // A stable split by hand: std::stable_partition asks the heap for a buffer every drain.
        std::size_t later = 0;
        // Keeps the order on both sides. With due times 1, 5, 2 and now at 3, the tasks for 1 and
        // 2 go to running_, and 5 moves from index 1 to 0.
        for (std::size_t i = 0; i < waiting_.size(); ++i) {
            if (waiting_[i].due <= now) running_.push_back(std::move(waiting_[i]));
            else {
                if (later != i) waiting_[later] = std::move(waiting_[i]);
                ++later;
            }
        }
        waiting_.erase(waiting_.begin() + static_cast<std::ptrdiff_t>(later), waiting_.end());
    }
    // Unlocked: tasks post follow-ups, and those must wait for the next drain.
    for (Item& item : running_) {
        // Checked right before each call, since an earlier task in this drain may have destroyed
        // the owner.
        if (item.owner.Alive()) item.task();
    }
    // Cleared before locking, so destructors of captured state may post without deadlocking.
    running_.clear();
    const std::lock_guard lock(mutex_);
    std::move(incoming_.begin(), incoming_.end(), std::back_inserter(waiting_));
    incoming_.clear();
}

void MainThreadQueue::Clear() {
    const std::lock_guard lock(mutex_);
    incoming_.clear();
    waiting_.clear();
    now_ = 0.0;
}

std::size_t MainThreadQueue::PendingCount() const {
    const std::lock_guard lock(mutex_);
    return incoming_.size() + waiting_.size();
}

}  // namespace platform
