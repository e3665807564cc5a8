/*
 * Checks that a device identifier depends on the seed only until one is stored, and that toasts,
 * log lines and the reachability setting can be read back. Identifier tests share an in-memory
 * store between devices to stand for successive runs.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/services/local_device.h"
#include "platform/store/key_value_store.h"
#include "platform/sys/console.h"

namespace platform {
namespace {

TEST(DeviceTest, IdentifierIsMadeOnceFromTheSeedAndThenReadFromTheStore) {
    KeyValueStore store(":memory:");
    std::string first;
    {
        LocalDevice device(&store, 42);
        first = device.UniqueIdentifier();
        EXPECT_EQ(device.UniqueIdentifier(), first);
    }
    EXPECT_EQ(first.size(), 32u);
    EXPECT_EQ(first.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(store.GetString(kDeviceIdKey), first);
    // Seed 7 would make a different identifier, so getting the first one back shows that the store
    // wins over the seed.
    EXPECT_EQ(LocalDevice(&store, 7).UniqueIdentifier(), first) << "a later run keeps the stored one";

    KeyValueStore other(":memory:");
    EXPECT_EQ(LocalDevice(&other, 42).UniqueIdentifier(), first) << "same seed, same identifier";
    EXPECT_NE(LocalDevice(nullptr, 43).UniqueIdentifier(), first);
}

TEST(DeviceTest, ToastsAreKeptAndPrintedAndReachabilityIsASetting) {
    Console::Clear();
    LocalDevice device(nullptr, 0, DeviceSettings{.reachability = NetworkReachability::NotReachable});
    EXPECT_FALSE(device.IsInternetReachable());
    device.SetReachability(NetworkReachability::CarrierData);
    EXPECT_TRUE(device.IsInternetReachable());
    device.ShowToast("No internet connection!");
    device.Log("plain line");
    EXPECT_EQ(std::vector<std::string>(device.Toasts().begin(), device.Toasts().end()),
              std::vector<std::string>{"No internet connection!"});
    // The whole console is compared, so it has to start empty. Both calls print, but only the
    // toast gets the prefix and a place in Toasts.
    EXPECT_EQ(Console::Lines(), (std::vector<std::string_view>{"[toast] No internet connection!", "plain line"}));
    Console::Clear();
}

}  // namespace
}  // namespace platform
