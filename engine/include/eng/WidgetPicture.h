// A picture that a touchable UI node (a menu item, a slider) shows, with the file it came from.
#pragma once

#include <string>

#include "eng/Ref.h"
#include "eng/Texture.h"

namespace eng {

/// A picture of a UI node and its file name. Both stay empty when no file was given or the file
/// did not load (the texture cache logs a missing file once), so "which picture is shown" and
/// "is there one" read the same for every widget.
struct WidgetPicture {
    RefPtr<Texture2D> texture;
    std::string file;

    /// The picture of `file` through the texture cache; an empty name gives no picture.
    static WidgetPicture load(const std::string& file);
};

}  // namespace eng
