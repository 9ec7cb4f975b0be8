#pragma once
// Changes the studio makes to a manifest on the page's behalf, each one step
// of the history: relinking moved files, sorting the items, and captions
// from the photographs' facts.

#include <filesystem>
#include <string>
#include <vector>

#include "studio/captions.h"
#include "studio/json_doc.h"

namespace lf::studio {

struct RelinkResult {
  std::vector<std::string> relinked;       // the names as they were
  std::vector<std::string> still_missing;  // named, and found nowhere
};

// Every file `manifest` names that is missing from `folder` (the project's)
// and is found by its name in `where` (a folder inside it, searched with its
// subfolders) is named anew.
RelinkResult Relink(Json& manifest, const std::filesystem::path& folder, const std::filesystem::path& where);

// The items in the natural order of their file names, or by the date their
// photographs were taken (items without one after the others, in natural
// order).
void SortItems(Json& manifest, const std::filesystem::path& folder, bool by_date);

// Sets the caption text of the items at `indices` from `pattern`; an item
// whose text comes out empty loses its caption text. Throws StudioError(400)
// for an index beyond the items.
void SetCaptions(Json& manifest, const std::filesystem::path& folder, const std::vector<size_t>& indices,
                 const CaptionPattern& pattern);

// The value at a member path such as "items[2].file", or null.
Json* ValueAt(Json& doc, const std::string& path);

}  // namespace lf::studio
