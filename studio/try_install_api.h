#pragma once
// The studio's Try and Install requests (API.md, "Try and install"), routed
// by api.cpp after the server's checks.

#include "studio/api.h"

namespace lf::studio {

// POST /api/try: builds to a temporary file and plays it with the real player.
ApiResponse PostTry(Session& session, const ApiRequest& request);
// POST /api/try/stop: ends the try's player.
ApiResponse PostTryStop(Session& session, const ApiRequest& request);
// POST /api/install {"confirm": true}: builds and makes it the screen saver.
ApiResponse PostInstall(Session& session, const ApiRequest& request);
// GET /api/install: the last try's and install's states.
ApiResponse GetInstall(Session& session, const ApiRequest& request);

}  // namespace lf::studio
