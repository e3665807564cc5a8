/*
 * Turns a JSON list of timed events into the InputEvent list a host plays back. ReadInputScript
 * loads the file and hands its text to ParseInputScript, which checks each event in turn and fills
 * in only the fields its type uses. The first problem stops the parse: the result is nullopt and
 * the error names the file and the event's index, so a script is taken whole or not at all.
 */
#include "platform/host/input_script.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/sys/numeric.h"

namespace platform {

namespace {
using Json = nlohmann::ordered_json;

// Names must match exactly, including case; nullopt lets the caller report the unknown name.
std::optional<InputEvent::Type> TypeFromName(const std::string& name) {
    static const std::pair<const char*, InputEvent::Type> kTypes[] = {{"pointer_down", InputEvent::Type::PointerDown},
                                                                      {"pointer_move", InputEvent::Type::PointerMove},
                                                                      {"pointer_up", InputEvent::Type::PointerUp},
                                                                      {"click", InputEvent::Type::Click},
                                                                      {"key", InputEvent::Type::Key},
                                                                      {"pause", InputEvent::Type::Pause},
                                                                      {"resume", InputEvent::Type::Resume},
                                                                      {"focus", InputEvent::Type::Focus},
                                                                      {"quit", InputEvent::Type::Quit}};
    for (const auto& [text, type] : kTypes) {
        if (name == text) return type;
    }
    return std::nullopt;
}
}  // namespace

// An empty list is valid and gives an empty vector, which differs from the nullopt of a failure.
// On success `error` is left as it was.
std::optional<std::vector<InputEvent>> ParseInputScript(const std::string& text, const std::string& file,
                                                        std::string& error) {
    Json doc;
    try {
        doc = Json::parse(text);
    } catch (const Json::exception& e) {  // a syntax error, or a number beyond a double
        error = file + ": not valid JSON: " + e.what();
        return std::nullopt;
    }
    if (!doc.is_array()) {
        error = file + ": /: expected a list of events";
        return std::nullopt;
    }
    std::vector<InputEvent> events;
    double last = 0.0;
    for (std::size_t i = 0; i < doc.size(); ++i) {
        const Json& e = doc[i];
        // The index counts from 0, so a fault in the third event of run.json begins "run.json: /2:
        // ".
        const std::string at = file + ": /" + std::to_string(i);
        // Returning nullopt from the lambda lets each check set the message and leave the function
        // in one statement.
        auto fail = [&](const std::string& what) {
            error = at + ": " + what;
            return std::nullopt;
        };
        if (!e.is_object()) return fail("expected an event object");
        InputEvent ev;
        auto t = e.find("t");
        // The order matters: the iterator may be read only once it is known not to be the end, and
        // get<double> throws on a value that is not a number.
        if (t == e.end() || !t->is_number() || t->get<double>() < 0)
            return fail("\"t\" must be a number of seconds >= 0");
        ev.t = t->get<double>();
        // Equal times are allowed and keep their order in the file: 1.0, 1.0 passes, while 2.0,
        // 1.5 fails. HeadlessHost::Feed relies on this, as it stops at the first event that is not
        // yet due.
        if (ev.t < last) return fail("events must be in time order");
        last = ev.t;
        auto type = e.find("type");
        if (type == e.end() || !type->is_string()) return fail("\"type\" is missing");
        auto parsed = TypeFromName(type->get<std::string>());
        if (!parsed) return fail("unknown event type '" + type->get<std::string>() + "'");
        ev.type = *parsed;
        switch (ev.type) {
            case InputEvent::Type::PointerDown:
            case InputEvent::Type::PointerMove:
            case InputEvent::Type::PointerUp: {
                auto x = e.find("x"), y = e.find("y");
                if (x == e.end() || y == e.end() || !x->is_number() || !y->is_number())
                    return fail("a pointer event needs numbers \"x\" and \"y\"");
                // JSON numbers are read as doubles, whose range is far wider than a float's: 1e300
                // parses well but is refused here.
                const auto px = ToFiniteFloat(x->get<double>()), py = ToFiniteFloat(y->get<double>());
                if (!px || !py) return fail("\"x\" and \"y\" must be pixel positions a float can hold");
                ev.position = {*px, *py};
                break;
            }
            case InputEvent::Type::Click: {
                auto target = e.find("target");
                // Only the presence of a name is checked. Whether such a button exists is known
                // when the click is played, and HeadlessHost then just warns.
                if (target == e.end() || !target->is_string()) return fail("a click needs \"target\", a button's name");
                ev.target = target->get<std::string>();
                break;
            }
            case InputEvent::Type::Key: {
                auto key = e.find("key");
                if (key == e.end() || !key->is_string()) return fail("a key event needs \"key\"");
                auto code = KeyFromName(key->get<std::string>());
                if (!code) return fail("unknown key '" + key->get<std::string>() + "'");
                ev.key = *code;
                break;
            }
            case InputEvent::Type::Focus: {
                auto value = e.find("value");
                if (value == e.end() || !value->is_boolean())
                    return fail("a focus event needs \"value\": true or false");
                ev.value = value->get<bool>();
                break;
            }
            // Pause, resume and quit carry nothing beyond their time. Keys an event does not use
            // are ignored, not reported.
            default: break;
        }
        events.push_back(std::move(ev));
    }
    return events;
}

std::optional<std::vector<InputEvent>> ReadInputScript(const std::string& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file + ": cannot be read";
        return std::nullopt;
    }
    std::stringstream text;
    // An empty file gives an empty string, which the parser then reports as invalid JSON.
    text << in.rdbuf();
    return ParseInputScript(text.str(), file, error);
}

}  // namespace platform
