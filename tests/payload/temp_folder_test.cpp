/*
 * Checks that TempFolder makes a distinct folder per instance under a given or default parent,
 * places item files by name and extension inside it, and deletes the folder with its contents when
 * destroyed; also checks that WindowsFolder's value can be overridden and restored.
 */
#include "payload/temp_folder.h"

#include <gtest/gtest.h>

#include "payload/extract.h"
#include "payload/windows_folder.h"
#include "support/test_files.h"

namespace lf {
namespace {

namespace fs = std::filesystem;

TEST(TempFolder, EachRunGetsItsOwnFolderRemovedWithItsFiles) {
  test::ScratchDir parent;
  fs::path first_path, second_path;
  {
    TempFolder first(parent.path());
    TempFolder second(parent.path());
    first_path = first.path();
    second_path = second.path();
    EXPECT_NE(first_path, second_path);
    EXPECT_EQ(first_path.parent_path(), parent.path());
    // The same fixed name in both runs: two files, neither overwrites the other.
    test::WriteFileBytes(first.ItemFile("SSIMG", ".BMP"), {1});
    test::WriteFileBytes(second.ItemFile("SSIMG", ".BMP"), {2});
    EXPECT_EQ(test::ReadFileBytes(first / "SSIMG.BMP"), std::vector<uint8_t>{1});
    EXPECT_EQ(test::ReadFileBytes(second / "SSIMG.BMP"), std::vector<uint8_t>{2});
  }
  // Both destructors ran at the closing brace, so each folder and the files written into it are
  // gone, leaving the scratch parent as it was.
  EXPECT_FALSE(fs::exists(first_path));
  EXPECT_FALSE(fs::exists(second_path));
  EXPECT_TRUE(fs::is_empty(parent.path()));
}

TEST(TempFolder, DefaultsToTheUsersTemporaryFolder) {
  TempFolder run;
  // Compared as names: Wine gives no stable file identity to compare folders by.
  const auto folder = [](const fs::path& p) { return (p / "").lexically_normal(); };
  EXPECT_EQ(folder(run.path().parent_path()), folder(fs::temp_directory_path()));
  EXPECT_TRUE(fs::is_directory(run.path()));
  EXPECT_NE(run.path().filename().string().find("lumaframer-"), std::string::npos);
}

TEST(TempFolder, RefusesUnsafeExtensions) {
  test::ScratchDir parent;
  TempFolder run(parent.path());
  EXPECT_EQ(run.ItemFile("SSSND", ".wav"), run.path() / "SSSND.wav");
  // An extension carrying path separators and a parent step would put the file outside the run's
  // folder, so ItemFile throws instead of returning a path.
  EXPECT_THROW(run.ItemFile("SSIMG", "\\..\\x"), ExtractError);
}

TEST(WindowsFolder, HasNoTrailingSeparatorAndCanBeOverridden) {
  const fs::path system = WindowsFolder();
  EXPECT_FALSE(system.empty());
  EXPECT_TRUE(system.has_filename());
  OverrideWindowsFolder("/some/where");
  EXPECT_EQ(WindowsFolder(), fs::path("/some/where"));
  // An empty path clears the override, so the system value from before comes back.
  OverrideWindowsFolder({});
  EXPECT_EQ(WindowsFolder(), system);
}

}  // namespace
}  // namespace lf
