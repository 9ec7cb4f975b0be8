/*
 * Assembles one JSON document of what the page can offer, read from the tables the rest of the
 * program uses. Effects come from the effect catalogue and are grouped into families through
 * kFamilies. Each setting of kSettingsTable that kViews lists gets its manifest key, its dialog
 * label and tab through the panel rows, and its default from a default header. Fixed word lists,
 * gradient names and the extensions each use accepts are added alongside, and CatalogueJson
 * gathers every part into a single object.
 */
#include "studio/catalogue.h"

#include <string>
#include <string_view>

#include "author/file_kinds.h"
#include "config/panel_layout.h"
#include "config/settings.h"
#include "payload/records.h"
#include "slideshow/gradient.h"
#include "studio/uploads.h"
#include "trans/catalogue.h"

namespace lf::studio {

namespace {

// The families of effects by the routine that draws them, as people call them.
constexpr std::pair<std::string_view, std::string_view> kFamilies[] = {
    {"DoSlide", "Slides"},         {"DoFold", "Unfolds"},      {"DoPolygon", "Shapes"},
    {"DoEllipse", "Ellipses"},     {"DoZoom", "Zooms"},        {"DoRandom", "Random reveals"},
    {"DoLineDrop", "Line drops"},  {"DoSpiral", "Spirals"},    {"DoBoxIn", "Boxes"},
    {"DoBoxOut", "Boxes"},         {"DoFade", "Fades"},
};

// A routine absent from kFamilies keeps its own name as its family. DoBoxIn and DoBoxOut both map
// to "Boxes", so FamiliesJson puts their effects in one family.
std::string FamilyOf(std::string_view routine) {
  for (const auto& [r, name] : kFamilies)
    if (r == routine) return std::string(name);
  return std::string(routine);
}

// Every '&' in the row's caption is dropped, so a caption written "&Loop" reads "Loop".
std::string Caption(PanelItem item) {
  std::string out;
  for (const char c : RowOf(item).caption)
    if (c != '&') out += c;
  return out;
}

// The page (tab) a control sits on.
std::string PageOf(PanelItem item) {
  // Walks up the parents from the item itself and stops at kCfgBox, which is not checked. The
  // first page met names the tab; an item with no page above it gets an empty string.
  for (PanelItem at = item; at != PanelItem::kCfgBox; at = RowOf(at).parent)
    if (RowOf(at).kind == ControlKind::kPage) return Caption(at);
  return {};
}

// One word of a choice setting and the control whose caption labels it; `also`, when not kCount,
// names a second control whose caption is appended after ", ".
struct Choice {
  std::string_view word;
  PanelItem label;
  PanelItem also = PanelItem::kCount;  // a second part of the label
};

// How each setting is written in a manifest and shown in the dialog.
struct SettingView {
  PanelControl control;
  std::string_view key;  // the manifest's member ("effects" is at the top, the others in "settings")
  PanelItem label;
  // kCount stands for no unit label.
  PanelItem unit = PanelItem::kCount;
  // Empty except for settings shown as choices; the first choice is the default.
  std::initializer_list<Choice> choices = {};
};

// A setting of kSettingsTable without a view here is left out of the catalogue. "center" and
// "random" share the no-resize button and differ by their position button, so each of their labels
// joins two captions.
const SettingView kViews[] = {
    {PanelControl::kEdSeconds, "seconds", PanelItem::kLblSeconds, PanelItem::kLblSecondsUnit},
    {PanelControl::kGbSizeAndPosition, "size_mode", PanelItem::kGbSize, PanelItem::kCount,
     {{"fit", PanelItem::kRbSizeResize},
      {"stretch", PanelItem::kRbSizeStretch},
      {"center", PanelItem::kRbSizeNone, PanelItem::kRbPosCenter},
      {"random", PanelItem::kRbSizeNone, PanelItem::kRbPosRandom}}},
    {PanelControl::kGbOrder, "display_order", PanelItem::kGbOrder, PanelItem::kCount,
     {{"sequential", PanelItem::kRbSequential}, {"random", PanelItem::kRbRandom}, {"mixed", PanelItem::kRbMixed}}},
    {PanelControl::kCbDesktop, "desktop_start", PanelItem::kCbDesktop},
    {PanelControl::kCbLoop, "loop", PanelItem::kCbLoop},
    {PanelControl::kCbMute, "mute", PanelItem::kCbMute},
    {PanelControl::kCbShuffle, "shuffle", PanelItem::kCbShuffle},
    {PanelControl::kLbEffects, "effects", PanelItem::kGroupBox9},
    {PanelControl::kTbEffectSpeed, "effect_speed", PanelItem::kGroupBox6},
    {PanelControl::kCbPlayOneRandom, "play_one_random", PanelItem::kCbPlayOneRandom},
    {PanelControl::kCbExitMouseMove, "exit_mouse_move", PanelItem::kCbExitMouseMove},
    {PanelControl::kCbExitMouseButton, "exit_mouse_button", PanelItem::kCbExitMouseButton},
    {PanelControl::kCbExitKeyboard, "exit_keyboard", PanelItem::kCbExitKeyboard},
};

// Linear search; nullptr means the setting is not offered.
const SettingView* ViewOf(PanelControl control) {
  for (const auto& v : kViews)
    if (v.control == control) return &v;
  return nullptr;
}

// Each pair becomes {value, label}, in the order given.
Json Words(std::initializer_list<std::pair<const char*, const char*>> words) {
  Json out = Json::Array();
  for (const auto& [word, label] : words) out.Push({{"value", Json(word)}, {"label", Json(label)}});
  return out;
}

// One entry per catalogue effect, in catalogue order, with its family named through FamilyOf.
Json EffectsJson() {
  Json out = Json::Array();
  for (const auto& e : EffectCatalogue())
    out.Push({{"number", Json(e.number)}, {"name", Json(std::string(e.name))}, {"family", Json(FamilyOf(e.routine_name))}});
  return out;
}

// Families appear in the order their first effect has in the catalogue, and each lists its
// effects' numbers in catalogue order. The families built so far are searched linearly for each
// effect; a new family is pushed with an empty list, and `found` is then taken from the array's
// last element.
Json FamiliesJson() {
  Json out = Json::Array();
  for (const auto& e : EffectCatalogue()) {
    const std::string family = FamilyOf(e.routine_name);
    Json* found = nullptr;
    for (auto& f : out.items())
      if (f.Find("name")->text() == family) found = &f;
    if (found == nullptr) {
      out.Push({{"name", Json(family)}, {"effects", Json::Array()}});
      found = &out.items().back();
    }
    found->Find("effects")->Push(Json(e.number));
  }
  return out;
}

Json SettingsJson() {
  // Defaults are the values SettingsOf gives for a default-constructed header and empty extra
  // data.
  const PayloadHeader defaults;
  const Settings values = SettingsOf(defaults, ExtraData{});
  Json out = Json::Array();
  for (const auto& info : kSettingsTable) {
    const SettingView* view = ViewOf(info.control);
    if (view == nullptr) continue;
    Json s = {{"name", Json(std::string(info.name))},
              {"key", Json(std::string(view->key))},
              {"page", Json(PageOf(view->label))},
              {"label", Json(Caption(view->label))}};
    if (view->unit != PanelItem::kCount) s.Set("unit", Json(Caption(view->unit)));
    // Seconds and effect speed are integers within the panel's ranges; the speed also names its
    // two ends with the captions of the smooth and fast labels.
    if (info.control == PanelControl::kEdSeconds) {
      s.Set("form", Json("integer"));
      s.Set("min", Json(PanelState::kMinSeconds));
      s.Set("max", Json(PanelState::kMaxSeconds));
      s.Set("default", Json(values.seconds));
    } else if (info.control == PanelControl::kTbEffectSpeed) {
      s.Set("form", Json("integer"));
      s.Set("min", Json(PanelState::kMinEffectSpeed));
      s.Set("max", Json(PanelState::kMaxEffectSpeed));
      s.Set("default", Json(values.effect_speed));
      s.Set("min_label", Json(Caption(PanelItem::kLblSmooth)));
      s.Set("max_label", Json(Caption(PanelItem::kLblFast)));
    } else if (info.control == PanelControl::kLbEffects) {
      s.Set("form", Json("effects"));
      s.Set("default", Json("all"));
    } else if (view->choices.size() > 0) {
      s.Set("form", Json("choice"));
      Json choices = Json::Array();
      for (const auto& c : view->choices) {
        std::string label = Caption(c.label);
        if (c.also != PanelItem::kCount) label += ", " + Caption(c.also);
        choices.Push({{"value", Json(std::string(c.word))}, {"label", Json(label)}});
      }
      s.Set("choices", std::move(choices));
      // The first listed choice is the default, e.g. "fit" for size_mode and "sequential" for
      // display_order.
      s.Set("default", Json(std::string(view->choices.begin()->word)));
    } else {
      s.Set("form", Json("boolean"));
      // info.field holds a member pointer in a variant; the visit reads the default only when that
      // member is a bool, and a member of any other type gives false.
      s.Set("default", Json(std::visit(
                           [&](auto member) -> bool {
                             if constexpr (std::is_same_v<std::remove_cvref_t<decltype(values.*member)>, bool>)
                               return values.*member;
                             return false;
                           },
                           info.field)));
    }
    out.Push(std::move(s));
  }
  return out;
}

// The dialog's rules, by the manifest's keys.
Json RulesJson() {
  // Each rule names the manifest keys it ties together and the text the page shows for it.
  Json out = Json::Array();
  out.Push({{"rule", Json("at_least_one")},
            {"keys", Json::Array({Json("exit_mouse_move"), Json("exit_mouse_button"), Json("exit_keyboard")})},
            {"text", Json("At least one exit condition stays on: the last one cannot be switched off.")}});
  out.Push({{"rule", Json("several_tracks")},
            {"keys", Json::Array({Json("shuffle"), Json("play_one_random")})},
            {"text", Json("Shown only when the playlist has other than one track.")}});
  out.Push({{"rule", Json("with_music")},
            {"keys", Json::Array({Json("mute"), Json("loop"), Json("shuffle"), Json("play_one_random")})},
            {"text", Json("The Sound page is shown only when there is music.")}});
  return out;
}

// The manifest keys that hide a tab, each paired with that tab's caption.
Json PagesJson() {
  const std::pair<const char*, PanelItem> pages[] = {
      {"hide_general_tab", PanelItem::kTsGeneral},   {"hide_position_tab", PanelItem::kTsPosition},
      {"hide_effects_tab", PanelItem::kTsEffects},   {"hide_sound_tab", PanelItem::kTsSound},
      {"hide_behavior_tab", PanelItem::kTsBehavior},
  };
  Json out = Json::Array();
  for (const auto& [key, page] : pages) out.Push({{"key", Json(key)}, {"label", Json(Caption(page))}});
  return out;
}

Json GradientsJson() {
  Json out = Json::Array();
  // Each value is an index into kGradientStyleMap; its label is the name of the kGradientCodes
  // entry with the same code, the last such entry winning, or "?" when none matches.
  for (size_t style = 0; style < kGradientStyleMap.size(); ++style) {
    std::string name = "?";
    for (const auto& g : kGradientCodes)
      if (g.code == kGradientStyleMap[style]) name = g.name;
    out.Push({{"value", Json(static_cast<int>(style))}, {"label", Json(name)}});
  }
  return out;
}

Json ExtensionsJson() {
  // Only these candidates are probed, so an extension a use accepts but absent from this list is
  // never reported.
  static constexpr std::string_view kCandidates[] = {
      ".bmp", ".dib", ".rle", ".ico", ".wmf", ".emf", ".jpg", ".jpeg", ".jpe", ".jfif", ".tif", ".tiff",
      ".fax", ".png", ".gif", ".heic", ".heif", ".avif", ".webp", ".avi", ".mpeg", ".mpg", ".wav", ".mid",
      ".midi", ".rmi", ".mp3", ".wma", ".aif", ".aiff", ".aifc", ".au", ".snd"};
  const std::pair<const char*, author::Use> uses[] = {
      {"picture", author::Use::kPicture}, {"clip", author::Use::kVideo},     {"mask", author::Use::kMask},
      {"track", author::Use::kMusic},     {"preview", author::Use::kPreview}, {"banner", author::Use::kBanner},
      {"background", author::Use::kBackground},
  };
  // Maps each manifest use word to the candidates accepted for it, in candidate order.
  Json out = Json::Object();
  for (const auto& [name, use] : uses) {
    Json list = Json::Array();
    for (const auto ext : kCandidates) {
      // The stem "x" only gives each extension a file name to test, e.g. "x.jpg".
      std::string file = "x";
      file += ext;
      if (author::AcceptedExtension(std::filesystem::path(file), use)) list.Push(Json(std::string(ext)));
    }
    out.Set(name, std::move(list));
  }
  return out;
}

}  // namespace

// Builds the whole catalogue afresh on each call. The limits pass on the string and upload limits
// of the payload and upload code, next to fixed ranges for item seconds, caption size and caption
// margin.
Json CatalogueJson() {
  return {
      {"effects", EffectsJson()},
      {"families", FamiliesJson()},
      {"settings", SettingsJson()},
      {"rules", RulesJson()},
      {"pages", PagesJson()},
      {"item_size_modes", Words({{"fit", "Resize to fit screen"}, {"stretch", "Stretch to fit screen"},
                                 {"center", "Do not change size, centred"},
                                 {"random", "Do not change size, random position"}})},
      {"caption_positions", Words({{"top-left", "Top left"}, {"top-center", "Top centre"}, {"top-right", "Top right"},
                                   {"center", "Centre"}, {"bottom-left", "Bottom left"},
                                   {"bottom-center", "Bottom centre"}, {"bottom-right", "Bottom right"}})},
      {"caption_styles", Words({{"bold", "Bold"}, {"italic", "Italic"}, {"underline", "Underline"},
                                {"strikeout", "Strikeout"}})},
      {"caption_defaults", {{"size", Json(24)}, {"color", Json("#FFFFFF")}, {"back_color", Json("#000000")},
                            {"position", Json("bottom-center")}, {"margin", Json(10)}}},
      {"gradient_styles", GradientsJson()},
      {"picture_modes", Words({{"fit", "Fit"}, {"tile", "Tile"}, {"center", "Centre"}})},
      {"extensions", ExtensionsJson()},
      {"limits", {{"text", Json(static_cast<int64_t>(kExtraStringMax))},
                  {"caption_text", Json(static_cast<int64_t>(kShortStringMax))},
                  {"item_seconds", Json::Array({Json(0), Json(86400)})},
                  {"caption_size", Json::Array({Json(1), Json(1000)})},
                  {"caption_margin", Json::Array({Json(0), Json(10000)})},
                  {"upload_bytes", Json(kUploadMostBytes)}}},
  };
}

}  // namespace lf::studio
