/*
 * Runs the loading screen from two coroutines and a check each frame. CoWaitLoading fills the bar,
 * counts finished steps in dem and starts LoadScene on the way; LoadScene stores the pending load
 * in asyncOperation, and Update lets it activate once dem reaches the last step. If the load
 * fails, asyncOperation stays null and Update has nothing to release.
 */
#include "ui/loading_manager.h"

#include "platform/scene/component_registry.h"
#include "platform/scene/load_context.h"
#include "platform/scene/scene_manager.h"
#include "platform/sys/console.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

using namespace platform;

namespace {
constexpr std::int32_t kSteps = 100;
constexpr std::int32_t kLoadAtStep = 50;
constexpr std::int32_t kFastSteps = 70;
constexpr float kStepFill = 0.01f;
constexpr float kFastWait = 0.002f;
constexpr float kSlowWait = 0.005f;
constexpr float kCaptionSeconds = 0.5f;
constexpr int kGameScene = 1;
}  // namespace

void LoadingManager::Start() { StartCoroutine(CoWaitLoading()); }

void LoadingManager::Update() {
    if (dem == kSteps && asyncOperation) asyncOperation->allowSceneActivation = true;
}

Routine LoadingManager::CoWaitLoading() {
    for (std::int32_t i = 0; i <= kSteps; ++i) {
        if (Image* bar = imageLoading.get()) bar->SetFillAmount(bar->fillAmount() + kStepFill);
        if (i == kLoadAtStep) StartCoroutine(LoadScene());
        // The waits asked for add up to 0.295 s: 70 of 0.002 s, then 31 of 0.005 s.
        co_await WaitForSeconds{i < kFastSteps ? kFastWait : kSlowWait};
        // Set after the wait, so Update sees 100 only when the last wait is over.
        dem = i;
    }
}

Routine LoadingManager::LoadScene() {
    co_await NextFrame{};
    try {
        asyncOperation = SceneManager::LoadSceneAsync(kGameScene);
    } catch (const LoadError& e) {
        Console::Log(std::string("cannot load the game scene: ") + e.what());
        co_return;
    }
    if (!asyncOperation) co_return;
    // Nothing suspends between the load call and this line, so Update cannot run while activation
    // is still allowed by default.
    asyncOperation->allowSceneActivation = false;
    while (!asyncOperation->isDone()) co_await NextFrame{};
}

Routine LoadingManager::CoLoadingText() {
    for (;;) {
        // Waiting first means a missing caption still yields on each pass instead of spinning.
        co_await WaitForSeconds{kCaptionSeconds};
        Text* caption = txtLoading.get();
        if (!caption) continue;
        std::string& t = caption->text;
        if (t == "LOADING") t = "LOADING.";
        else if (t == "LOADING.") t = "LOADING..";
        else if (t == "LOADING..") t = "LOADING...";
        else if (t == "LOADING...") t = "LOADING";
    }
}

void LoadingManager::RegisterType() {
    ComponentRegistry::Instance()
        .Register<LoadingManager>("LoadingManager")
        .Field("imageLoading", &LoadingManager::imageLoading)
        .Field("txtLoading", &LoadingManager::txtLoading);
}
