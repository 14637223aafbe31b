#include "sound.h"

namespace velmora {

int audioOutputDeviceCount() { return 0; }
void playNamedSound(const std::string&) {}

}  // namespace velmora
