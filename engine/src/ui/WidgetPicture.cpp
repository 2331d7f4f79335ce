/*
 * Loads a picture through the shared texture cache; the file name is kept only when a texture came
 * back.
 */
#include "eng/WidgetPicture.h"

namespace eng {

WidgetPicture WidgetPicture::load(const std::string& file) {
    WidgetPicture picture;
    if (file.empty()) return picture;
    picture.texture = RefPtr<Texture2D>(TextureCache::getInstance()->addImage(file));  // logs a missing file
    if (picture.texture) picture.file = file;
    return picture;
}

}  // namespace eng
