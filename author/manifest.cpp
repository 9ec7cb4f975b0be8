// The JSON manifest of `lumaframer pack`. Its fields are described in the
// README; every field is checked against what the player accepts, and an
// error names the manifest, the position of the value and the field.

#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "author/file_kinds.h"
#include "author/json.h"
#include "author/manifest.h"
#include "author/name_title.h"
#include "author/pack.h"
#include "payload/path_text.h"
#include "payload/web_address.h"

namespace lf::author {

namespace fs = std::filesystem;

namespace {

// A value named by one of these words, or given as its number.
struct Word {
  // The spelling used in the manifest, matched exactly, case included.
  std::string_view word;
  // The number stored in the payload for that word.
  int32_t value;
};

constexpr Word kOrders[] = {{"sequential", 0}, {"random", 1}, {"mixed", 2}};
constexpr Word kSizeModes[] = {{"fit", 0}, {"stretch", 1}, {"center", 2}, {"random", 3}};
constexpr Word kPictureModes[] = {{"tile", 0}, {"fit", 1}, {"center", 2}};
constexpr Word kPositions[] = {{"top-left", 0},    {"top-right", 1},    {"top-center", 2}, {"bottom-left", 3},
                               {"bottom-right", 4}, {"bottom-center", 5}, {"center", 6}};
// These are single bits, so a style list combines them: ["bold", "italic"] gives 2 | 4 = 6, and
// the range 0 to 15 covers every combination of the four.
constexpr Word kStyles[] = {{"underline", 1}, {"bold", 2}, {"italic", 4}, {"strikeout", 8}};

// A number is taken as it is within min to max, a range that may reach beyond the words: an item's
// size_mode accepts -1. A string must equal one word exactly; otherwise the error lists every
// word, so "randm" for display_order reports known: sequential, random, mixed.
template <size_t N>
int32_t WordOrNumber(const JsonValue& v, const Word (&words)[N], int32_t min, int32_t max) {
  if (v.is_number()) return static_cast<int32_t>(v.AsInt(min, max));
  if (!v.is_string()) v.Fail("expected a name or a number");
  std::string known;
  for (const auto& w : words) {
    if (v.AsString() == w.word) return w.value;
    known += (known.empty() ? "" : ", ") + std::string(w.word);
  }
  v.Fail("unknown value \"" + v.AsString() + "\" (known: " + known + ")");
}

// "#RRGGBB" or a GDI colour number; the payload keeps 0x00BBGGRR.
int32_t Colour(const JsonValue& v) {
  // A number is stored unchanged, as any 32-bit value.
  if (v.is_number()) return static_cast<int32_t>(v.AsInt(INT32_MIN, INT32_MAX));
  const std::string& s = v.AsString();
  auto hex = [&](size_t i) {
    int out = 0;
    for (size_t k = i; k < i + 2; ++k) {
      const char c = s[k];
      const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
      if (d < 0) v.Fail("expected a colour as \"#RRGGBB\"");
      out = out * 16 + d;
    }
    return out;
  };
  // The length and the '#' are checked before hex is first called, so s[1] to s[6] exist whenever
  // it runs.
  if (s.size() != 7 || s[0] != '#') v.Fail("expected a colour as \"#RRGGBB\"");
  // Red lands in the low byte: "#FF8000" gives 0xFF | 0x80 << 8 | 0x00 << 16 = 0x000080FF.
  return hex(1) | hex(3) << 8 | hex(5) << 16;
}

// Runs one check of a manifest's part: when reading, the first problem is
// thrown; when collecting, each is noted and the next part is read.
using CheckFn = std::function<void(const std::function<void()>&)>;

// The reading mode runs the check directly, so its first JsonError leaves the whole read.
void Throwing(const std::function<void()>& f) { f(); }

// Checks that an object holds only known members.
void OnlyKnown(const JsonValue& object, std::initializer_list<std::string_view> known, const std::string& where,
               const CheckFn& check = Throwing) {
  // Each unknown member is reported at its value's position, not its key's, because
  // ManifestProblems finds a problem's member path from the position where a value starts.
  for (const auto& member : object.AsObject()) {
    // Named, not bound: clang before 16 cannot capture a structured binding in a lambda.
    const auto& key = member.first;
    const auto& value = member.second;
    bool ok = false;
    for (auto k : known) ok = ok || k == key;
    if (!ok) {
      std::string list;
      for (auto k : known) list += (list.empty() ? "" : ", ") + std::string(k);
      check([&] { throw JsonError(value.at(), where + "unknown field \"" + key + "\" (known: " + list + ")"); });
    }
  }
}

// The header settings: manifest name and how it is read into the header.
struct Setting {
  std::string_view key;
  std::function<void(const JsonValue&, PayloadHeader&)> read;
};

// Int, Flag, Named and Color each build a reader that writes through a pointer to one header
// member. The range given here is the one AsInt enforces for that setting.
std::function<void(const JsonValue&, PayloadHeader&)> Int(int32_t PayloadHeader::*m, int32_t min, int32_t max) {
  return [m, min, max](const JsonValue& v, PayloadHeader& h) { h.*m = static_cast<int32_t>(v.AsInt(min, max)); };
}
std::function<void(const JsonValue&, PayloadHeader&)> Flag(bool PayloadHeader::*m) {
  return [m](const JsonValue& v, PayloadHeader& h) { h.*m = v.AsBool(); };
}
template <size_t N>
std::function<void(const JsonValue&, PayloadHeader&)> Named(int32_t PayloadHeader::*m, const Word (&words)[N],
                                                             int32_t min, int32_t max) {
  // `words` is captured by reference; the Word tables are arrays at namespace scope, so they
  // outlive the stored functions.
  return [m, &words, min, max](const JsonValue& v, PayloadHeader& h) { h.*m = WordOrNumber(v, words, min, max); };
}
std::function<void(const JsonValue&, PayloadHeader&)> Color(int32_t PayloadHeader::*m) {
  return [m](const JsonValue& v, PayloadHeader& h) { h.*m = Colour(v); };
}

const std::vector<Setting>& Settings() {
  // Built once, on first use. A key is the manifest's name, which need not match the header member
  // it writes: size_mode writes stretch, and shuffle writes shuffle_melody.
  static const std::vector<Setting> settings = {
      {"seconds", Int(&PayloadHeader::seconds, 1, 3600)},
      {"display_order", Named(&PayloadHeader::display_order, kOrders, 0, 2)},
      {"size_mode", Named(&PayloadHeader::stretch, kSizeModes, 0, 3)},
      {"desktop_start", Flag(&PayloadHeader::desktop_start)},
      {"loop", Flag(&PayloadHeader::loop)},
      {"mute", Flag(&PayloadHeader::mute)},
      {"shuffle", Flag(&PayloadHeader::shuffle_melody)},
      {"play_one_random", Flag(&PayloadHeader::play_one_random)},
      {"intro_item", Flag(&PayloadHeader::intro_item)},
      {"effect_speed", Int(&PayloadHeader::effect_speed, 1, 10)},
      {"exit_mouse_move", Flag(&PayloadHeader::exit_mouse_move)},
      {"exit_mouse_button", Flag(&PayloadHeader::exit_mouse_button)},
      {"exit_keyboard", Flag(&PayloadHeader::exit_keyboard)},
      {"hide_general_tab", Flag(&PayloadHeader::hide_general_tab)},
      {"hide_position_tab", Flag(&PayloadHeader::hide_position_tab)},
      {"hide_effects_tab", Flag(&PayloadHeader::hide_effects_tab)},
      {"hide_sound_tab", Flag(&PayloadHeader::hide_sound_tab)},
      {"hide_behavior_tab", Flag(&PayloadHeader::hide_behavior_tab)},
  };
  return settings;
}

const std::vector<Setting>& BackgroundSettings() {
  // The settings accepted inside "background". Its "picture" member is read by Background itself.
  static const std::vector<Setting> settings = {
      {"color1", Color(&PayloadHeader::back_color1)},
      {"color2", Color(&PayloadHeader::back_color2)},
      {"gradient", Int(&PayloadHeader::gradient_style, 0, 8)},
      {"random_colors", Flag(&PayloadHeader::random_colors)},
      {"random_gradient", Flag(&PayloadHeader::random_gradient)},
      {"per_item", Flag(&PayloadHeader::background_per_item)},
      {"picture_mode", Named(&PayloadHeader::background_picture_mode, kPictureModes, 0, 2)},
  };
  return settings;
}

// Each member goes through `check`, so when problems are collected one bad setting does not hide
// the next. Keys in `also` are let through unread for the caller; any other key is an unknown
// field, and its message lists the table's keys followed by `also`.
void ReadSettings(const JsonValue& object, const std::vector<Setting>& table, const std::string& where,
                  PayloadHeader& header, std::initializer_list<std::string_view> also = {},
                  const CheckFn& check = Throwing) {
  for (const auto& member : object.AsObject()) {
    const auto& key = member.first;
    const auto& value = member.second;
    bool done = false;
    for (const auto& s : table) {
      if (s.key != key) continue;
      check([&] { s.read(value, header); });
      done = true;
    }
    for (auto k : also) done = done || k == key;
    if (done) continue;
    std::string list;
    for (const auto& s : table) list += (list.empty() ? "" : ", ") + std::string(s.key);
    for (auto k : also) list += ", " + std::string(k);
    check([&] { throw JsonError(value.at(), where + "unknown field \"" + key + "\" (known: " + list + ")"); });
  }
}

class ManifestReader {
 public:
  // With `problems`, every problem is noted there and reading goes on.
  ManifestReader(const fs::path& base, const PackOverrides& overrides, std::vector<JsonError>* problems = nullptr)
      : base_(base), overrides_(overrides), problems_(problems) {
    // Without a problem list, check_ keeps its Throwing default.
    if (problems_ != nullptr) check_ = [this](const std::function<void()>& f) { Note(f); };
  }

  PayloadSpec Read(const JsonValue& root) {
    // This runs outside check_, so a document that is not an object throws even when problems are
    // collected; ManifestProblems catches that throw itself.
    root.AsObject();
    OnlyKnown(root, {"title", "author", "website", "exit_link", "banner_link", "f1_link", "readme", "effects",
                     "settings", "background", "preview", "banner", "masks", "music", "items"},
              "", check_);
    // The default picture mode is 1 ("fit" in kPictureModes). It is set before the background
    // block is read, so a value in the manifest overrides it.
    spec_.header.background_picture_mode = 1;
    Text(root, "title", ExtraString::kTitle);
    Text(root, "author", ExtraString::kAuthor);
    Link(root, "website", ExtraString::kWebsite);
    Link(root, "exit_link", ExtraString::kExitlink);
    Link(root, "banner_link", ExtraString::kBannerlink);
    Link(root, "f1_link", ExtraString::kF1link);
    Text(root, "readme", ExtraString::kReadme);
    // Effects runs even when "effects" is absent, which fills in the default list.
    check_([&] { Effects(root.Find("effects")); });
    if (const auto* s = root.Find("settings"))
      check_([&] { ReadSettings(*s, Settings(), "settings: ", spec_.header, {}, check_); });
    if (const auto* b = root.Find("background")) check_([&] { Background(*b); });
    if (const auto* p = root.Find("preview")) check_([&] { spec_.preview = File(*p, Use::kPreview); });
    if (const auto* b = root.Find("banner")) check_([&] { spec_.banner = File(*b, Use::kBanner); });
    // Masks are read before items, because Item refuses a mask index that is not below the number
    // of masks read so far.
    if (const auto* masks = root.Find("masks")) {
      check_([&] {
        for (const auto& m : masks->AsArray()) {
          // Kept when it has a problem, so that the items' mask numbers still count right.
          PayloadSpec::Mask mask;
          check_([&] {
            mask.data = File(m, Use::kMask);
            mask.record.mask_format = *MaskFormatOf(PathText(mask.data.file.extension()));
          });
          spec_.masks.push_back(std::move(mask));
        }
      });
    }
    if (const auto* music = root.Find("music")) {
      check_([&] {
        for (const auto& t : music->AsArray()) {
          // Unlike a mask, a track with a problem is not added to the list.
          check_([&] {
            PayloadSpec::Media track;
            track.data = File(t, Use::kMusic);
            track.record.ext = PathText(track.data.file.extension());
            spec_.music.push_back(std::move(track));
          });
        }
      });
    }
    const JsonValue* items = root.Find("items");
    check_([&] {
      // A missing list is reported at the root object's position. The empty check comes after the
      // loop, so "items": [] is reported at the list itself.
      if (items == nullptr) root.Fail("the manifest names no items (\"items\": [...])");
      for (const auto& item : items->AsArray()) check_([&] { Item(item); });
      if (items->AsArray().empty()) items->Fail("items: the list is empty");
    });
    // Overrides come last, so they replace what the manifest set; override music is added after
    // the manifest's own tracks.
    ApplyOverrides();
    return std::move(spec_);
  }

 private:
  // Only JsonError is caught; any other exception still leaves the whole read.
  void Note(const std::function<void()>& f) {
    try {
      f();
    } catch (const JsonError& e) {
      problems_->push_back(e);
    }
  }

  void Text(const JsonValue& root, std::string_view key, ExtraString field) {
    const JsonValue* v = root.Find(key);
    if (v == nullptr) return;
    // A PackError from PayloadText is rethrown as a JsonError at the value, so it carries a
    // position and is collected like any other problem.
    check_([&] {
      try {
        spec_.extra[field] = PayloadText(v->AsString(), kExtraStringMax, std::string(key));
      } catch (const PackError& e) {
        v->Fail(e.what());
      }
    });
  }

  // A link the player would never open is refused here rather than stored
  // to do nothing; the web site may leave out its http://, as the player
  // adds it.
  void Link(const JsonValue& root, std::string_view key, ExtraString field) {
    // Text stores the value first, and the check below reads back what it stored; an absent or
    // empty link is not checked further.
    Text(root, key, field);
    const JsonValue* v = root.Find(key);
    const std::string& text = spec_.extra[field];
    if (v == nullptr || text.empty()) return;
    const bool website = field == ExtraString::kWebsite;
    // A website that already names a scheme is refused when WebsiteAddress would change it.
    // Without "://" it is judged in the form WebsiteAddress gives it. Other links must be openable
    // exactly as written.
    const bool other_scheme = website && text.find("://") != std::string::npos && WebsiteAddress(text) != text;
    const bool openable = !other_scheme && IsOpenableWebAddress(website ? WebsiteAddress(text) : text);
    if (!openable) check_([&] { v->Fail(std::string(key) + ": not a web address (http:// or https://)"); });
  }

  void Effects(const JsonValue* v) {
    // The effect list is stored as one byte per effect number.
    std::string& out = spec_.extra[ExtraString::kEffect];
    out.clear();
    if (v == nullptr || (v->is_string() && v->AsString() == "all")) {
      // When "effects" is absent or "all", every number from 1 to 116 is stored, in order.
      for (int n = 1; n <= 116; ++n) out += static_cast<char>(n);
      return;
    }
    if (v->is_string() && v->AsString() == "none") return;
    if (!v->is_array()) v->Fail("effects: expected \"all\", \"none\" or a list of effect numbers 1 to 116");
    std::set<int> chosen;
    // A std::set sorts the numbers and drops repeats, so [5, 3, 5] stores the bytes 3 and 5. Each
    // entry must be a whole number from 1 to 116.
    for (const auto& e : v->AsArray()) chosen.insert(static_cast<int>(e.AsInt(1, 116)));
    for (int n : chosen) out += static_cast<char>(n);
  }

  // Shared by every file field. A name that is not a string, or is empty, is refused; a relative
  // name is resolved against the manifest's folder; and the extension must suit `use`, with
  // AcceptedExtension's reason given when it does not. The label is the resolved path.
  ItemData File(const JsonValue& v, Use use) {
    if (!v.is_string()) v.Fail(std::string(UseName(use)) + ": expected a file name");
    const std::string& text = v.AsString();
    if (text.empty()) v.Fail(std::string(UseName(use)) + ": empty file name");
    fs::path p = PathFromText(text);
    if (p.is_relative()) p = base_ / p;
    std::string why;
    if (!AcceptedExtension(p, use, &why)) v.Fail(PathText(p) + ": " + why);
    ItemData d = ItemData::FromFile(p);
    d.label = PathText(p);
    return d;
  }

  void Background(const JsonValue& b) {
    // "picture" is passed as known so that ReadSettings does not call it unknown. It is read here
    // as a file, and its extension is stored in the header.
    ReadSettings(b, BackgroundSettings(), "background: ", spec_.header, {"picture"}, check_);
    if (const auto* p = b.Find("picture")) {
      check_([&] {
        spec_.background = File(*p, Use::kBackground);
        spec_.header.background_ext = PathText(spec_.background->file.extension());
      });
    }
  }

  // An item is either a file name or an object with "file". A missing "file" throws straight out
  // of Item, so that item's later members are not read.
  void Item(const JsonValue& v) {
    PayloadSpec::Media m;
    const JsonValue* file = &v;
    if (v.is_object()) {
      OnlyKnown(v, {"file", "seconds", "size_mode", "mask", "caption"}, "item: ", check_);
      file = v.Find("file");
      if (file == nullptr) v.Fail("item: no \"file\"");
      if (const auto* s = v.Find("seconds"))
        check_([&] { m.record.item_seconds = static_cast<int32_t>(s->AsInt(0, 86400)); });
      if (const auto* s = v.Find("size_mode"))
        check_([&] { m.record.item_size_mode = WordOrNumber(*s, kSizeModes, -1, 3); });
      if (const auto* s = v.Find("mask")) {
        check_([&] {
          // -1 is allowed, and any index from the number of masks upward is refused: with two
          // masks, "mask": 2 gives "mask 2 is out of range (the manifest has 2 masks)".
          const auto index = s->AsInt(-1, INT32_MAX);
          const size_t masks = spec_.masks.size();
          if (index >= static_cast<int64_t>(masks))
            s->Fail("mask " + std::to_string(index) + " is out of range (the manifest has " + std::to_string(masks) +
                    (masks == 1 ? " mask)" : " masks)"));
          m.record.mask_index = static_cast<int32_t>(index);
        });
      }
      if (const auto* c = v.Find("caption")) check_([&] { Caption(*c, m.record); });
    }
    if (!file->is_string()) file->Fail("item: expected a file name");
    const std::string& text = file->AsString();
    fs::path p = PathFromText(text);
    if (p.is_relative()) p = base_ / p;
    // The name is resolved here only to choose its use. A video extension makes the item a video;
    // anything else is checked as a picture, so an unknown extension is reported against pictures.
    const bool video = AcceptedExtension(p, Use::kVideo).has_value();
    m.data = File(*file, video ? Use::kVideo : Use::kPicture);
    m.record.ext = PathText(m.data.file.extension());
    spec_.images.push_back(std::move(m));
  }

  void Caption(const JsonValue& c, MediaItem& r) {
    OnlyKnown(c, {"text", "font", "size", "style", "color", "back_color", "position", "margin", "transparent",
                  "multi_line", "shadow"},
              "caption: ", check_);
    // These defaults are set before any member is read, so only members that are given, and read
    // without a problem, change them: size 24, white text, back colour 0, position 5
    // ("bottom-center") and margin 10.
    r.caption_size = 24;
    r.caption_color = 0x00FFFFFF;
    r.caption_back_color = 0;
    r.caption_position = 5;
    r.caption_margin = 10;
    auto text = [&](std::string_view key, std::string& out) {
      if (const auto* v = c.Find(key)) {
        try {
          out = PayloadText(v->AsString(), kShortStringMax, "caption " + std::string(key));
        } catch (const PackError& e) {
          v->Fail(e.what());
        }
      }
    };
    // Each member on its own: one problem does not hide the next.
    auto member = [&](std::string_view key, const std::function<void(const JsonValue&)>& read) {
      if (const auto* v = c.Find(key)) check_([&] { read(*v); });
    };
    // Both text members use the text lambda, which looks the key up again and rethrows a PackError
    // from PayloadText as a JsonError at the value.
    member("text", [&](const JsonValue&) { text("text", r.caption_text); });
    member("font", [&](const JsonValue&) { text("font", r.caption_font); });
    member("size", [&](const JsonValue& v) { r.caption_size = static_cast<int32_t>(v.AsInt(1, 1000)); });
    member("style", [&](const JsonValue& v) {
      if (v.is_number()) {
        r.caption_style = static_cast<int32_t>(v.AsInt(0, 15));
      } else {
        r.caption_style = 0;
        // The listed styles are ORed together starting from 0, so words and numbers can be mixed
        // and a repeated style changes nothing.
        for (const auto& s : v.AsArray()) r.caption_style |= WordOrNumber(s, kStyles, 0, 15);
      }
    });
    member("color", [&](const JsonValue& v) { r.caption_color = Colour(v); });
    member("back_color", [&](const JsonValue& v) { r.caption_back_color = Colour(v); });
    member("position", [&](const JsonValue& v) { r.caption_position = WordOrNumber(v, kPositions, 0, 6); });
    member("margin", [&](const JsonValue& v) { r.caption_margin = static_cast<int32_t>(v.AsInt(0, 10000)); });
    member("transparent", [&](const JsonValue& v) { r.caption_transparent = v.AsBool(); });
    member("multi_line", [&](const JsonValue& v) { r.caption_multi_line = v.AsBool(); });
    member("shadow", [&](const JsonValue& v) { r.caption_shadow = v.AsBool(); });
  }

  void ApplyOverrides() {
    // Override files are taken with ItemData::FromFile directly, and the background's extension
    // comes from the override path. The title still goes through PayloadText.
    if (overrides_.title) spec_.extra[ExtraString::kTitle] = PayloadText(*overrides_.title, kExtraStringMax, "title");
    if (overrides_.preview) spec_.preview = ItemData::FromFile(*overrides_.preview);
    if (overrides_.background) {
      spec_.background = ItemData::FromFile(*overrides_.background);
      spec_.header.background_ext = PathText(overrides_.background->extension());
    }
    for (const auto& track : overrides_.music) {
      PayloadSpec::Media m;
      m.record.ext = PathText(track.extension());
      m.data = ItemData::FromFile(track);
      spec_.music.push_back(std::move(m));
    }
  }

  fs::path base_;
  const PackOverrides& overrides_;
  std::vector<JsonError>* problems_;
  CheckFn check_ = Throwing;
  PayloadSpec spec_;
};

// Where each value of a document starts, as the member path an author knows.
void MapPaths(const JsonValue& v, const std::string& path, std::map<std::pair<int, int>, std::string>& out) {
  // Maps each value's start, as (line, column), to its member path: keys are joined by '.' and
  // elements written as [i], as in items[0].caption.color. The root's path is empty.
  out.emplace(std::pair(v.at().line, v.at().column), path);
  if (v.is_object()) {
    for (const auto& [key, value] : v.AsObject()) MapPaths(value, path.empty() ? key : path + "." + key, out);
  } else if (v.is_array()) {
    const auto& items = v.AsArray();
    for (size_t i = 0; i < items.size(); ++i) MapPaths(items[i], path + "[" + std::to_string(i) + "]", out);
  }
}

}  // namespace

// The reading mode, which stops at the first problem. A JsonError becomes a PackError prefixed
// with the manifest's name, such as "name:3:7: message", because the JsonError's message already
// begins with its position.
PayloadSpec SpecFromManifestText(std::string_view text, const fs::path& base_folder, const std::string& name,
                                 const PackOverrides& overrides) {
  try {
    const JsonValue root = ParseJson(text);
    ManifestReader reader(base_folder, overrides);
    return reader.Read(root);
  } catch (const JsonError& e) {
    throw PackError(name + ":" + e.what());
  }
}

// Collects problems instead of stopping at the first. A syntax error returns just that one
// problem, with no path, since nothing can be read after it.
std::vector<ManifestProblem> ManifestProblems(std::string_view text, const fs::path& base_folder) {
  JsonValue root;
  try {
    root = ParseJson(text);
  } catch (const JsonError& e) {
    return {{"", e.what()}};
  }
  std::map<std::pair<int, int>, std::string> paths;
  MapPaths(root, "", paths);
  std::vector<JsonError> found;
  // No overrides are applied, so the problems found are the manifest's own.
  const PackOverrides none;
  PayloadSpec contents;
  try {
    contents = ManifestReader(base_folder, none, &found).Read(root);
  } catch (const JsonError& e) {  // the document is not an object
    found.push_back(e);
  }
  std::vector<ManifestProblem> out;
  for (const auto& e : found) {
    const auto at = paths.find(std::pair(e.at().line, e.at().column));
    const std::string what = e.what();
    // Each problem's path is looked up by the position it was thrown at, and the "line:column: "
    // prefix (ToString plus ": ") is cut from its message. A position where no value starts gets
    // an empty path.
    out.push_back({at == paths.end() ? "" : at->second, what.substr(e.at().ToString().size() + 2)});
  }
  // The rules over the whole screen saver, without its files: `pack` checks
  // those when it writes, and they are each shown by their own path.
  for (auto& m : contents.images) m.data = {};
  for (auto& m : contents.masks) m.data = {};
  for (auto& m : contents.music) m.data = {};
  contents.preview.reset();
  contents.banner.reset();
  contents.background.reset();
  try {
    // This throws at its first problem, so at most one whole-saver problem is added. Its path is
    // "settings" or "effects" when the message begins with that word and ": ", and empty
    // otherwise.
    CheckContentFiles(contents);
  } catch (const PackError& e) {
    const std::string what = e.what();
    const size_t colon = what.find(": ");
    const std::string head = colon == std::string::npos ? "" : what.substr(0, colon);
    out.push_back({head == "settings" || head == "effects" ? head : "", what});
  }
  return out;
}

PayloadSpec SpecFromManifest(const fs::path& manifest, const PackOverrides& overrides) {
  // Read in binary mode, so the text reaches the JSON reader with its bytes and line endings
  // unchanged.
  std::ifstream in(manifest, std::ios::binary);
  if (!in) throw PackError(PathText(manifest) + ": cannot open the manifest");
  std::ostringstream text;
  text << in.rdbuf();
  // Relative file names resolve against the manifest's own folder, and the manifest's path names
  // it in errors.
  PayloadSpec contents = SpecFromManifestText(text.str(), manifest.parent_path(), PathText(manifest), overrides);
  // The title also names the settings' key: never left empty.
  std::string& title = contents.extra[ExtraString::kTitle];
  // An empty title, whether given empty or left out, is made by TitleFromName from the manifest's
  // file name without its extension.
  if (title.empty()) title = TitleFromName(PathText(manifest.stem()));
  return contents;
}

}  // namespace lf::author
