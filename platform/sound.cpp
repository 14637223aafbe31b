#include "sound.h"

#include <alsa/asoundlib.h>
#include <canberra.h>

#include <cstdio>
#include <string_view>

namespace velmora {

namespace {

// The desktop names the program uses, mapped to event ids of the freedesktop sound naming scheme. A theme that
// lacks an id stays silent for it, as a desktop without a sound for that event does; the question sound falls
// back to the freedesktop theme's own "window-question".
struct ThemeEvent {
    std::string_view name;
    const char* eventId;
    const char* fallbackId;
};

constexpr ThemeEvent kThemeEvents[] = {
    {"SystemQuestion", "dialog-question", "window-question"},
    {"RestoreUp", "window-unminimized", nullptr},
    {"RestoreDown", "window-unmaximized", nullptr},
    {"Maximize", "window-maximized", nullptr},
    {"Minimize", "window-minimized", nullptr},
};

// ALSA reports configuration problems of absent cards on stderr; a missing sound card is a normal state here.
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

ca_context* canberraContext() {
    static ca_context* context = [] {
        ca_context* c = nullptr;
        if (ca_context_create(&c) != CA_SUCCESS) return static_cast<ca_context*>(nullptr);
        ca_context_change_props(c, CA_PROP_APPLICATION_NAME, "Velmora", CA_PROP_APPLICATION_ID, "velmora",
                                CA_PROP_APPLICATION_ICON_NAME, "velmora", nullptr);
        return c;
    }();
    return context;
}

}  // namespace

int audioOutputDeviceCount() {
    snd_lib_error_set_handler(quietAlsa);
    int count = 0;
    int card = -1;
    while (snd_card_next(&card) == 0 && card >= 0) {
        char name[32];
        std::snprintf(name, sizeof name, "hw:%d", card);
        snd_ctl_t* ctl = nullptr;
        if (snd_ctl_open(&ctl, name, 0) < 0) continue;
        snd_pcm_info_t* info = nullptr;
        snd_pcm_info_alloca(&info);
        int device = -1;
        while (snd_ctl_pcm_next_device(ctl, &device) == 0 && device >= 0) {
            snd_pcm_info_set_device(info, static_cast<unsigned>(device));
            snd_pcm_info_set_subdevice(info, 0);
            snd_pcm_info_set_stream(info, SND_PCM_STREAM_PLAYBACK);
            if (snd_ctl_pcm_info(ctl, info) >= 0) ++count;
        }
        snd_ctl_close(ctl);
    }
    return count;
}

void playNamedSound(const std::string& name) {
    // Without an output device nothing is opened at all, so a machine without sound stays quiet and fast.
    if (audioOutputDeviceCount() == 0) return;
    for (const ThemeEvent& event : kThemeEvents) {
        if (event.name != name) continue;
        ca_context* c = canberraContext();
        if (!c) return;
        // Playback is asynchronous: the call returns once the sound has started.
        int rc = ca_context_play(c, 0, CA_PROP_EVENT_ID, event.eventId, CA_PROP_EVENT_DESCRIPTION, event.name.data(),
                                 nullptr);
        if (rc == CA_ERROR_NOTFOUND && event.fallbackId)
            ca_context_play(c, 0, CA_PROP_EVENT_ID, event.fallbackId, nullptr);
        return;
    }
}

}  // namespace velmora
