// Callback: a move-only `void()` call kept for later (a tween's completion, a delayed action).
//
// Like std::function, but what it calls is stored in place up to kInlineBytes, room for the
// completions the game makes (a component reference and a few values), where std::function
// keeps only two words in place and asks the heap for the rest. Larger callables still go to
// the heap. An empty std::function or null function pointer makes an empty Callback.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace platform {

class Callback {
public:
    static constexpr std::size_t kInlineBytes = 48;

    Callback() noexcept = default;
    Callback(std::nullptr_t) noexcept {}
    template <class F, class Fn = std::decay_t<F>,
              class = std::enable_if_t<!std::is_same_v<Fn, Callback> && std::is_invocable_v<Fn&>>>
    Callback(F&& f) {  // implicit, as std::function's is
        if constexpr (std::is_constructible_v<bool, const Fn&>) {
            if (!static_cast<bool>(f)) return;
        }
        if constexpr (Fits<Fn>()) {
            ::new (static_cast<void*>(storage_)) Fn(std::forward<F>(f));
            ops_ = &kInlineOps<Fn>;
        } else {
            *reinterpret_cast<Fn**>(storage_) = new Fn(std::forward<F>(f));
            ops_ = &kHeapOps<Fn>;
        }
    }
    Callback(Callback&& other) noexcept { Take(other); }
    Callback& operator=(Callback&& other) noexcept {
        if (this != &other) {
            Reset();
            Take(other);
        }
        return *this;
    }
    Callback(const Callback&) = delete;
    Callback& operator=(const Callback&) = delete;
    ~Callback() { Reset(); }

    explicit operator bool() const noexcept { return ops_ != nullptr; }
    void operator()() {
        if (!ops_) throw std::bad_function_call();
        ops_->call(storage_);
    }

private:
    struct Ops {
        void (*call)(void* storage);
        void (*move)(void* from, void* to) noexcept;  // leaves `from` destroyed
        void (*destroy)(void* storage) noexcept;
    };
    template <class Fn>
    static constexpr bool Fits() {
        return sizeof(Fn) <= kInlineBytes && alignof(Fn) <= alignof(std::max_align_t) &&
               std::is_nothrow_move_constructible_v<Fn>;
    }
    template <class Fn>
    static constexpr Ops kInlineOps{
        [](void* s) { (*std::launder(static_cast<Fn*>(s)))(); },
        [](void* from, void* to) noexcept {
            Fn* f = std::launder(static_cast<Fn*>(from));
            ::new (to) Fn(std::move(*f));
            f->~Fn();
        },
        [](void* s) noexcept { std::launder(static_cast<Fn*>(s))->~Fn(); },
    };
    template <class Fn>
    static constexpr Ops kHeapOps{
        [](void* s) { (**static_cast<Fn**>(s))(); },
        [](void* from, void* to) noexcept { *static_cast<Fn**>(to) = *static_cast<Fn**>(from); },
        [](void* s) noexcept { delete *static_cast<Fn**>(s); },
    };

    void Take(Callback& other) noexcept {
        if (!other.ops_) return;
        other.ops_->move(other.storage_, storage_);
        ops_ = std::exchange(other.ops_, nullptr);
    }
    void Reset() noexcept {
        if (ops_) std::exchange(ops_, nullptr)->destroy(storage_);
    }

    alignas(std::max_align_t) unsigned char storage_[kInlineBytes];
    const Ops* ops_ = nullptr;
};

}  // namespace platform
