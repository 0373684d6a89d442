// Process-wide tuning of the C allocator, done once at start-up before the window and the GL
// context exist. Owns nothing.
#pragma once

namespace OrbEngine::Memory {

// Keeps large freed blocks in the process for reuse instead of handing them back to the system
// at once. A software GL driver allocates and frees its per-frame binning buffers (tens of
// megabytes) every frame and every render-target switch; returned to the system, each one comes
// back as fresh pages that fault in and are zeroed again, which cost a third of a 1280x720 frame.
// Does nothing where the C library offers no such setting.
void reuseLargeBlocks();

} // namespace OrbEngine::Memory
