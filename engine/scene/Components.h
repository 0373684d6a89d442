// Every component type of the engine, for code that works with many of them.
#pragma once

#include "engine/audio/AudioSourceComponent.h"
#include "engine/scene/CameraComponent.h"
#include "engine/scene/LightComponents.h"
#include "engine/scene/MeshRendererComponents.h"
#include "engine/scene/PhysicsComponents.h"
#include "engine/scene/ScriptComponent.h"
#include "engine/scene/SkyboxComponent.h"
#include "engine/scene/TransformComponent.h"
#include "engine/ui/UiCanvasComponent.h"
