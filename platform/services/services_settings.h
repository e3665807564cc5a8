// How each local service behaves in a run: `services.json` in the data directory, or the file
// the host names (docs/services.md).
#pragma once

#include <filesystem>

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

// A missing file gives the defaults, with a console line only when `required`. A malformed
// file gives the defaults and one console line naming the file, the JSON path and the fault.
// A malformed served-values file (`remote_config.values_file`) is reported the same way and
// serves no values; the rest of the settings stand.
[[nodiscard]] ServicesSettings LoadServicesSettings(const std::filesystem::path& file, bool required = false);

}  // namespace platform
