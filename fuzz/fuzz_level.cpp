// A level layout as `throng levels check` and `--layout` read it: any file is checked to the
// end, each problem one line that names the file.
#include <string>

#include "app/level_check.h"
#include "fuzz_support.h"
#include "platform/sys/console.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::RegisterAllComponents();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    platform::Console::Clear();
    const std::string file = fuzz::WriteScratch("Level.json", data, size);
    for (const std::string& problem : CheckLevelFile(file)) {
        if (!problem.starts_with(file + ": ")) fuzz::Broken("a problem that does not name the file");
    }
    return 0;
}
