/*
 * Constructing a core initialises the physics SDK with a callback that sends its error reports to
 * the engine log, and destroying it shuts the SDK down. The first core also registers itself for
 * current(), through which scenes fetch their settings.
 */
#include "engine/physics/PhysicsCore.h"

#include "engine/core/Log.h"
#include "engine/physics/PhysicsMaterial.h"
#include "engine/physics/bullet/PhysicsSdk.h"

namespace OrbEngine {

namespace {
// May run on any thread; the logger is thread-safe.
void logSdkError(Sdk::ErrorCode code, const char* message, const char* file, int line) {
    ORB_ERROR("PhysX: [{0}]: {1} at: {2}, {3}", physicsErrorCodeName(static_cast<int>(code)), message, file,
              line);
}
} // namespace

// The codes are single bits and are matched whole, so a combined value such as 3 gives "Unknown
// Error".
const char* physicsErrorCodeName(int code) {
    switch (code) {
    case 0:
        return "";
    case 1:
        return "Info";
    case 2:
        return "Warning";
    case 4:
        return "Invalid Parameter";
    case 8:
        return "Invalid Operation";
    case 16:
        return "Out Of Memory";
    case 32:
        return "Internal Error";
    case 64:
        return "Abort";
    case 128:
        return "Performance Warning";
    default:
        return "Unknown Error";
    }
}

namespace {
PhysicsCore* currentCore = nullptr;
} // namespace

PhysicsCore::PhysicsCore() {
    Sdk::initialize(logSdkError);
    if (!currentCore)
        currentCore = this;
}

PhysicsCore::~PhysicsCore() {
    // A core that never held the slot must leave the registered one in place.
    if (currentCore == this)
        currentCore = nullptr;
    Sdk::shutdown();
}

PhysicsCore* PhysicsCore::current() {
    return currentCore;
}

} // namespace OrbEngine
