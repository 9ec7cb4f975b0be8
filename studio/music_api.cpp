/*
 * Serves three requests about the show against its music. Each one reads the screen size from
 * query parameters or the JSON body, using a width of 1920 and a height of 0 when they are
 * missing. GET measures the show with frame counts that the session's workers prepared ahead;
 * while those are still being made, it answers {"counting": true}. POST /api/screen starts those
 * counts for a screen. POST /api/fit_music changes the manifest's times inside Project::Change and
 * returns the project with a before-and-after summary.
 */
#include "studio/music_api.h"

#include <vector>

#include "author/json.h"
#include "studio/fit_music.h"
#include "studio/session.h"

namespace lf::studio {

namespace {

// Screens larger than this do not exist; smaller than 1 cannot.
constexpr int64_t kMaxScreenSide = 32768;

// "screen_width" (default 1920) and "screen_height" (default 0: 9/16 of the width).
int32_t ScreenSide(const Json* value, const char* name, int32_t fallback) {
  // A missing or null value takes the fallback, and the fallback of 0 for the height is returned
  // without the range check. Any other value must be a whole number from 1 to kMaxScreenSide, so
  // 0, -5, 1.5 or the string "1920" are each refused with 400.
  if (value == nullptr || value->is_null()) return fallback;
  const int64_t w = value->is_number() ? value->as_int(-1, 1, kMaxScreenSide) : -1;
  if (w < 1) throw StudioError(400, std::string("\"") + name + "\" must be a whole number of pixels from 1 to 32768.");
  return static_cast<int32_t>(w);
}

ScreenSize ScreenOf(const Json* width, const Json* height) {
  return {ScreenSide(width, "screen_width", 1920), ScreenSide(height, "screen_height", 0)};
}

// Query values become number literals without being checked. as_int then rejects any value that is
// not a whole decimal, so ?screen_width=abc ends in a 400.
Json Param(const ApiRequest& r, const char* name) {
  const auto it = r.params.find(name);
  return it == r.params.end() ? Json() : Json::Number(it->second);
}

ApiResponse Answer(const Json& body, int status = 200) { return {status, "application/json", WriteJson(body)}; }

// The session's counts, made ahead on its workers; nothing while they are made.
EffectFramesMean CountedFrames(Session& s) {
  // The lambda holds a reference to the session's counts, so the function it returns must not
  // outlive the session.
  return [&counts = s.frame_counts()](const std::vector<int32_t>& effects, int32_t width, int32_t height,
                                      int32_t steps) { return counts.Mean(effects, width, height, steps); };
}

}  // namespace

// A parse error becomes a 400 carrying the reader's position; valid JSON that is not an object,
// such as [1], also gets a 400.
Json RequestObject(const ApiRequest& request) {
  try {
    Json body = ParseJsonText(request.body);
    if (!body.is_object()) throw StudioError(400, "The request must be a JSON object.");
    return body;
  } catch (const author::JsonError& e) {
    throw StudioError(400, std::string("The request is not JSON: ") + e.what());
  }
}

ApiResponse GetMusic(Session& s, const ApiRequest& r) {
  const Json width = Param(r, "screen_width"), height = Param(r, "screen_height");
  const ScreenSize screen = ScreenOf(&width, &height);
  // The project state is held as a value of its own, so the measurement works on one manifest
  // throughout.
  const Project::State state = s.project().Current();
  Json answer;
  try {
    answer = ShowTimeJson(MeasureShow(state.manifest, s.project().folder(), screen, CountedFrames(s)));
  } catch (const StillCounting&) {
    answer = {{"counting", Json(true)}};  // the page asks again shortly
  }
  // The width is added to the answer whether counting has finished or not.
  answer.Set("screen_width", Json(static_cast<int64_t>(screen.width)));
  return Answer(answer);
}

ApiResponse PostScreen(Session& s, const ApiRequest& r) {
  const Json body = RequestObject(r);
  // The answer gives the width and height that TransitionsOf settled on, which need not be the
  // ones sent.
  const TransitionScreen t =
      TransitionsOf(s.project().Current().manifest, ScreenOf(body.Find("screen_width"), body.Find("screen_height")));
  s.frame_counts().Prepare(t.effects, t.width, t.height, t.steps);
  return Answer({{"screen_width", Json(static_cast<int64_t>(t.width))}, {"screen_height", Json(static_cast<int64_t>(t.height))}});
}

ApiResponse PostFitMusic(Session& s, const ApiRequest& r) {
  const Json body = RequestObject(r);
  FitRequest fit;
  const Json* mode = body.Find("mode");
  // "mode" is required, and anything but the two strings is refused before any change is made.
  if (mode == nullptr || !mode->is_string() || (mode->text() != "even" && mode->text() != "weighted"))
    throw StudioError(400, "\"mode\" must be \"even\" or \"weighted\".");
  fit.weighted = mode->text() == "weighted";
  fit.screen = ScreenOf(body.Find("screen_width"), body.Find("screen_height"));
  fit.frames = CountedFrames(s);
  // A missing or null "items" leaves fit.items unset. Each given number must be from 0 to
  // INT32_MAX, and duplicates and order are kept as sent.
  if (const Json* items = body.Find("items"); items != nullptr && !items->is_null()) {
    if (!items->is_array()) throw StudioError(400, "\"items\" must be a list of item numbers.");
    std::vector<size_t> chosen;
    for (const auto& i : items->items()) {
      const int64_t n = i.is_number() ? i.as_int(-1, 0, INT32_MAX) : -1;
      if (n < 0) throw StudioError(400, "\"items\" must be a list of item numbers.");
      chosen.push_back(static_cast<size_t>(n));
    }
    fit.items = std::move(chosen);
  }
  FitResult result;
  // The fit runs inside a single Change call; `result` is filled by the callback and read only
  // after the call returns.
  s.project().Change([&](Json& doc) { result = FitToMusic(doc, s.project().folder(), fit); });
  Json answer = ProjectAnswer(s);
  Json changed = Json::Array();
  // The indexes of the changed items are sent as unsigned numbers.
  for (size_t i : result.changed) changed.Push(Json(static_cast<uint64_t>(i)));
  answer.Set("fit", {{"before", ShowTimeJson(result.before)},
                     {"after", ShowTimeJson(result.after)},
                     {"changed", std::move(changed)},
                     {"clamped", Json(result.clamped)},
                     {"screen_width", Json(static_cast<int64_t>(fit.screen.width))}});
  return Answer(answer);
}

}  // namespace lf::studio
