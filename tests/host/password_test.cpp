/*
 * Tests ScreenSaverPasswordWanted over the stored desktop values: only a ScreenSaveUsePassword
 * entry holding a non-zero number asks for the password, whether it is stored as a DWORD or as a
 * string of digits.
 */
#include "host/password.h"

#include <gtest/gtest.h>

namespace lf {
namespace {

TEST(ScreenSaverPasswordWanted, OnlyANonZeroNumberAsksForThePassword) {
  const struct {
    std::optional<StoredValues> desktop;
    bool wanted;
  } cases[] = {
      {std::nullopt, false},
      {StoredValues{}, false},
      {StoredValues{{"ScreenSaveUsePassword", StoredValue::Dword(0)}}, false},
      {StoredValues{{"ScreenSaveUsePassword", StoredValue::Dword(1)}}, true},
      {StoredValues{{"ScreenSaveUsePassword", StoredValue::Dword(0x80000000u)}}, true},
      {StoredValues{{"ScreenSaveUsePassword", StoredValue::String("1")}}, true},
      {StoredValues{{"ScreenSaveUsePassword", StoredValue::String("0")}}, false},
      {StoredValues{{"ScreenSaveUsePassword", StoredValue::String("yes")}}, false},
      {StoredValues{{"ScreenSaveUsePassword", StoredValue::Other()}}, false},
      {StoredValues{{"ScreenSaverIsSecure", StoredValue::String("1")}}, false},
  };
  // A missing key set, a missing entry, zero, a non-numeric string, another value type and an
  // entry under a different name all mean no password.
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(ScreenSaverPasswordWanted(cases[i].desktop), cases[i].wanted) << "case " << i;
  }
}

}  // namespace
}  // namespace lf
