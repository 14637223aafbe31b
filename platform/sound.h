// Named desktop sounds ("SystemQuestion", "RestoreUp", "RestoreDown", "Maximize", "Minimize"), played from the
// desktop's sound theme, and only when the machine has an audio output device.
#pragma once

#include <string>

namespace velmora {

// Number of audio output (playback) devices the system reports.
int audioOutputDeviceCount();
// Starts the named sound without waiting for it; unknown names and playback errors are ignored.
void playNamedSound(const std::string& name);

}  // namespace velmora
