/*
 * Paints a square icon in memory and saves it as a PNG. Positions are fractions of the side, so
 * the drawing scales with the size. The background is built on its own layer, cut to shape by a
 * mask layer and copied into the result; the numerals are drawn last, because that copy overwrites
 * whatever the result held.
 */
#include "AppIcon.h"

#include <fstream>

#include "Png.h"

namespace gen {

Image drawAppIcon(int size) {
    Image image(size, size);
    Canvas c(image);
    const float s = float(size);
    // Sky with a green hill inside a rounded square; outside it stays clear.
    Image sky(size, size);
    Canvas back(sky);
    back.gradient(0, 0, s, s, rgb(0x4fb3f6), rgb(0xbfe6ff));
    back.ellipse(s * 0.5f, s * 1.05f, s * 0.85f, s * 0.4f, rgb(0x58b947));
    back.ellipse(s * 0.5f, s * 1.12f, s * 0.9f, s * 0.38f, rgb(0x3f9a35));
    back.circle(s * 0.8f, s * 0.2f, s * 0.1f, rgb(0xffd84a));
    Image mask(size, size);
    Canvas(mask).roundRect(s * 0.03f, s * 0.03f, s * 0.97f, s * 0.97f, s * 0.2f, rgb(0xffffff));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            Rgba p = sky.at(x, y);
            // Scales the alpha by the mask's coverage, so the smoothed corners fade out: 255 under
            // a mask of 128 gives 128.
            p.a = uint8_t(int(p.a) * mask.at(x, y).a / 255);
            image.set(x, y, p);
        }
    // 1 2 3, each in a colour of its own with a dark outline, a little stepped like a stair.
    const Rgba colours[3] = {rgb(0xff5a4f), rgb(0xffb000), rgb(0x8a4fff)};
    const int outline = std::max(1, size / 40);
    for (int i = 0; i < 3; ++i) {
        const float cx = s * (0.24f + 0.26f * float(i));
        const float cy = s * (0.62f - 0.08f * float(i));
        c.text(std::to_string(i + 1), cx, cy, s * 0.3f, s * 0.44f, colours[i], rgb(0x1d2a3a), outline);
    }
    return image;
}

bool writeAppIcon(const std::string& path, int size, std::string& error) {
    const std::string png = encodePng(drawAppIcon(size));
    if (png.empty()) {
        error = "the icon could not be encoded";
        return false;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(png.data(), std::streamsize(png.size()));
    // Closing flushes the buffer, so a disk that fills up late still shows in the check below.
    out.close();
    if (!out) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace gen
