// The local services' settings (`services.json`, `--services FILE`): any file gives settings,
// never a throw, and reading it twice gives the same settings.
#include "fuzz_support.h"
#include "platform/services/services_settings.h"
#include "platform/sys/console.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    platform::Console::Clear();
    const std::string file = fuzz::WriteScratch("services.json", data, size);
    const platform::ServicesSettings first = platform::LoadServicesSettings(file, true);
    if (!(platform::LoadServicesSettings(file, true) == first)) fuzz::Broken("two readings differ");
    return 0;
}
