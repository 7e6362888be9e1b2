// The two ways a frame reaches the window, for presenter.cpp: each shows the
// presenter's copy of the surface where the changed cells say.
#pragma once

#include "platform/sdl/presenter.h"

// Uploads the band of rows holding the changed cells and presents the
// whole picture; false when the texture could not be written.
bool ShowThroughRenderer(Presenter& presenter, const ChangedCells& changed);

// Takes the window's framebuffer as it is now; a new one (after a resize)
// is redrawn whole. False when there is none.
bool TakeFramebuffer(Presenter& presenter);

// Scales the changed runs into the framebuffer and updates just their
// rectangles, or the whole framebuffer with its letterbox when `whole`;
// false when the update failed.
bool ShowInFramebuffer(Presenter& presenter, const ChangedCells& changed, bool whole);
