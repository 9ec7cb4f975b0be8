/*
 * Serves the studio's preview requests: a still of one item, an effect between an item and the
 * next, a streamed show, the playlist and music files. Each request's body or query becomes a
 * PreviewAsk through AskOf, and its manifest becomes a payload spec that the session's preview
 * machinery composes or plays. Effects and shows fill a FrameStream from a task of their own. The
 * HTTP chunked provider drains that stream until it is done or cancelled. Show control acts on
 * whichever stream is current, and Guarded turns thrown errors into JSON error responses.
 */
#include "studio/preview_api.h"

#include <httplib.h>

#include <cstdio>
#include <fstream>
#include <memory>

#include "author/file_kinds.h"
#include "author/json.h"
#include "base/random.h"
#include "media/track_order.h"
#include "payload/path_text.h"
#include "payload/temp_folder.h"
#include "studio/project_paths.h"
#include "studio/session.h"
#include "trans/catalogue.h"
#include "trans/speed_table.h"

namespace lf::studio {

namespace fs = std::filesystem;

namespace {

// The show streams at most at this size: the player's pace at a
// bounded cost.
constexpr int32_t kShowMaxSide = 1920;
// How long one chunk request waits for a frame before checking whether the page can still receive.
constexpr auto kPopWait = std::chrono::milliseconds(1000);
constexpr size_t kPlaylistLength = 100;

// Anything that is not a JSON object, invalid JSON included, is a 400.
Json BodyOf(const std::string& text) {
  try {
    Json body = ParseJsonText(text);
    if (!body.is_object()) throw StudioError(400, "The request must be a JSON object.");
    return body;
  } catch (const author::JsonError& e) {
    throw StudioError(400, std::string("The request is not JSON: ") + e.what());
  }
}

// A missing key gives the fallback, which is not range-checked. A non-number becomes min - 1, so
// the single check below rejects it with the range in its message, e.g. "index" must be a whole
// number from 0 to 2147483647.
int64_t Whole(const Json* v, const char* key, int64_t fallback, int64_t min, int64_t max) {
  if (v == nullptr) return fallback;
  const int64_t n = v->is_number() ? v->as_int(min - 1, min, max) : min - 1;
  if (n < min)
    throw StudioError(400, std::string("\"") + key + "\" must be a whole number from " + std::to_string(min) +
                               " to " + std::to_string(max) + ".");
  return n;
}

// What every preview request says: the manifest (the page's working copy,
// else the project's), the item and the screen's size.
struct PreviewAsk {
  Json manifest;
  size_t index = 0;
  PreviewSize size;
  // False means JPEG, which is also what is used when no format is given.
  bool png = false;
  Json body;
};

// A sent manifest's names are checked against the project before use. Width and height are each 1
// to kPreviewMaxSide, with missing ones taken from `fallback`, and the pair then goes through
// CheckedPreviewSize.
PreviewAsk AskOf(Session& s, const Json& body, PreviewSize fallback) {
  PreviewAsk ask;
  // A JSON null counts as no manifest, so the project's current one is used.
  if (const Json* m = body.Find("manifest"); m != nullptr && !m->is_null()) {
    if (!m->is_object()) throw StudioError(400, "\"manifest\" must be a JSON object.");
    s.project().CheckNames(*m);
    ask.manifest = *m;
  } else {
    ask.manifest = s.project().Current().manifest;
  }
  // Here the index is bounded only by INT32_MAX, not by the item count.
  ask.index = static_cast<size_t>(Whole(body.Find("index"), "index", 0, 0, INT32_MAX));
  ask.size = CheckedPreviewSize(Whole(body.Find("width"), "width", fallback.width, 1, kPreviewMaxSide),
                                Whole(body.Find("height"), "height", fallback.height, 1, kPreviewMaxSide));
  if (const Json* f = body.Find("format"); f != nullptr) {
    if (!f->is_string() || (f->text() != "png" && f->text() != "jpeg"))
      throw StudioError(400, "\"format\" must be \"jpeg\" or \"png\".");
    ask.png = f->text() == "png";
  }
  ask.body = body;
  return ask;
}

// A query's parameters as the body of a POST would give them.
Json BodyOfParams(const ApiRequest& r) {
  // Only format stays text; every other value must be 1 to 9 digits. So ?index=3&width=640 gives
  // {index:3, width:640}, while width=-5 or an empty value is a 400. Nine digits keep any value
  // below INT32_MAX before Whole checks its range.
  Json body = Json::Object();
  for (const auto& [key, value] : r.params) {
    if (key == "format") {
      body.Set(key, Json(value));
      continue;
    }
    bool digits = !value.empty() && value.size() <= 9;
    for (const char c : value) digits = digits && c >= '0' && c <= '9';
    if (!digits) throw StudioError(400, "\"" + key + "\" must be a whole number.");
    body.Set(key, Json::Number(value));
  }
  return body;
}

PayloadSpec SpecOf(Session& s, const Json& manifest) {
  return PreviewSpec(manifest, s.project().folder(), s.project().manifest_name());
}

// Composes one item at the asked size and encodes it as PNG or JPEG for the response body.
ApiResponse ItemPicture(Session& s, const PreviewAsk& ask) {
  const PayloadSpec contents = SpecOf(s, ask.manifest);
  const Bitmap32 frame = s.previews().composer().Compose(contents, ask.index, ask.size);
  const std::vector<uint8_t> bytes = EncodePreview(frame, ask.png);
  return {200, ask.png ? "image/png" : "image/jpeg", std::string(bytes.begin(), bytes.end())};
}

void SetError(httplib::Response& res, int status, const std::string& message) {
  const ApiResponse e = ErrorResponse(status, message);
  res.status = e.status;
  res.set_content(e.body, e.type);
}

// Serves `stream` to the page until it ends or the page goes away, which
// cancels it.
void ServeStream(httplib::Response& res, std::shared_ptr<FrameStream> stream) {
  // Asks any buffering proxy in between to pass each chunk on at once.
  res.set_header("X-Accel-Buffering", "no");
  // The provider closes the response once the stream's task has ended. The release callback runs
  // when the response ends, finished or broken off, and cancels the producing task.
  res.set_chunked_content_provider(
      kStreamType,
      [stream](size_t, httplib::DataSink& sink) {
        if (stream->done()) {
          sink.done();
          return true;
        }
        const std::optional<std::string> part = stream->Pop(kPopWait);
        // No frame within kPopWait: the response stays open while the page can still receive, and
        // ends otherwise.
        if (!part) return sink.is_writable();
        return sink.write(part->data(), part->size());
      },
      [stream](bool) { stream->Cancel(); });
}

// Runs a route that writes its own response: a StudioError keeps its status, running out of memory
// is 503 and any other exception is 500.
template <typename Handle>
void Guarded(httplib::Response& res, Handle handle) {
  try {
    handle();
  } catch (const StudioError& e) {
    SetError(res, e.status(), e.what());
  } catch (const std::bad_alloc&) {
    SetError(res, 503, "The studio is short of memory for this preview.");
  } catch (const std::exception& e) {
    SetError(res, 500, e.what());
  }
}

// The effect is a number or "random", which picks one through PickEffect from the manifest's
// effect setting.
void PostEffect(Session& s, const httplib::Request& req, httplib::Response& res) {
  const Json body = BodyOf(req.body);
  const PreviewAsk ask = AskOf(s, body, {});
  const PayloadSpec contents = SpecOf(s, ask.manifest);
  int32_t effect = 0;
  const Json* e = body.Find("effect");
  if (e != nullptr && e->is_string() && e->text() == "random") {
    effect = s.previews().PickEffect(contents.extra[ExtraString::kEffect]);
  } else {
    effect = static_cast<int32_t>(Whole(e, "effect", -1, 0, 116));
    // Whole returns the -1 fallback for a missing key, so absence is caught here rather than by
    // the range check.
    if (e == nullptr) throw StudioError(400, "\"effect\" must be an effect's number (1 to 116) or \"random\".");
  }
  // Checked after the spec is built, because the item count comes from it.
  if (contents.images.size() < 2) throw StudioError(422, "An effect plays between two items: add another.");
  // The second picture is the next item, wrapping to the first: with 3 items and index 2, next is
  // 0.
  const size_t next = (ask.index + 1) % contents.images.size();
  ItemComposer& composer = s.previews().composer();
  const Bitmap32 from = composer.Compose(contents, ask.index, ask.size);
  const Bitmap32 to = composer.Compose(contents, next, ask.size);
  // The step count comes from the width and the manifest's effect speed, through the player's
  // speed table.
  const int32_t steps = SpeedTableSteps(ask.size.width, contents.header.effect_speed);
  auto stream = s.previews().NewStream();
  // The task captures both frames by value, so it keeps its own copies after this request handler
  // returns.
  stream->Start([from, to, effect, steps](FrameStream& out) { PlayEffectStream(out, from, to, effect, steps); });
  // These headers tell the page which effect was chosen (useful after "random") and how many steps
  // it runs.
  res.set_header("X-Effect", std::to_string(effect));
  res.set_header("X-Steps", std::to_string(steps));
  ServeStream(res, stream);
}

void PostShow(Session& s, const httplib::Request& req, httplib::Response& res) {
  const Json body = BodyOf(req.body);
  // A show defaults to 960 by 540 and is capped at kShowMaxSide a side.
  const PreviewAsk ask = AskOf(s, body, {960, 540});
  if (ask.size.width > kShowMaxSide || ask.size.height > kShowMaxSide)
    throw StudioError(400, "The show plays at most " + std::to_string(kShowMaxSide) + " pixels a side.");
  PayloadSpec contents = SpecOf(s, ask.manifest);
  // Messages count items from 1: index 0 is item 1.
  if (ask.index >= contents.images.size())
    throw StudioError(404, "item " + std::to_string(ask.index + 1) + " does not exist.");
  auto stream = s.previews().NewStream();
  ShowStreamOptions options;
  options.size = ask.size;
  options.first_item = ask.index;
  PictureStore& pictures = s.previews().pictures();
  // The spec is moved into the task, but the picture store is captured by reference, so the store
  // must outlive the stream. The TempFolder is made inside the task and lasts only as long as
  // PlayShowStream runs.
  stream->Start([contents = std::move(contents), &pictures, options](FrameStream& out) mutable {
    TempFolder folder;
    options.folder = folder.path();
    PlayShowStream(out, std::move(contents), pictures, options);
  });
  ServeStream(res, stream);
}

// Matches extensions without regard to case (".MP3" gives audio/mpeg); unknown ones are served as
// application/octet-stream.
const char* TrackType(const std::string& ext) {
  static const std::pair<const char*, const char*> kTypes[] = {
      {".mp3", "audio/mpeg"}, {".wav", "audio/wav"},   {".mid", "audio/midi"}, {".midi", "audio/midi"},
      {".rmi", "audio/midi"}, {".aif", "audio/aiff"},  {".aiff", "audio/aiff"}, {".aifc", "audio/aiff"},
      {".wma", "audio/x-ms-wma"}, {".snd", "audio/basic"}, {".au", "audio/basic"},
  };
  std::string lower = ext;
  // Lowers ASCII letters by hand, so the result does not depend on the locale.
  for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  for (const auto& [e, type] : kTypes)
    if (lower == e) return type;
  return "application/octet-stream";
}

// The name must resolve inside the project folder (403 with ResolveInside's reason), have an
// accepted music extension (415) and be a regular file (404).
void GetMedia(Session& s, const httplib::Request& req, httplib::Response& res) {
  const std::string name = req.get_param_value("file");
  std::string why;
  const auto file = ResolveInside(s.project().folder(), name, &why);
  if (!file) throw StudioError(403, name + ": " + why);
  const auto ext = author::AcceptedExtension(*file, author::Use::kMusic);
  if (!ext) throw StudioError(415, name + ": not a track of the playlist's kinds.");
  std::error_code ec;
  if (!fs::is_regular_file(*file, ec)) throw StudioError(404, name + ": no such file");
  const auto size = fs::file_size(*file, ec);
  if (ec) throw StudioError(404, name + ": no such file");
  // The stream is shared with the content provider, which runs after this function has returned.
  auto in = std::make_shared<std::ifstream>(*file, std::ios::binary);
  if (!*in) throw StudioError(403, name + ": cannot be read");
  // Read as the browser asks, a piece at a time (and by ranges for seeking).
  res.set_content_provider(
      static_cast<size_t>(size), TrackType(*ext),
      [in](size_t offset, size_t length, httplib::DataSink& sink) {
        // Gives at most 64 KiB per call; httplib calls again with a later offset for the rest.
        char buffer[64 * 1024];
        // Clears the end-of-file state a previous short read may have left, so that the seek takes
        // effect.
        in->clear();
        in->seekg(static_cast<std::streamoff>(offset));
        const size_t want = std::min(length, sizeof buffer);
        in->read(buffer, static_cast<std::streamsize>(want));
        const auto got = static_cast<size_t>(in->gcount());
        // An empty read or a failed write returns false, which ends the response.
        return got > 0 && sink.write(buffer, got);
      });
}

}  // namespace

// The query form of the item still: parameters become a body just as the POST sends it.
ApiResponse GetPreviewItem(Session& s, const ApiRequest& r) {
  return ItemPicture(s, AskOf(s, BodyOfParams(r), {}));
}

ApiResponse PostPreviewItem(Session& s, const ApiRequest& r) { return ItemPicture(s, AskOf(s, BodyOf(r.body), {})); }

// Reads the saved project manifest, not the page's working copy. It takes its track names in
// manifest order and orders them with TrackOrder by the header's mute, shuffle, loop and
// one-random settings.
ApiResponse GetPlaylist(Session& s, const ApiRequest&) {
  const Json manifest = s.project().Current().manifest;
  const PayloadSpec contents = SpecOf(s, manifest);
  std::vector<std::string> names;
  for (const auto& ref : FileRefs(manifest))
    if (ref.use == "track") names.push_back(ref.name);
  Json tracks = Json::Array();
  const PayloadHeader& h = contents.header;
  if (!h.mute && !names.empty()) {
    // The player's rules: one random track when asked, then in order or
    // shuffled, once or looping.
    Random random(static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    // The generator is seeded from the steady clock, so each request shuffles differently. With
    // one-random, a single picked track replaces the list; with one track there is nothing to
    // pick.
    if (h.play_one_random && names.size() > 1) names = {names[static_cast<size_t>(random.Next(static_cast<int32_t>(names.size())))]};
    TrackOrder order(static_cast<int32_t>(names.size()), h.shuffle_melody, h.loop, random);
    // A shuffled order is advanced once before its first track is read; an ordered one starts at
    // its current track.
    bool playing = h.shuffle_melody ? order.Advance() : true;
    // A looping playlist in order is one pass, which the page repeats;
    // shuffled, a few cycles of their own.
    const size_t longest = !h.loop ? kPlaylistLength
                           : h.shuffle_melody ? std::min(kPlaylistLength, 4 * names.size())
                                              : names.size();
    // The list ends when the order stops, gives an invalid track or reaches longest. With 5
    // tracks, that is at most 100 entries without looping, 5 when looping in order, and min(100,
    // 20) = 20 when looping shuffled.
    while (playing && order.IsValidTrack(order.current()) && tracks.items().size() < longest) {
      const std::string& name = names[static_cast<size_t>(order.current())];
      // Each entry's type comes from its extension, as GetMedia serves the file.
      tracks.Push({{"name", Json(name)}, {"type", Json(TrackType(PathText(PathFromText(name).extension())))}});
      playing = order.Advance();
    }
  }
  return {200, "application/json",
          WriteJson({{"tracks", std::move(tracks)}, {"loop", Json(h.loop)}, {"mute", Json(h.mute)}})};
}

// "stop" ends every preview stream and works even with no show playing. The other actions go to
// the current stream and are a 404 once it has ended.
ApiResponse PostShowControl(Session& s, const ApiRequest& r) {
  const Json body = BodyOf(r.body);
  const Json* a = body.Find("action");
  static const std::pair<const char*, ShowAction> kActions[] = {{"pause", ShowAction::kPause},
                                                                {"resume", ShowAction::kResume},
                                                                {"next", ShowAction::kNext},
                                                                {"previous", ShowAction::kPrevious}};
  if (a != nullptr && a->is_string() && a->text() == "stop") {
    s.previews().EndStreams();
    return {200, "application/json", WriteJson({{"stopped", Json(true)}})};
  }
  ShowAction action = ShowAction::kNone;
  for (const auto& [word, value] : kActions)
    if (a != nullptr && a->is_string() && a->text() == word) action = value;
  if (action == ShowAction::kNone)
    throw StudioError(400, "\"action\" must be \"pause\", \"resume\", \"next\", \"previous\" or \"stop\".");
  auto stream = s.previews().current();
  if (!stream || stream->done()) throw StudioError(404, "No show is playing.");
  stream->Act(action);
  // Replies with the show's paused state after the action.
  return {200, "application/json", WriteJson({{"paused", Json(stream->paused())}})};
}

// Registers the three routes that write their own responses, each wrapped in Guarded.
void AddPreviewRoutes(httplib::Server& server, Session& session) {
  server.Post("/api/preview/effect", [&session](const httplib::Request& req, httplib::Response& res) {
    Guarded(res, [&] { PostEffect(session, req, res); });
  });
  server.Post("/api/preview/show", [&session](const httplib::Request& req, httplib::Response& res) {
    Guarded(res, [&] { PostShow(session, req, res); });
  });
  server.Get("/api/media", [&session](const httplib::Request& req, httplib::Response& res) {
    Guarded(res, [&] { GetMedia(session, req, res); });
  });
}

}  // namespace lf::studio
