#pragma once
// The studio's answers about the show's length against its music, and the
// fit of the one to the other (API.md, "Music"). Routed by api.cpp after the
// server's checks.

#include "studio/api.h"

namespace lf::studio {

// GET /api/music?screen_width=N: the show's and the playlist's lengths.
ApiResponse GetMusic(Session& session, const ApiRequest& request);
// POST /api/screen: the page's screen; the effects' frames are counted for it ahead.
ApiResponse PostScreen(Session& session, const ApiRequest& request);
// POST /api/fit_music: sets the chosen items' times, one undoable step.
ApiResponse PostFitMusic(Session& session, const ApiRequest& request);

// The request's body as a JSON object; throws StudioError(400).
Json RequestObject(const ApiRequest& request);

}  // namespace lf::studio
