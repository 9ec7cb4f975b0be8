#include "studio/music_api.h"

#include <vector>

#include "author/json.h"
#include "studio/fit_music.h"
#include "studio/session.h"

namespace lf::studio {

namespace {

// Screens wider than this do not exist; narrower than 1 cannot.
constexpr int64_t kMaxScreenWidth = 32768;
constexpr int32_t kDefaultScreenWidth = 1920;

int32_t ScreenWidth(const Json* value) {
  if (value == nullptr || value->is_null()) return kDefaultScreenWidth;
  const int64_t w = value->is_number() ? value->as_int(-1, 1, kMaxScreenWidth) : -1;
  if (w < 1) throw StudioError(400, "\"screen_width\" must be a whole number of pixels from 1 to 32768.");
  return static_cast<int32_t>(w);
}

ApiResponse Answer(const Json& body, int status = 200) { return {status, "application/json", WriteJson(body)}; }

}  // namespace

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
  Json width;
  if (const auto it = r.params.find("screen_width"); it != r.params.end()) width = Json::Number(it->second);
  const int32_t screen_width = ScreenWidth(&width);
  const Project::State state = s.project().Current();
  Json answer = ShowTimeJson(MeasureShow(state.manifest, s.project().folder(), screen_width));
  answer.Set("screen_width", Json(static_cast<int64_t>(screen_width)));
  return Answer(answer);
}

ApiResponse PostFitMusic(Session& s, const ApiRequest& r) {
  const Json body = RequestObject(r);
  FitRequest fit;
  const Json* mode = body.Find("mode");
  if (mode == nullptr || !mode->is_string() || (mode->text() != "even" && mode->text() != "weighted"))
    throw StudioError(400, "\"mode\" must be \"even\" or \"weighted\".");
  fit.weighted = mode->text() == "weighted";
  fit.screen_width = ScreenWidth(body.Find("screen_width"));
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
  s.project().Change([&](Json& doc) { result = FitToMusic(doc, s.project().folder(), fit); });
  Json answer = ProjectAnswer(s);
  Json changed = Json::Array();
  for (size_t i : result.changed) changed.Push(Json(static_cast<uint64_t>(i)));
  answer.Set("fit", {{"before", ShowTimeJson(result.before)},
                     {"after", ShowTimeJson(result.after)},
                     {"changed", std::move(changed)},
                     {"clamped", Json(result.clamped)},
                     {"screen_width", Json(static_cast<int64_t>(fit.screen_width))}});
  return Answer(answer);
}

}  // namespace lf::studio
