/*
 * Builds templates in memory from JSON, without reading a file. InlineTemplate() parses a text
 * into a shared template, and EndPointLayout() assembles its objects as JSON and passes the dumped
 * text through it. LevelScene() parses a fixed scene and patches one component by position, so the
 * scene's order and the LevelRoot enumeration must change together.
 */
#include "support/fixture_scenes.h"

#include <memory>

namespace testkit {

using platform::Json;

// Malformed JSON throws from the parse. The file name is only a label made from the name.
platform::TemplateRef InlineTemplate(const std::string& name, const std::string& json) {
    auto t = std::make_shared<platform::Template>();
    t->path = name;
    t->file = name + ".json";
    t->root = Json::parse(json);
    return t;
}

platform::TemplateRef EndPointLayout(float endZ, bool squadAndBoss) {
    Json end = {{"name", "PointEnd"}, {"tag", "PointEnd"}, {"position", {0, 0, endZ}}};
    Json children = Json::array();
    // Must come before the push_back below, which copies the end point. Json::array is spelled out
    // because braces around a single Json value may be taken as a copy of it instead of a list.
    if (squadAndBoss) end["children"] = Json::array({Json{{"name", "Squad"}}});
    children.push_back(end);
    if (squadAndBoss) children.push_back(Json{{"name", "Boss"}, {"tag", "Boss"}});
    return InlineTemplate("Fixture Layout", Json{{"name", "Layout"}, {"children", children}}.dump());
}

// The text is parsed anew on each call, so a caller may change its scene without affecting
// another.
platform::Template LevelScene(std::string_view templateCharacter) {
    platform::Template scene{"level", "level_fixture.json", Json::parse(R"({"name": "S", "objects": [
        {"name": "GameManager", "components": [{"type": "GameManager", "tfFX": "FX",
            "tfPlayerStop": "PlayerStop", "tfMulti": "Multi",
            "fx_blood_red": "Prefabs/FX/Blood Red", "fx_blood_blue": "Prefabs/FX/Blood Blue",
            "fx_splatter": "Prefabs/FX/Splatter",
            "arSplatters": ["Sprites/Splatter 1", "Sprites/Splatter 2", "Sprites/Splatter 3", "Sprites/Splatter 4"]}]},
        {"name": "FX"}, {"name": "PlayerStop"}, {"name": "Multi"},
        {"name": "SoundController",
         "components": [{"type": "SoundController", "audioMusic": "SoundController/Music",
                         "audioSound": "SoundController/Sound", "ar_sound_dead": ["Sounds/Dead1"]}],
         "children": [{"name": "Music", "components": [{"type": "AudioSource"}]},
                      {"name": "Sound", "components": [{"type": "AudioSource"}]}]},
        {"name": "Player", "components": [{"type": "PlayerController"}],
         "children": [{"name": "Left", "position": [-1, 0, 0]}, {"name": "Right", "position": [1, 0, 0]},
                      {"name": "Ending", "position": [0, 0, 1]}]},
        {"name": "Database", "components": [{"type": "Database"}]}]})")};
    if (!templateCharacter.empty()) {
        // kPlayerRoot is 5, the sixth object in the text, and component 0 there is the
        // PlayerController.
        scene.root["objects"][kPlayerRoot]["components"][0]["templateCharacter"] = std::string(templateCharacter);
    }
    return scene;
}

}  // namespace testkit
