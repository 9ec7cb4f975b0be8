// Proves that the test program runs as a real Windows program (natively or
// under Wine): the Windows API answers, its temporary folder holds files, and
// the portable code's idea of that folder is Windows' own.

#include <windows.h>

#include <gtest/gtest.h>

#include <cwctype>
#include <filesystem>
#include <string>

namespace lf {
namespace {

std::wstring Lower(std::wstring s) {
  for (auto& c : s) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  return s;
}

TEST(Win32Smoke, ModulePathIsADrivePathToTheExe) {
  wchar_t buffer[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, buffer, MAX_PATH);
  ASSERT_GT(length, 0u);
  ASSERT_LT(length, static_cast<DWORD>(MAX_PATH));
  const std::wstring path(buffer, length);
  ASSERT_GE(path.size(), 3u);
  EXPECT_TRUE(std::iswalpha(static_cast<wint_t>(path[0])));
  EXPECT_EQ(path.substr(1, 2), L":\\");
  EXPECT_EQ(Lower(path.substr(path.size() - 4)), L".exe");
}

TEST(Win32Smoke, TempFolderHoldsAFileUntilItIsDeleted) {
  wchar_t folder[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
  ASSERT_GT(length, 0u);
  ASSERT_LE(length, static_cast<DWORD>(MAX_PATH));
  const std::wstring temp(folder, length);
  EXPECT_EQ(temp.back(), L'\\');
  // libstdc++ keeps Windows' trailing separator here.
  EXPECT_EQ(std::filesystem::temp_directory_path().lexically_normal(),
            std::filesystem::path(temp).lexically_normal());

  // GetTempFileNameW creates the file, so the name cannot be taken by anyone else.
  wchar_t name[MAX_PATH];
  ASSERT_NE(GetTempFileNameW(temp.c_str(), L"lft", 0, name), 0u);

  const HANDLE file = CreateFileW(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  const char payload[] = "lumaframer";
  DWORD written = 0;
  const BOOL wrote = WriteFile(file, payload, sizeof payload, &written, nullptr);
  CloseHandle(file);
  EXPECT_TRUE(wrote);
  EXPECT_EQ(written, sizeof payload);
  EXPECT_EQ(std::filesystem::file_size(name), sizeof payload);

  ASSERT_TRUE(DeleteFileW(name));
  EXPECT_EQ(GetFileAttributesW(name), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

}  // namespace
}  // namespace lf
