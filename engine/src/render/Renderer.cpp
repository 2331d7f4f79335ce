// What every renderer does the same way: drawing a node tree, reading one pixel, running
// a command in the drawing order and writing a screenshot, all on top of its own drawing and
// read-back.
#include "eng/Renderer.h"

#include "eng/FileWrite.h"
#include "eng/Node.h"
#include "eng/PngEncode.h"

namespace eng {

void Renderer::drawNodeTree(Node* root, const AffineTransform& base) {
    if (root) root->visit(this, base, 255);
}

Color4B Renderer::readPixel(int x, int y) {
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    if (!readPixels(rgba, w, h) || x < 0 || y < 0 || x >= w || y >= h) return Color4B{0, 0, 0, 0};
    const uint8_t* p = rgba.data() + (size_t(h - 1 - y) * size_t(w) + size_t(x)) * 4u;
    return Color4B{p[0], p[1], p[2], p[3]};
}

bool Renderer::saveScreenshot(const std::string& path, std::string* error) {
    std::vector<uint8_t> rgba, png;
    int w = 0, h = 0;
    std::string why;
    if (!readPixels(rgba, w, h))
        why = "the frame cannot be read";
    else if (encodePng(rgba.data(), w, h, w * 4, png, why) && writeWholeFile(path, png.data(), png.size(), why))
        return true;
    if (error) *error = why;
    return false;
}

// Drawing is immediate, so a command's place in the drawing order is now.
void Renderer::addCommand(CustomCommand* command) {
    if (command && command->func) command->func();
}

void Renderer::addCustomCommand(const std::function<void()>& command) {
    if (command) command();
}

}  // namespace eng
