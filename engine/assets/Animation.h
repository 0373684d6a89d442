// Skeletal animation playback of AnimatedMeshRendererComponents.
#pragma once

#include "engine/core/Timestep.h"

namespace OrbEngine {

class AnimatedMeshRendererComponent;

struct Animation {};

// Advances the component's clip by the frame time and recomputes its bone matrices.
void updateAnimation(AnimatedMeshRendererComponent& component, Timestep ts);

} // namespace OrbEngine
