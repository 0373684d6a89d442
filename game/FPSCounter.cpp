#include "game/FPSCounter.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "engine/core/EngineContext.h"
#include "engine/ui/Font.h"
#include "game/GameConstants.h"
#include "game/SceneContract.h"

using namespace OrbEngine;

namespace Game {

void FPSCounter::onKeyPressed(KeyPressedEvent& event) {
    if (event.key != GLFW_KEY_F3)
        return;
    UiCanvasComponent* canvas = scene->tryGet<UiCanvasComponent>(entity);
    if (!canvas)
        FatalError(scene->name + ": the fpsCounter script's entity needs a UiCanvasComponent");
    visible = !visible;
    if (visible) {
        UiText& readout = canvas->createText("fps");
        readout.font = EngineContext::get().resourceManager->get<Font>(GameFont);
        readout.size = {20.0f, LengthUnit::Pixels};
        readout.left = {15.0f, LengthUnit::Pixels};
        readout.bottom = {20.0f, LengthUnit::Pixels};
        readout.xAlign = HorizontalAlignment::Left;
        readout.yAlign = VerticalAlignment::Bottom;
        readout.color = {1.0f, 1.0f, 1.0f, 1.0f};
        text = &readout;
    } else {
        canvas->removeElement("fps");
        text = nullptr;
    }
}

void FPSCounter::onUpdate(Timestep ts) {
    if (!visible || !text)
        return;
    frameTimes[frameIndex] = ts.seconds;
    frameIndex = (frameIndex + 1) % frameTimes.size();
    float sum = 0.0f;
    for (float t : frameTimes)
        sum += t;
    const float average = sum / static_cast<float>(frameTimes.size());
    text->text = std::to_string(static_cast<long long>(1.0f / average));
    text->contentDirty = true;
}

} // namespace Game
