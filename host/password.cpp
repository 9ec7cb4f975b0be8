/*
 * Reads ScreenSaveUsePassword from the stored desktop values, accepting a DWORD or a decimal
 * string.
 */
#include "host/password.h"

#include <charconv>

namespace lf {

bool ScreenSaverPasswordWanted(const std::optional<StoredValues>& desktop) {
  if (!desktop) return false;
  const auto it = desktop->find("ScreenSaveUsePassword");
  if (it == desktop->end()) return false;
  const StoredValue& v = it->second;
  if (v.type == StoredValue::Type::kDword) return v.dword != 0;
  if (v.type != StoredValue::Type::kString) return false;
  int64_t number = 0;
  const char* first = v.text.data();
  const char* last = first + v.text.size();
  // The whole string must parse as a number: "1" means yes, while "0", "1 " and "" mean no.
  const auto [end, ec] = std::from_chars(first, last, number);
  return ec == std::errc() && end == last && number != 0;
}

}  // namespace lf
