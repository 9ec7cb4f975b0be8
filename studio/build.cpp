/*
 * Builds a screen saver file from the project's manifest on one background thread. Start checks
 * the manifest and its files, picks a player and the output path, resets the status, and launches
 * Run. Run packs the file, stores each progress step and publishes it. At the end it records the
 * result, error or cancellation and sends exactly one final event. mutex_ guards the status
 * fields, and thread_mutex_ orders Start against Wait so that the thread is joined only once.
 */
#include "studio/build.h"

#include "author/pack.h"
#include "author/pack_report.h"
#include "base/cancel.h"
#include "payload/byte_source.h"
#include "payload/path_text.h"
#include "payload/reader.h"
#include "studio/events.h"
#include "studio/project.h"

namespace lf::studio {

namespace fs = std::filesystem;

namespace {

// Thrown from the progress report to end a build; the writer removes its
// temporary file on the way out. Not a std::exception, so that no guard
// takes it for a failure.
struct BuildCancelled {};

// A file that cannot be opened or has no trailer counts as not a screen saver, and Start will not
// overwrite it.
bool IsScreenSaver(const fs::path& file) {
  try {
    FileSource source(file);
    return ReadTrailer(source).has_value();
  } catch (const SourceError&) {
    return false;
  }
}

// The manifest's non-empty title is used first. Otherwise the manifest name's stem is used, so
// "holiday.json" gives "holiday".
std::string TitleOf(const Json& manifest, const std::string& name) {
  if (const Json* t = manifest.Find("title"); t != nullptr && t->is_string() && !t->text().empty()) return t->text();
  return PathText(PathFromText(name).stem());
}

}  // namespace

std::string FileNameOfTitle(const std::string& title) {
  std::string out;
  for (const char c : title) {
    const auto u = static_cast<unsigned char>(c);
    // The check is on the unsigned byte, so UTF-8 bytes above 0x7F are kept and only control
    // characters and reserved characters are replaced. For example, "  My: Show. " becomes "My_
    // Show".
    const bool bad = u < 0x20 || std::string_view("<>:\"/\\|?*").find(c) != std::string_view::npos;
    out += bad ? '_' : c;
  }
  while (!out.empty() && (out.back() == '.' || out.back() == ' ')) out.pop_back();
  while (!out.empty() && out.front() == ' ') out.erase(out.begin());
  return out.empty() ? "screensaver" : out;
}

std::optional<author::BoxSize> ParseBoxSize(const std::string& text) {
  const size_t x = text.find_first_of("xX");
  // The 11-character limit leaves at most 9 digits on one side, which fits int32_t. "3840x2160"
  // gives 3840 by 2160. A second x fails the digit check.
  if (x == std::string::npos || x == 0 || x + 1 >= text.size() || text.size() > 11) return std::nullopt;
  author::BoxSize size;
  for (size_t i = 0; i < text.size(); ++i) {
    if (i == x) continue;
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    int32_t& side = i < x ? size.width : size.height;
    side = side * 10 + (text[i] - '0');
  }
  if (size.width < 1 || size.height < 1 || size.width > kMaxBitmapSide || size.height > kMaxBitmapSide)
    return std::nullopt;
  return size;
}

Builder::Builder(EventHub& events, std::vector<fs::path> players)
    : Builder([&events](const char* type, Json data) { events.Publish(type, WriteJson(data)); }, std::move(players)) {}

Builder::Builder(BuildReporter reporter, std::vector<fs::path> players)
    : reporter_(std::move(reporter)), players_(std::move(players)) {}

Builder::~Builder() {
  // The flag is raised first, so joining waits only until the build's next progress report.
  Cancel();
  Wait();
}

void Builder::Wait() {
  std::lock_guard lock(thread_mutex_);
  if (thread_.joinable()) thread_.join();
}

void Builder::Cancel() { cancel_ = true; }

Json Builder::Status() const {
  std::lock_guard lock(mutex_);
  return {{"running", Json(running_.load())},
          {"progress", progress_},
          {"result", result_},
          {"error", error_.empty() ? Json() : Json(error_)},
          {"cancelled", Json(cancelled_)}};
}

void Builder::Publish(const char* type, Json data) { reporter_(type, std::move(data)); }

fs::path Builder::Start(const Json& manifest, const fs::path& folder, const std::string& name,
                        const BuildOptions& options) {
  std::lock_guard thread_lock(thread_mutex_);
  // A finished thread that has not been joined yet is joined here before a new one is started.
  if (running_) throw StudioError(409, "A build is running already.");
  if (thread_.joinable()) thread_.join();
  // As the studio writes the manifest, so that positions in messages match the file.
  const std::string text = WriteJson(manifest, true);
  // Refused before anything starts: what `pack` would refuse in the manifest
  // and its files.
  try {
    // A PackError here means the project cannot be packed, so the request gets 400.
    author::CheckContentFiles(author::SpecFromManifestText(text, folder, name, {}));
  } catch (const author::PackError& e) {
    throw StudioError(400, e.what());
  }
  std::optional<fs::path> player;
  // The first path that exists as a regular file is used as the player. If none does, the request
  // gets 500.
  for (const auto& p : players_) {
    std::error_code ec;
    if (fs::is_regular_file(p, ec)) {
      player = p;
      break;
    }
  }
  if (!player) throw StudioError(500, author::NoPlayerText(players_));
  fs::path output = options.output ? *options.output : fs::path(PathFromText(FileNameOfTitle(TitleOf(manifest, name))));
  if (output.is_relative()) output = folder / output;
  // A relative output is placed inside the project folder. The path is then normalised and given
  // the .scr extension.
  output = author::WithScrExtension(output.lexically_normal());
  std::error_code ec;
  if (!fs::is_directory(output.parent_path(), ec))
    throw StudioError(400, PathText(output.parent_path()) + ": no such folder");
  // An existing file is replaced only if it is a screen saver.
  if (fs::exists(output, ec) && !IsScreenSaver(output))
    throw StudioError(409, PathText(output) + ": already exists and is not a screen saver; it is left as it is: "
                                              "choose another name");
  {
    // The status is cleared before running_ is set, so the new run never reports the previous
    // run's result.
    std::lock_guard lock(mutex_);
    progress_ = Json();
    result_ = Json();
    error_.clear();
    cancelled_ = false;
  }
  cancel_ = false;
  running_ = true;
  // The thread captures copies of every argument, because the caller's references do not outlive
  // Start.
  thread_ = std::thread([this, text, folder, name, p = *player, output, options] {
    Run(text, folder, name, p, output, options);
  });
  return output;
}

void Builder::Run(const std::string& text, fs::path folder, std::string name, fs::path player, fs::path output,
                  BuildOptions options) {
  Json result, failure;
  bool cancelled = false;
  try {
    PayloadSpec contents = author::SpecFromManifestText(text, folder, name, {});
    std::string& title = contents.extra[ExtraString::kTitle];
    // An empty title falls back to the manifest name's stem, checked against the length limit for
    // extra strings.
    if (title.empty()) title = author::PayloadText(PathText(PathFromText(name).stem()), kExtraStringMax, "title");
    // The player and the other sections count as steps; items are what a person counts.
    const size_t items = contents.images.size();
    auto report = [&](const WriteProgress& step) {
      // Step 1 is the player, so with 10 items, done equal to 4 means 3 items are done. The count
      // is capped at the number of items.
      const size_t items_done = step.done <= 1 ? 0 : std::min(items, step.done - 1);
      Json p = {{"items_done", Json(static_cast<uint64_t>(items_done))},
                {"items_total", Json(static_cast<uint64_t>(items))},
                {"bytes_done", Json(step.bytes_done)},
                {"bytes_total", Json(step.bytes_total)},
                {"steps_done", Json(static_cast<uint64_t>(step.done))},
                {"steps_total", Json(static_cast<uint64_t>(step.total))},
                {"label", Json(step.label)}};
      {
        std::lock_guard lock(mutex_);
        progress_ = p;
      }
      Publish("build", std::move(p));
    };
    author::StoreOptions store;
    store.max_size = options.max_size;
    std::vector<std::string> said;
    author::PackListener listener;
    WriteProgress last;
    listener.progress = [&](const WriteProgress& step) {
      // Cancellation is checked at each progress report. The throw unwinds out of PackSaver.
      if (cancel_) throw BuildCancelled();
      last = step;
      report(step);
    };
    listener.warning = [&](const std::string& w) { said.push_back(w); };
    // An empty first report tells listeners that the build has begun before packing starts.
    report({});
    const author::PackResult r = author::PackSaver(contents, player, output, listener, store);
    // Each step is reported as it starts: the last one has ended too.
    last.done = last.total;
    last.bytes_done = last.bytes_total;
    last.label.clear();
    report(last);
    Json warnings = Json::Array();
    const auto payload = static_cast<uint64_t>(r.layout.file_length - r.layout.payload_start);
    for (const auto& w : said) {
      Json warning = {{"message", Json(w)}};
      // Each warning suggests a size limit only when none was given and the payload is larger than
      // kLargePayloadBytes.
      if (!options.max_size && payload > author::kLargePayloadBytes) warning.Set("max_size", Json("3840x2160"));
      warnings.Push(std::move(warning));
    }
    result = {{"path", Json(PathText(r.output))},
              {"bytes", Json(static_cast<uint64_t>(r.layout.file_length))},
              {"items", Json(static_cast<uint64_t>(contents.images.size()))},
              {"summary", Json(author::PackSummary(contents, r))},
              {"warnings", std::move(warnings)}};
  } catch (const BuildCancelled&) {
    cancelled = true;
  } catch (const std::bad_alloc&) {
    failure = Json("There is not enough memory to build this screen saver.");
  } catch (const std::exception& e) {
    failure = Json(e.what());
  } catch (const Abandoned&) {
    cancelled = true;
  }
  {
    std::lock_guard lock(mutex_);
    result_ = result;
    error_ = failure.is_string() ? failure.text() : "";
    cancelled_ = cancelled;
    // running_ is cleared in the same lock as the outcome, so a Status read after the final event
    // sees that outcome.
    running_ = false;
  }
  if (cancelled) {
    Publish("build-cancelled", Json::Object());
  } else if (failure.is_string()) {
    Publish("build-error", {{"error", failure}});
  } else {
    Publish("result", result);
  }
}

}  // namespace lf::studio
