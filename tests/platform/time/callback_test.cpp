// Callback: calls what it holds once per call, destroys it exactly once, wherever it lives.
#include "platform/time/callback.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <utility>

#include "support/allocation_counter.h"

using platform::Callback;

namespace {

TEST(CallbackTest, SmallCallablesLiveInPlaceLargerOnesOnTheHeap) {
    const auto counter = std::make_shared<int>(0);
    // These bytes alone equal the inline room, so capturing the shared pointer beside them must
    // exceed it.
    std::array<char, Callback::kInlineBytes> big{};
    big[0] = 5;
    {
        // Counting starts after the shared counter was made, so its own allocation is left out.
        const alloc_count::Scope scope;
        std::array<char, 24> some{};
        some[0] = 1;
        Callback small([counter, some] { *counter += some[0]; });  // 40 bytes: std::function's heap
        Callback moved(std::move(small));
        EXPECT_FALSE(small);
        moved();
        EXPECT_EQ(scope.count(), 0u);
    }
    {
        const alloc_count::Scope scope;
        Callback large([counter, big] { *counter += big[0]; });  // past the room
        Callback moved;
        moved = std::move(large);
        moved();
        // The single allocation comes from building the large callback; moving it must hand over
        // the heap object instead of making another.
        EXPECT_EQ(scope.count(), 1u);
    }
    // 1 from the small callback and 5 from the large one, so each ran exactly once.
    EXPECT_EQ(*counter, 6);
    EXPECT_EQ(counter.use_count(), 1) << "every copy of the capture was destroyed";
}

TEST(CallbackTest, EmptySourcesMakeAnEmptyCallback) {
    EXPECT_FALSE(Callback());
    EXPECT_FALSE(Callback(nullptr));
    // An empty std::function is still an object that could be stored; it must be recognised as
    // empty, or the callback would test true and throw only when called.
    EXPECT_FALSE(Callback(std::function<void()>()));
    EXPECT_FALSE(Callback(static_cast<void (*)()>(nullptr)));
    Callback empty;
    EXPECT_THROW(empty(), std::bad_function_call);
    int calls = 0;
    Callback wrapped(std::function<void()>([&calls] { ++calls; }));
    ASSERT_TRUE(wrapped);
    wrapped();
    EXPECT_EQ(calls, 1);
}

}  // namespace
