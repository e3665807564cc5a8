// The scene and template builder: a scene file ({"objects": [...]}) or a template, built through
// the real loader with every component type registered, then woken as a scene load wakes it.
// Broken content is a LoadError naming the file; nothing else may escape, and nothing is left
// behind.
#include <string>

#include "fuzz_support.h"
#include "platform/scene/game_object.h"
#include "platform/scene/resources.h"
#include "platform/scene/scene_builder.h"
#include "platform/scene/world.h"
#include "platform/sys/console.h"

using namespace platform;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::RegisterAllComponents();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Console::Clear();
    const std::string file = fuzz::WriteScratch("Scene.json", data, size);
    std::string error;
    const TemplateRef source = Resources::LoadFile(file, error);
    if (!source) {
        if (!error.starts_with(file + ": ")) fuzz::Broken("a refusal that does not name the file");
        return 0;
    }
    World world;
    World::SetCurrent(&world);
    try {
        if (source->root.contains("objects")) {
            for (GameObject* root : SceneBuilder::BuildScene(world, *source)) world.DestroyImmediate(*root);
        } else {
            Instantiate(*source);
            world.Step(1.0 / 60.0);
        }
    } catch (const LoadError& e) {
        if (!std::string_view(e.what()).starts_with(file + ": "))
            fuzz::Broken("a load error that does not name the file");
    }
    world.DestroyAll();
    World::SetCurrent(nullptr);
    return 0;
}
