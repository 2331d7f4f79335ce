// The host application going to the background and coming back, as the runner plays it:
// the script's background/foreground commands, the monkey's trips and, in a window,
// minimising and restoring it. Each tells the application delegate, after writing a
// `background` or `foreground` trace event stamped with the frame it happens in.
#pragma once

namespace runner {

/// Writes the `background` event and calls the delegate's applicationDidEnterBackground.
void enterBackground();
/// Writes the `foreground` event and calls the delegate's applicationWillEnterForeground.
void enterForeground();

}  // namespace runner
