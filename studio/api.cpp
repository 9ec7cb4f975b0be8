/*
 * Routes the studio's JSON API requests, by path and method, to handlers that read query
 * parameters or a JSON body. Bad input is rejected by throwing StudioError with an HTTP status,
 * and HandleApi turns every caught exception into a JSON error answer. Edits go through
 * Project::Change or Project::Replace. Handlers then answer with the whole project (ProjectJson)
 * or with the small ChangeJson. Builds run on the session's Builder, and each build answer carries
 * the builder's Status.
 */
#include "studio/api.h"

#include <chrono>

#include "author/json.h"
#include "payload/path_text.h"
#include "studio/catalogue.h"
#include "studio/edits.h"
#include "studio/music_api.h"
#include "studio/preview_api.h"
#include "studio/project_paths.h"
#include "studio/session.h"
#include "studio/try_install_api.h"

namespace lf::studio {

namespace fs = std::filesystem;

namespace {

// This is the longest wait handed to the thumbnail cache for one picture.
constexpr auto kThumbnailWait = std::chrono::seconds(30);

ApiResponse JsonResponse(const Json& body, int status = 200) { return {status, "application/json", WriteJson(body)}; }

Json ProblemsJson(const std::vector<Problem>& problems) {
  Json out = Json::Array();
  for (const auto& p : problems) out.Push({{"path", Json(p.path)}, {"message", Json(p.message)}});
  return out;
}

// The manifest, revision and undo flags come from a single Current() snapshot. Files, problems and
// build status are read by separate calls.
Json ProjectJson(Session& s) {
  Project& p = s.project();
  const Project::State state = p.Current();
  Json files = Json::Array();
  for (const auto& f : p.Files())
    files.Push({{"name", Json(f.name)},
                {"kind", Json(f.kind)},
                {"size", Json(static_cast<uint64_t>(f.size))},
                {"missing", Json(f.missing)},
                {"used", Json(f.used)}});
  const auto save_error = s.saver().error();
  // save_error is JSON null while the autosaver reports no failure.
  return {{"folder", Json(PathText(p.folder()))},
          {"manifest_name", Json(p.manifest_name())},
          {"manifest", state.manifest},
          {"revision", Json(state.revision)},
          {"can_undo", Json(state.can_undo)},
          {"can_redo", Json(state.can_redo)},
          {"problems", ProblemsJson(p.Problems())},
          {"files", std::move(files)},
          {"build", s.builder().Status()},
          {"save_error", save_error ? Json(*save_error) : Json()}};
}

// The answer to a change: what the page needs to go on editing.
Json ChangeJson(Session& s) {
  const Project::State state = s.project().Current();
  return {{"revision", Json(state.revision)},
          {"can_undo", Json(state.can_undo)},
          {"can_redo", Json(state.can_redo)},
          {"problems", ProblemsJson(s.project().Problems())}};
}

// Text that does not parse becomes a 400 that carries the parser's message. A body that parses but
// is not an object is also refused with 400.
Json Body(const ApiRequest& r) {
  try {
    Json body = ParseJsonText(r.body);
    if (!body.is_object()) throw StudioError(400, "The request must be a JSON object.");
    return body;
  } catch (const author::JsonError& e) {
    throw StudioError(400, std::string("The request is not JSON: ") + e.what());
  }
}

// An absent optional member gives an empty string. A member that is present but not a string is
// refused with 400, even when it is optional.
std::string StringMember(const Json& body, const char* key, bool required = true) {
  const Json* v = body.Find(key);
  if (v == nullptr && !required) return {};
  if (v == nullptr || !v->is_string()) throw StudioError(400, std::string("\"") + key + "\" must be a text.");
  return v->text();
}

// A file of the project named by a request.
fs::path FileParam(Session& s, const ApiRequest& r, const char* key) {
  // A missing parameter gives 400. A name that ResolveInside will not place inside the project
  // folder gives 403, with its reason appended.
  const auto it = r.params.find(key);
  if (it == r.params.end()) throw StudioError(400, std::string("The request names no \"") + key + "\".");
  std::string why;
  const auto file = ResolveInside(s.project().folder(), it->second, &why);
  if (!file) throw StudioError(403, it->second + ": " + why);
  return *file;
}

ApiResponse GetProject(Session& s, const ApiRequest&) { return JsonResponse(ProjectJson(s)); }

// The revision check is optimistic locking. Only a manifest based on the current revision replaces
// the current one.
ApiResponse PostManifest(Session& s, const ApiRequest& r) {
  const Json body = Body(r);
  const Json* manifest = body.Find("manifest");
  const Json* revision = body.Find("revision");
  if (manifest == nullptr || revision == nullptr || !revision->is_number())
    throw StudioError(400, "The request needs \"manifest\" and \"revision\".");
  if (!s.project().Replace(*manifest, revision->as_int(-1))) {
    // On a conflict, the whole project goes back with the error, so the page can take up the
    // current state instead of its own.
    Json answer = ProjectJson(s);
    answer.Set("error", Json("The project was changed elsewhere (another tab?): here it is as it stands now."));
    return JsonResponse(answer, 409);
  }
  // Success sends only ChangeJson, because the page already holds the manifest it sent.
  return JsonResponse(ChangeJson(s));
}

ApiResponse PostUndo(Session& s, const ApiRequest&) {
  s.project().Undo();
  // Undo changes the manifest, so the page gets the whole project and not just ChangeJson.
  return JsonResponse(ProjectJson(s));
}

ApiResponse PostRedo(Session& s, const ApiRequest&) {
  s.project().Redo();
  return JsonResponse(ProjectJson(s));
}

ApiResponse GetThumb(Session& s, const ApiRequest& r) {
  const fs::path file = FileParam(s, r, "file");
  // Without a size parameter the default box is used. A value that is not a number from 1 to 4096
  // comes back as -1 and is refused.
  int64_t size = kThumbnailBox;
  if (const auto it = r.params.find("size"); it != r.params.end()) {
    size = Json::Number(it->second).as_int(-1, 1, 4096);
    if (size < 1) throw StudioError(400, "\"size\" must be a whole number from 1 to 4096.");
  }
  std::vector<uint8_t> jpeg = s.thumbs().Get(file, ThumbnailBoxFor(size), kThumbnailWait);
  // The JPEG bytes are copied into the response body as they are.
  return {200, "image/jpeg", std::string(jpeg.begin(), jpeg.end())};
}

ApiResponse PostRelink(Session& s, const ApiRequest& r) {
  const Json body = Body(r);
  const std::string folder = StringMember(body, "folder");
  fs::path where = s.project().folder();
  // An empty folder or "." means the project folder itself. Any other name must resolve inside the
  // project, or the request gets 403.
  if (!folder.empty() && folder != ".") {
    std::string why;
    const auto resolved = ResolveInside(s.project().folder(), folder, &why);
    if (!resolved) throw StudioError(403, folder + ": " + why);
    where = *resolved;
  }
  std::error_code ec;
  // The error_code overload is used, so an unreadable path gives the 404 below instead of an
  // exception.
  if (!fs::is_directory(where, ec)) throw StudioError(404, folder + ": no such folder in the project");
  RelinkResult result;
  // The lambda fills result during the change, so the lists below describe the relink that was
  // just applied.
  s.project().Change([&](Json& doc) { result = Relink(doc, s.project().folder(), where); });
  Json answer = ProjectJson(s);
  Json relinked = Json::Array(), still = Json::Array();
  for (const auto& n : result.relinked) relinked.Push(Json(n));
  for (const auto& n : result.still_missing) still.Push(Json(n));
  answer.Set("relinked", std::move(relinked));
  answer.Set("still_missing", std::move(still));
  return JsonResponse(answer);
}

ApiResponse PostSort(Session& s, const ApiRequest& r) {
  const Json body = Body(r);
  const std::string by = StringMember(body, "by");
  if (by != "name" && by != "date") throw StudioError(400, "\"by\" must be \"name\" or \"date\".");
  // The flag is true only for "date"; "name" sorts by name.
  s.project().Change([&](Json& doc) { SortItems(doc, s.project().folder(), by == "date"); });
  return JsonResponse(ProjectJson(s));
}

ApiResponse PostCaptions(Session& s, const ApiRequest& r) {
  const Json body = Body(r);
  const std::string pattern = StringMember(body, "pattern");
  const Json* items = body.Find("items");
  if (items == nullptr || !items->is_array()) throw StudioError(400, "\"items\" must be a list of item numbers.");
  std::vector<size_t> indices;
  for (const auto& i : items->items()) {
    // Each entry must be a whole number from 0 to INT32_MAX. Anything else comes back as -1 and
    // fails the request before the project is touched.
    const int64_t n = i.as_int(-1, 0, INT32_MAX);
    if (n < 0) throw StudioError(400, "\"items\" must be a list of item numbers.");
    indices.push_back(static_cast<size_t>(n));
  }
  // The pattern is parsed before Change, so an exception from parsing leaves the project
  // unchanged.
  const CaptionPattern parsed = ParseCaptionPattern(pattern);
  s.project().Change([&](Json& doc) { SetCaptions(doc, s.project().folder(), indices, parsed); });
  return JsonResponse(ProjectJson(s));
}

ApiResponse GetCatalogue(Session&, const ApiRequest&) { return JsonResponse(CatalogueJson()); }

ApiResponse PostBuild(Session& s, const ApiRequest& r) {
  const Json body = Body(r);
  BuildOptions options;
  // A missing or null output leaves the builder to name the file. A given output must be non-empty
  // text with no NUL character.
  if (const Json* o = body.Find("output"); o != nullptr && !o->is_null()) {
    if (!o->is_string() || o->text().empty() || o->text().find('\0') != std::string::npos)
      throw StudioError(400, "\"output\" must be a file name.");
    options.output = PathFromText(o->text());
  }
  if (const Json* m = body.Find("max_size"); m != nullptr && !m->is_null()) {
    // A max_size that is not a string is treated like text that fails to parse.
    options.max_size = m->is_string() ? ParseBoxSize(m->text()) : std::nullopt;
    if (!options.max_size) throw StudioError(400, "\"max_size\" must be a size such as \"3840x2160\".");
  }
  // A build started now would hold a studio asked to end.
  if (s.ending()) throw StudioError(409, "The studio is ending: start it again to build.");
  // The build gets the manifest as it stands at this moment. Edits made later do not reach this
  // build.
  const Project::State state = s.project().Current();
  const fs::path output = s.builder().Start(state.manifest, s.project().folder(), s.project().manifest_name(), options);
  // The answer is 202 because the build goes on in the background. The page follows it through GET
  // /api/build and the build events.
  return JsonResponse({{"output", Json(PathText(output))}, {"build", s.builder().Status()}}, 202);
}

ApiResponse PostBuildCancel(Session& s, const ApiRequest&) {
  // Cancel only raises a flag, so the status sent here may still show the build running.
  s.builder().Cancel();
  return JsonResponse({{"build", s.builder().Status()}});
}

ApiResponse GetBuild(Session& s, const ApiRequest&) { return JsonResponse({{"build", s.builder().Status()}}); }

ApiResponse PostQuit(Session& s, const ApiRequest&) {
  s.RequestEnd("the page's Quit");
  // after_build says whether a build or a try-install build is running at this moment.
  return JsonResponse({{"ending", Json(true)}, {"after_build", Json(s.builder().running() || s.try_install().building())}});
}

ApiResponse PostHeartbeat(Session& s, const ApiRequest&) {
  // A steady clock is used, so changes to the wall clock do not affect presence timing.
  s.presence().Heartbeat(std::chrono::steady_clock::now());
  return JsonResponse({{"ok", Json(true)}});
}

struct Route {
  const char* method;
  const char* path;
  ApiResponse (*handle)(Session&, const ApiRequest&);
};

// Routes are matched by exact path. The first route with the same path and a fitting method
// handles the request.
constexpr Route kRoutes[] = {
    {"GET", "/api/project", GetProject},      {"POST", "/api/manifest", PostManifest},
    {"POST", "/api/undo", PostUndo},          {"POST", "/api/redo", PostRedo},
    {"GET", "/api/thumb", GetThumb},          {"POST", "/api/relink", PostRelink},
    {"POST", "/api/sort", PostSort},          {"POST", "/api/captions", PostCaptions},
    {"GET", "/api/catalogue", GetCatalogue},  {"POST", "/api/build", PostBuild},
    {"GET", "/api/build", GetBuild},          {"POST", "/api/build/cancel", PostBuildCancel},
    {"POST", "/api/quit", PostQuit},          {"POST", "/api/heartbeat", PostHeartbeat},
    // The show against its music; trying and installing the screen saver.
    {"GET", "/api/music", GetMusic},
    {"POST", "/api/screen", PostScreen},
    {"POST", "/api/fit_music", PostFitMusic},
    {"POST", "/api/try", PostTry},
    {"POST", "/api/try/stop", PostTryStop},
    {"POST", "/api/install", PostInstall},
    {"GET", "/api/install", GetInstall},
    // The previews (preview_api.cpp).
    {"GET", "/api/preview/item", GetPreviewItem},
    {"POST", "/api/preview/item", PostPreviewItem},
    {"GET", "/api/preview/playlist", GetPlaylist},
    {"POST", "/api/preview/show/control", PostShowControl},
};

}  // namespace

ApiResponse ErrorResponse(int status, const std::string& message) {
  return JsonResponse({{"error", Json(message)}}, status);
}

// This is ProjectJson made public for handlers in other files.
Json ProjectAnswer(Session& session) { return ProjectJson(session); }

ApiResponse HandleApi(Session& session, const ApiRequest& request) {
  bool path_known = false;
  for (const auto& route : kRoutes) {
    if (request.path != route.path) continue;
    path_known = true;
    // HEAD is also accepted by routes whose method starts with G, and the only such method in the
    // table is GET.
    const bool method_fits = request.method == route.method || (request.method == "HEAD" && route.method[0] == 'G');
    if (!method_fits) continue;
    try {
      return route.handle(session, request);
    } catch (const StudioError& e) {
      return ErrorResponse(e.status(), e.what());
    } catch (const std::bad_alloc&) {
      // Running out of memory gives 503 instead of 500.
      return ErrorResponse(503, "The studio is short of memory for this request.");
    } catch (const std::exception& e) {
      return ErrorResponse(500, e.what());
    }
  }
  // A known path asked with another method gives 405, and an unknown path gives 404.
  if (path_known) return ErrorResponse(405, "This address takes another method.");
  return ErrorResponse(404, "The studio has no such address.");
}

}  // namespace lf::studio
