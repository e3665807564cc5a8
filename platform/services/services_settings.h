// How each local service behaves in a run: `services.json` in the data directory, or the file
// the host names (docs/services.md).
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/services/local_ads.h"
#include "platform/services/local_analytics.h"
#include "platform/services/local_device.h"
#include "platform/services/local_remote_config.h"
#include "platform/services/local_social.h"

namespace platform {

inline constexpr std::string_view kServicesSettingsFileName = "services.json";

struct ServicesSettings {
    AnalyticsSettings analytics;
    RemoteConfigSettings remoteConfig;
    AdSettings ads;
    DeviceSettings device;
    SocialSettings social;

    friend bool operator==(const ServicesSettings&, const ServicesSettings&) = default;
};

// A missing file gives the defaults, with a console line only when `required`. A file that is
// not a JSON object gives the defaults and one console line naming the file and the fault.
// Otherwise each setting stands or falls on its own: a bad one keeps its default, with a
// console line naming the file, the JSON path and the fault. A malformed served-values file
// (`remote_config.values_file`) is reported the same way and serves no values.
[[nodiscard]] ServicesSettings LoadServicesSettings(const std::filesystem::path& file, bool required = false);
// The same, but nothing when the file is missing or not a JSON object, with `error` saying so:
// for a host that was told to use this file.
[[nodiscard]] std::optional<ServicesSettings> TryLoadServicesSettings(const std::filesystem::path& file,
                                                                      std::string& error);

}  // namespace platform
