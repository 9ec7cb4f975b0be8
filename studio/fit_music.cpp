/*
 * Works out a show's play time from its manifest the way the player spends it, and rewrites
 * picture times so the show matches its music. FactsOf reads settings, chosen effects and each
 * item's time (probing clip headers), Measure adds item times, transitions and track lengths, and
 * FitToMusic measures, shares the remaining whole seconds over the chosen pictures with Share,
 * writes them back and measures again. Transition length comes from a mean frame count, taken from
 * the caller's EffectFramesMean or counted on the spot.
 */
#include "studio/fit_music.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "config/panel_state.h"
#include "config/settings.h"
#include "media/clip_info.h"
#include "media/track_length.h"
#include "payload/byte_source.h"
#include "payload/path_text.h"
#include "slideshow/compose_item.h"
#include "slideshow/run.h"
#include "studio/effect_frames.h"
#include "studio/project.h"
#include "trans/catalogue.h"
#include "trans/speed_table.h"

namespace lf::studio {

namespace fs = std::filesystem;

namespace {

// What an item is to the show's clock.
struct ItemTime {
  std::string file;
  bool clip = false;
  // A clip's seconds are still filled in but Measure uses only clip_ms for it.
  int64_t seconds = 0;               // a picture's time as the player takes it
  std::optional<uint64_t> clip_ms;   // a clip's own length
};

struct ShowFacts {
  int64_t seconds = Settings{}.seconds;
  int32_t effect_speed = Settings{}.effect_speed;
  bool desktop_start = false;
  std::vector<int32_t> effects;  // the chosen ones, one picked at random for each change
  std::vector<ItemTime> items;
};

fs::path FileOf(const fs::path& folder, const std::string& name) { return folder / PathFromText(name); }

std::optional<uint64_t> ClipLength(const fs::path& file) {
  try {
    FileSource source(file);
    // Only the first kClipHeadBytes, or the whole file if shorter, are read for the header.
    std::vector<uint8_t> head(static_cast<size_t>(std::min<int64_t>(source.size(), kClipHeadBytes)));
    source.ReadAt(0, head);
    const auto info = ReadClipInfo(head);
    if (info && info->duration_ms) return *info->duration_ms;
  } catch (const SourceError&) {
    // A clip that cannot be read plays for no time.
  }
  return std::nullopt;
}

// The settings and the chosen effects, without the items.
ShowFacts SettingsOf(const Json& manifest) {
  ShowFacts f;
  if (const Json* settings = manifest.Find("settings"); settings != nullptr && settings->is_object()) {
    if (const Json* v = settings->Find("seconds"); v != nullptr && v->is_number()) f.seconds = v->as_int(f.seconds);
    if (const Json* v = settings->Find("effect_speed"); v != nullptr && v->is_number())
      f.effect_speed = static_cast<int32_t>(v->as_int(f.effect_speed, INT32_MIN, INT32_MAX));
    if (const Json* v = settings->Find("desktop_start"); v != nullptr && v->is_bool()) f.desktop_start = v->as_bool();
  }
  const Json* effects = manifest.Find("effects");
  if (effects != nullptr && effects->is_array()) {
    for (const Json& e : effects->items()) {
      // A non-number becomes 0 and is dropped by IsEffectNumber; duplicates are kept, so a
      // repeated effect weighs more in the mean.
      const int64_t n = e.is_number() ? e.as_int(0, 0, kEffectCount) : 0;
      if (IsEffectNumber(static_cast<int32_t>(n))) f.effects.push_back(static_cast<int32_t>(n));
    }
  } else if (effects == nullptr || !effects->is_string() || effects->text() != "none") {
    for (int32_t n = 1; n <= kEffectCount; ++n) f.effects.push_back(n);  // "all", the default
  }
  return f;
}

// The screen's height, and the step count of its width at the speed.
TransitionScreen ScreenOf(const ShowFacts& f, ScreenSize screen) {
  const int32_t width = std::max(screen.width, 1);
  // A height of 0 or less takes 9/16 of the width, e.g. 1920 gives 1080; the width is held to at
  // least 1.
  const int32_t height = screen.height > 0 ? screen.height : std::max(width * 9 / 16, 1);
  return {f.effects, width, height, SpeedTableSteps(width, f.effect_speed)};
}

ShowFacts FactsOf(const Json& manifest, const fs::path& folder) {
  ShowFacts f = SettingsOf(manifest);
  const Json* items = manifest.Find("items");
  if (items == nullptr || !items->is_array()) return f;
  for (const Json& item : items->items()) {
    ItemTime t;
    int64_t own = 0;
    if (item.is_string()) {
      t.file = item.text();
    } else if (item.is_object()) {
      if (const Json* file = item.Find("file"); file != nullptr && file->is_string()) t.file = file->text();
      // A non-number, missing or non-positive item time falls back to the Seconds setting, itself
      // held to at least 0.
      if (const Json* s = item.Find("seconds"); s != nullptr && s->is_number()) own = s->as_int(0);
    }
    t.seconds = own > 0 ? own : std::max<int64_t>(f.seconds, 0);
    // Whether an item is a clip is decided by its file extension alone; an item with no file name
    // is a picture.
    t.clip = IsVideoExtension(PathFromText(t.file).extension().string());
    if (t.clip) t.clip_ms = ClipLength(FileOf(folder, t.file));
    f.items.push_back(std::move(t));
  }
  return f;
}

ShowTime Measure(const ShowFacts& f, const Json& manifest, const fs::path& folder, ScreenSize screen,
                 const EffectFramesMean& mean) {
  ShowTime out;
  // With no effects, or fewer than two items, no transition ever plays and no frames are counted.
  const bool animated = !f.effects.empty() && f.items.size() > 1;
  if (animated) {
    const TransitionScreen t = ScreenOf(f, screen);
    const std::optional<double> frames =
        mean ? mean(t.effects, t.width, t.height, t.steps) : MeanEffectFrames(t.effects, t.width, t.height, t.steps);
    // Only a caller-supplied mean can answer nothing; the counted-on-the-spot path always has a
    // value.
    if (!frames) throw StillCounting();
    // E.g. a mean of 40 frames with a 25 ms frame delay gives 1000 ms per transition.
    out.transition_ms = static_cast<uint64_t>(std::llround(*frames * kSlideshowFrameDelay));
  }
  for (size_t i = 0; i < f.items.size(); ++i) {
    const ItemTime& t = f.items[i];
    if (t.clip) {
      out.item_ms.push_back(t.clip_ms);
      if (!t.clip_ms) out.unknown_clips.push_back(t.file);
      // An unreadable clip counts as 0 ms but is listed in unknown_clips.
      out.show_ms += t.clip_ms.value_or(0);
      continue;
    }
    uint64_t ms = static_cast<uint64_t>(t.seconds) * 1000;
    // The first item gets a transition only with desktop_start; clips never get one of their own,
    // whatever their place.
    if (animated && (i > 0 || f.desktop_start)) {
      ms += out.transition_ms;
      ++out.transitions;
    }
    out.item_ms.push_back(ms);
    out.show_ms += ms;
  }
  if (const Json* music = manifest.Find("music"); music != nullptr && music->is_array() && !music->items().empty()) {
    uint64_t total = 0;
    bool known = true;
    for (const Json& track : music->items()) {
      TrackTime t;
      if (track.is_string()) {
        t.name = track.text();
        // A track that is not a string keeps an empty name and no length, which makes the
        // playlist's length unknown.
        t.ms = TrackFileLengthMs(FileOf(folder, t.name));
      }
      known = known && t.ms.has_value();
      total += t.ms.value_or(0);
      out.tracks.push_back(std::move(t));
    }
    if (known) out.music_ms = total;
  }
  return out;
}

// Whole seconds for the weights, summing to `total` where the bounds allow:
// bounded shares are fixed at their bound and the rest shared again, then
// the fractions go to the largest remainders.
std::vector<int64_t> Share(int64_t total, const std::vector<double>& weights, int64_t lo, int64_t hi) {
  const size_t n = weights.size();
  std::vector<double> ideal(n, 0);
  std::vector<bool> fixed(n, false);
  for (size_t round = 0; round <= n; ++round) {
    double left = static_cast<double>(total), weight = 0;
    for (size_t i = 0; i < n; ++i) {
      if (fixed[i]) left -= ideal[i];
      else weight += weights[i];
    }
    bool changed = false;
    for (size_t i = 0; i < n; ++i) {
      if (fixed[i]) continue;
      // Weights from FitToMusic are at least 1, so weight is 0 only when every item is already
      // fixed.
      ideal[i] = weight > 0 ? left * weights[i] / weight : left / static_cast<double>(n);
    }
    // Fix the bound broken most, then share again.
    double worst = 0;
    size_t at = n;
    for (size_t i = 0; i < n; ++i) {
      if (fixed[i]) continue;
      const double over = std::max(lo - ideal[i], ideal[i] - hi);
      if (over > worst) worst = over, at = i;
    }
    if (at < n) {
      const bool low = ideal[at] < lo;
      for (size_t i = 0; i < n; ++i) {
        if (fixed[i] || (low ? ideal[i] >= lo : ideal[i] <= hi)) continue;
        ideal[i] = static_cast<double>(low ? lo : hi);
        fixed[i] = true;
      }
      changed = true;
    }
    if (!changed) break;
  }
  std::vector<int64_t> out(n);
  int64_t sum = 0;
  for (size_t i = 0; i < n; ++i) {
    // The clamp catches a negative or oversized total, whose ideal shares sit beyond the bounds.
    out[i] = std::clamp<int64_t>(static_cast<int64_t>(std::floor(ideal[i])), lo, hi);
    sum += out[i];
  }
  std::vector<size_t> order(n);
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return ideal[a] - std::floor(ideal[a]) > ideal[b] - std::floor(ideal[b]);
  });
  // Each item gains at most one second, and none at hi, so the sum can stay below total;
  // FitToMusic reports that as clamped.
  for (size_t k = 0; k < n && sum < total; ++k) {
    if (out[order[k]] < hi) ++out[order[k]], ++sum;
  }
  return out;
}

void SetSeconds(Json& item, int64_t seconds) {
  if (item.is_string()) {
    // A bare file name is turned into an object so it can carry its own time.
    Json object = Json::Object();
    object.Set("file", Json(item.text()));
    object.Set("seconds", Json(seconds));
    item = std::move(object);
  } else if (item.is_object()) {
    item.Set("seconds", Json(seconds));
  }
}

}  // namespace

TransitionScreen TransitionsOf(const Json& manifest, ScreenSize screen) { return ScreenOf(SettingsOf(manifest), screen); }

ShowTime MeasureShow(const Json& manifest, const fs::path& folder, ScreenSize screen, const EffectFramesMean& frames) {
  return Measure(FactsOf(manifest, folder), manifest, folder, screen, frames);
}

FitResult FitToMusic(Json& manifest, const fs::path& folder, const FitRequest& request) {
  const ShowFacts facts = FactsOf(manifest, folder);
  FitResult result;
  result.before = Measure(facts, manifest, folder, request.screen, request.frames);
  // The music checks guarantee every track's length is known, so music_ms is set below.
  if (result.before.tracks.empty()) throw StudioError(422, "The show has no music to fit to: add a track first.");
  for (const auto& t : result.before.tracks) {
    if (!t.ms) throw StudioError(422, t.name + ": its length cannot be read from the file, so the show cannot be fitted to it.");
  }
  std::vector<size_t> chosen;
  if (request.items) {
    for (size_t i : *request.items) {
      if (i >= facts.items.size()) throw StudioError(400, "There is no item " + std::to_string(i + 1) + ".");
    }
    chosen = *request.items;
    std::sort(chosen.begin(), chosen.end());
    chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());
  } else {
    for (size_t i = 0; i < facts.items.size(); ++i) chosen.push_back(i);
  }
  // Clips are removed after the item numbers are checked, so choosing only clips ends in the 400
  // below.
  std::erase_if(chosen, [&](size_t i) { return facts.items[i].clip; });
  if (chosen.empty()) throw StudioError(400, "Choose at least one picture: clips keep their own length.");

  // What the chosen pictures' own times must fill: the music less
  // everything else (transitions, clips and the other items).
  int64_t own_ms = 0;
  for (size_t i : chosen) own_ms += facts.items[i].seconds * 1000;
  // Everything the chosen pictures do not own: transitions, clips and unchosen items.
  const int64_t fixed_ms = static_cast<int64_t>(result.before.show_ms) - own_ms;
  // E.g. 125400 ms of music against 30000 ms fixed leaves round(95.4) = 95 seconds to share.
  const int64_t target = static_cast<int64_t>(
      std::llround(static_cast<double>(static_cast<int64_t>(*result.before.music_ms) - fixed_ms) / 1000.0));
  std::vector<double> weights;
  // Weighted fitting uses each picture's current seconds, at least 1, so a zero-time item still
  // gets a share.
  for (size_t i : chosen) weights.push_back(request.weighted ? static_cast<double>(std::max<int64_t>(facts.items[i].seconds, 1)) : 1.0);
  const std::vector<int64_t> seconds = Share(target, weights, PanelState::kMinSeconds, PanelState::kMaxSeconds);

  // Not null here: a non-empty choice means FactsOf found an items array.
  Json* items = manifest.Find("items");
  int64_t total = 0;
  for (size_t k = 0; k < chosen.size(); ++k) {
    const size_t i = chosen[k];
    total += seconds[k];
    Json& item = items->items()[i];
    const Json* own = item.is_object() ? item.Find("seconds") : nullptr;
    // An item is only rewritten, and listed as changed, when its stored time differs from its new
    // one.
    if (own == nullptr || !own->is_number() || own->as_int(-1) != seconds[k]) {
      SetSeconds(item, seconds[k]);
      result.changed.push_back(i);
    }
  }
  // Differs whenever the bounds or leftover rounding kept the shares from summing to the target.
  result.clamped = total != target;
  // Measured again from the rewritten manifest, so the answer reflects the times actually stored.
  result.after = MeasureShow(manifest, folder, request.screen, request.frames);
  return result;
}

Json ShowTimeJson(const ShowTime& time) {
  Json tracks = Json::Array();
  for (const auto& t : time.tracks)
    tracks.Push({{"name", Json(t.name)}, {"duration_ms", t.ms ? Json(*t.ms) : Json()}});
  Json items = Json::Array();
  // Unknown lengths are sent as JSON null rather than 0.
  for (const auto& ms : time.item_ms) items.Push(ms ? Json(*ms) : Json());
  Json clips = Json::Array();
  for (const auto& c : time.unknown_clips) clips.Push(Json(c));
  return {{"show_ms", Json(time.show_ms)},
          {"music_ms", time.music_ms ? Json(*time.music_ms) : Json()},
          {"transition_ms", Json(time.transition_ms)},
          {"transitions", Json(static_cast<uint64_t>(time.transitions))},
          {"items_ms", std::move(items)},
          {"tracks", std::move(tracks)},
          {"unknown_clips", std::move(clips)}};
}

}  // namespace lf::studio
