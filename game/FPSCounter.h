// The frame-rate readout: F3 shows and hides it in the top-right corner of the own entity's
// canvas. It averages the last six frame times (entries not yet written count as 0, so it reads
// high at first); frames of no length (after a scene switch, while paused) are not counted.
#pragma once

#include <array>
#include <cstdint>

#include "engine/scene/NativeScript.h"

namespace OrbEngine {
class UiText;
}

namespace Game {

class FPSCounter : public OrbEngine::NativeScript {
public:
    void onUpdate(OrbEngine::Timestep ts) override;
    void onKeyPressed(OrbEngine::KeyPressedEvent& event) override;

    bool visible = false;
    OrbEngine::UiText* text = nullptr; // the readout while visible
    std::array<float, 6> frameTimes{};
    uint32_t frameIndex = 0;
};

} // namespace Game
