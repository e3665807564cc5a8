// The device as the simulator plays it: reachability is a setting, toasts are kept for the
// dump, and the identifier is made once from the run's seed and kept in the store.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/services/device_services.h"

namespace platform {

class KeyValueStore;

// The store key of the device identifier.
inline constexpr std::string_view kDeviceIdKey = "device_unique_id";

struct DeviceSettings {
    NetworkReachability reachability = NetworkReachability::LocalNetwork;

    friend bool operator==(const DeviceSettings&, const DeviceSettings&) = default;
};

class LocalDevice final : public DeviceServices {
public:
    // `store` (not owned, may be null: the identifier then lasts one run) must outlive this.
    LocalDevice(KeyValueStore* store, std::uint64_t seed, DeviceSettings settings = {});

    [[nodiscard]] NetworkReachability Reachability() const override { return settings_.reachability; }
    void ShowToast(std::string_view text) override;
    [[nodiscard]] std::string UniqueIdentifier() override;
    void Log(std::string_view line) override;

    void SetReachability(NetworkReachability reachability) { settings_.reachability = reachability; }
    [[nodiscard]] std::span<const std::string> Toasts() const { return toasts_; }

private:
    KeyValueStore* store_;
    std::uint64_t seed_;
    DeviceSettings settings_;
    std::optional<std::string> id_;
    std::vector<std::string> toasts_;
};

}  // namespace platform
