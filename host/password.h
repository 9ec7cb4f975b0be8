#pragma once
// Whether the end of a full-screen run asks for the screen-saver password.

#include <optional>

#include "config/settings_store.h"

namespace lf {

// From the values of the current user's "Control Panel\Desktop" key: the
// value ScreenSaveUsePassword as a number, non-zero meaning yes. A missing
// key or value means no; a string holding a decimal number counts as that
// number, and any other type or text as no.
bool ScreenSaverPasswordWanted(const std::optional<StoredValues>& desktop);

}  // namespace lf
