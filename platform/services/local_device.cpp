/*
 * Plays the device: toasts are kept and echoed to the console, and the identifier is made on first
 * request, then reused from memory or from the store.
 */
#include "platform/services/local_device.h"

#include <cstdio>

#include "platform/store/key_value_store.h"
#include "platform/sys/console.h"
#include "platform/sys/random.h"

namespace platform {

LocalDevice::LocalDevice(KeyValueStore* store, std::uint64_t seed, DeviceSettings settings)
    : store_(store), seed_(seed), settings_(settings) {}

void LocalDevice::ShowToast(std::string_view text) {
    toasts_.emplace_back(text);
    Console::Log("[toast] " + std::string(text));
}

std::string LocalDevice::UniqueIdentifier() {
    if (id_) return *id_;
    if (store_ && store_->HasKey(kDeviceIdKey)) {
        id_ = store_->GetString(kDeviceIdKey);
        // An empty stored text counts as no identifier: a new one is made below and overwrites it.
        if (!id_->empty()) return *id_;
    }
    // 128 bits as 32 hex digits; a seed of its own so the game's random sequence is untouched.
    RandomState random(seed_ ^ 0x6465766963652d69ULL);
    // Two 64-bit values of 16 hex digits each make 32 characters, plus one for the terminating
    // zero.
    char text[33];
    std::snprintf(text, sizeof text, "%016llx%016llx", static_cast<unsigned long long>(random.NextU64()),
                  static_cast<unsigned long long>(random.NextU64()));
    id_ = text;
    if (store_) store_->SetString(kDeviceIdKey, *id_);
    return *id_;
}

void LocalDevice::Log(std::string_view line) { Console::Log(line); }

}  // namespace platform
