#pragma once
// The previews' part of the API (see API.md): the item preview and the
// playlist as JSON routes of api.cpp, the streamed effect and show and the
// music files as routes of the HTTP server itself, since they answer as they
// go. Every request reaches them through the server's checks.

#include "studio/api.h"

namespace httplib {
class Server;
}

namespace lf::studio {

class Session;

ApiResponse GetPreviewItem(Session& s, const ApiRequest& r);
ApiResponse PostPreviewItem(Session& s, const ApiRequest& r);
ApiResponse GetPlaylist(Session& s, const ApiRequest& r);
ApiResponse PostShowControl(Session& s, const ApiRequest& r);

// POST /api/preview/effect, POST /api/preview/show, GET /api/media.
void AddPreviewRoutes(httplib::Server& server, Session& session);

}  // namespace lf::studio
