// What the game asks of the device itself: whether the internet is reachable, a short toast,
// a unique identifier, and the console log.
#pragma once

#include <string>
#include <string_view>

namespace platform {

enum class NetworkReachability { NotReachable, CarrierData, LocalNetwork };

class DeviceServices {
public:
    virtual ~DeviceServices() = default;

    [[nodiscard]] virtual NetworkReachability Reachability() const = 0;
    [[nodiscard]] bool IsInternetReachable() const { return Reachability() != NetworkReachability::NotReachable; }
    virtual void ShowToast(std::string_view text) = 0;
    // The same text on every run on this device.
    [[nodiscard]] virtual std::string UniqueIdentifier() = 0;
    virtual void Log(std::string_view line) = 0;
};

}  // namespace platform
