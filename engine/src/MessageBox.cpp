/*
 * Traces each message and shows it in a blocking SDL box only when a director with a windowed view
 * exists; peekInstance avoids creating a director just to show text.
 */
#include "eng/MessageBox.h"

#include <SDL.h>

#include "eng/Director.h"
#include "eng/GLView.h"
#include "eng/Trace.h"

namespace eng {

void MessageBox(const std::string& text, const std::string& title) {
    trace::event("message_box", {{"title", title}, {"text", text}});
    Director* d = Director::peekInstance();
    GLView* view = d ? d->getOpenGLView() : nullptr;
    if (view && !view->isHeadless())
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), text.c_str(),
                                 static_cast<SDL_Window*>(view->getWindowHandle()));
}

}  // namespace eng
