#include "render/PixmanPictures.h"

#include "eng/Texture.h"
#include "render/PremultipliedPixels.h"

namespace eng::render {

namespace {

/// The key under which every pixman renderer keeps a texture's picture.
int g_pictureKey;

void destroyPicture(void* p) { delete static_cast<Picture*>(p); }

}  // namespace

PixmanRenderer::Part* Picture::part(int x, int y, int pw, int ph) {
    uint64_t key = uint64_t(uint16_t(x)) | (uint64_t(uint16_t(y)) << 16) | (uint64_t(uint16_t(pw)) << 32) |
                   (uint64_t(uint16_t(ph)) << 48);
    auto it = parts.find(key);
    if (it != parts.end()) return it->second.get();
    pixman_image_t* img =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, pw, ph, bits.data() + size_t(y) * size_t(w) + size_t(x), w * 4);
    if (!img) return nullptr;
    auto made = std::make_unique<PixmanRenderer::Part>();
    made->img = img;
    return parts.emplace(key, std::move(made)).first->second.get();
}

Picture* pictureOf(Texture2D* tex) {
    if (void* h = tex->getBackendHandle(&g_pictureKey)) return static_cast<Picture*>(h);
    int w = tex->getPixelsWide(), h = tex->getPixelsHigh();
    const std::vector<uint8_t>& rgba = tex->getPixels();
    if (w <= 0 || h <= 0 || rgba.size() != size_t(w) * size_t(h) * 4u) return nullptr;
    auto* pic = new Picture();
    pic->w = w;
    pic->h = h;
    pic->bits.resize(size_t(w) * size_t(h));
    // Each channel times alpha, rounded to the nearest level. SDL_PremultiplyAlpha (SDL 2.26)
    // rounds down and reads only a8r8g8b8 pixels: it would darken every part-transparent
    // texel by up to a level (half of all colour and alpha pairs) and need a conversion pass.
    const uint8_t* s = rgba.data();
    for (size_t i = 0; i < pic->bits.size(); ++i, s += 4) pic->bits[i] = premultiply(s[0], s[1], s[2], s[3]);
    tex->setBackendHandle(&g_pictureKey, pic, destroyPicture);
    // Software frames draw from this premultiplied copy from now on, so a picture read from a
    // file gives up its decoded pixels as after an upload (Texture.h); changed pixels make a
    // new copy.
    tex->releasePixelsAfterUpload();
    return pic;
}

}  // namespace eng::render
