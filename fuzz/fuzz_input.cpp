// The simulator's input file (`--input`): any text is a list of events in time order or one
// message naming the file and the place.
#include <cmath>
#include <string>

#include "fuzz_support.h"
#include "platform/host/input_script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto events = platform::ParseInputScript(text, "input.json", error);
    if (!events) {
        if (!error.starts_with("input.json: ")) fuzz::Broken("a refusal that does not name the file");
        return 0;
    }
    double last = 0.0;
    for (const platform::InputEvent& e : *events) {
        if (!std::isfinite(e.t) || e.t < last) fuzz::Broken("events out of time order");
        last = e.t;
        if (!std::isfinite(e.position.x) || !std::isfinite(e.position.y))
            fuzz::Broken("a position that is not a number");
    }
    return 0;
}
