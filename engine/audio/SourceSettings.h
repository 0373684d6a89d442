// Internal to engine/audio: how a SoundDesc becomes the state of an OpenAL source. Shared by
// the one-shot voices and the audio source components.
#pragma once

#include <cstdint>

namespace OrbEngine {

struct SoundDesc;

// Gain (the desc's volume times its group's volume on the open device), pitch, and either an unpositioned
// source or a world position with its distance range. Values out of range are brought into it (negative
// volume 0, pitch at most 0 plays at 1).
void applySoundDesc(uint32_t source, const SoundDesc& desc);

// AL_PLAYING, AL_PAUSED, AL_STOPPED or AL_INITIAL.
int sourceState(uint32_t source);

} // namespace OrbEngine
