// The [audio] section of assets/settings.ini: whether sound is played at all and the master
// volume. Read once at start-up; a value that cannot be used is logged and replaced by its default.
#pragma once

class INIReader;

namespace OrbEngine {

struct AudioSettings {
    bool enabled = true;        // false: no device is opened and the game runs silent
    float masterVolume = 0.8f;  // linear gain of everything played, 0 to 1
    float musicVolume = 1.0f;   // linear gain of the music group (under the master), 0 to 1
    float effectsVolume = 1.0f; // linear gain of everything else, 0 to 1
};

// The section's values; missing keys take their defaults silently, a null reader gives all
// defaults. A value that is present but unusable ("enabled = maybe", "master_volume = 2") logs one
// error line naming the key and the text, and takes the default.
AudioSettings readAudioSettings(const INIReader* reader);

} // namespace OrbEngine
