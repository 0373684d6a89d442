#include "game/FPSCounter.h"

#include "engine/app/EngineContext.h"
#include "engine/platform/KeyCodes.h"
#include "engine/ui/Font.h"
#include "game/GameConstants.h"
#include "game/SceneContract.h"

using namespace OrbEngine;

namespace Game {

void FPSCounter::onKeyPressed(KeyPressedEvent& event) {
    if (event.key != Key::F3)
        return;
    UiCanvasComponent* canvas = scene->tryGet<UiCanvasComponent>(entity);
    if (!canvas)
        FatalError(scene->name + ": the fpsCounter script's entity needs a UiCanvasComponent");
    visible = !visible;
    if (visible) {
        UiText& readout = canvas->createText("fps");
        readout.font = EngineContext::get().resourceManager->get<Font>(GameFont);
        readout.size = {20.0f, LengthUnit::Pixels};
        // The top-right corner is free: the game's HUD has its ammunition and coin bars at the
        // bottom left and the lives at the top left.
        readout.right = {15.0f, LengthUnit::Pixels};
        readout.top = {20.0f, LengthUnit::Pixels};
        readout.xAlign = HorizontalAlignment::Right;
        readout.yAlign = VerticalAlignment::Top;
        readout.color = {1.0f, 1.0f, 1.0f, 1.0f};
        text = &readout;
    } else {
        canvas->removeElement("fps");
        text = nullptr;
    }
}

void FPSCounter::onUpdate(Timestep ts) {
    // A frame of no length (the first after a scene switch, or one of a paused scene) says
    // nothing about the frame rate, and six of them would divide by zero.
    if (!visible || !text || !(ts.seconds > 0.0f))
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
