// The host's calls into the game: it reports whether an image was saved to the gallery.
#include <eng/MessageBox.h>

#include <cstdint>

#include "bridge/NativeInterface.h"

void onHostImageDownloaded(bool success) {
    if (success)
        eng::MessageBox("Image has been downloaded to Gallery...", "Image Downloaded...");
    else
        eng::MessageBox("There is some problem in downloading the Image. Please try after some time.", "\t");
}

// The native method of the host activity (org.tilkoland.app.AppActivity), exported under the
// JNI naming rule. The environment and class are not needed; the flag is a jboolean.
extern "C" __attribute__((visibility("default"))) void Java_org_tilkoland_app_AppActivity_nativeImageDownloaded(
    void* /*env*/, void* /*activityClass*/, uint8_t success) {
    onHostImageDownloaded(success != 0);
}
