/*
 * Checks the file-system guards used for run folders: exclusive creation of a new file, a private
 * folder made once, a process identified by id and start value, removal of stale run folders, and
 * the lock file. Outside Windows the tests also check permission bits and that no call follows a
 * symbolic link or creates the file it points to.
 */
#include "payload/private_files.h"

#include <gtest/gtest.h>

#include <string>
#include <system_error>
#include <vector>

#include "payload/payload_fixture.h"
#include "payload/temp_folder.h"
#include "support/test_files.h"

namespace lf {
namespace {

namespace fs = std::filesystem;

TEST(NewFile, IsMadeOnlyWhereNothingIsYet) {
  test::ScratchDir dir;
  {
    NewFile file(dir / "a");
    file.Write("abc", 3);
    file.Close();
  }
  EXPECT_EQ(test::ReadFileBytes(dir / "a"), test::Bytes("abc"));
  // A second NewFile on the same path fails without touching the first file's contents, and so
  // does a path whose folder is missing.
  EXPECT_THROW(NewFile(dir / "a"), std::system_error);
  EXPECT_THROW(NewFile(dir / "no" / "folder"), std::system_error);
  EXPECT_EQ(test::ReadFileBytes(dir / "a"), test::Bytes("abc"));
#ifndef _WIN32
  // Only owner read and write remain, which is mode 0600.
  EXPECT_EQ(fs::status(dir / "a").permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  // Not through a link, even one that leads nowhere yet.
  fs::create_symlink(dir / "target", dir / "link");
  EXPECT_THROW(NewFile(dir / "link"), std::system_error);
  EXPECT_FALSE(fs::exists(dir / "target"));
#endif
}

TEST(MakePrivateFolder, MakesAFolderForTheUserAloneOnce) {
  test::ScratchDir dir;
  EXPECT_TRUE(MakePrivateFolder(dir / "run"));
  EXPECT_TRUE(IsOwnFolder(dir / "run"));
#ifndef _WIN32
  EXPECT_EQ(fs::status(dir / "run").permissions() & fs::perms::all, fs::perms::owner_all);
  fs::create_directory_symlink(dir / "run", dir / "link");
  // A link to the run folder is not taken for the folder itself.
  EXPECT_FALSE(IsOwnFolder(dir / "link"));
#endif
  // An existing folder gives false without throwing; a missing parent throws.
  EXPECT_FALSE(MakePrivateFolder(dir / "run"));
  EXPECT_THROW(MakePrivateFolder(dir / "no" / "run"), std::system_error);
}

TEST(ProcessIdentity, ThisProcessLivesAndAnotherStartOfItsIdDoesNot) {
  const ProcessIdentity self = CurrentProcess();
  EXPECT_NE(self.pid, 0u);
  EXPECT_EQ(CurrentProcess(), self);
  EXPECT_TRUE(ProcessAlive(self));
  // The live pid paired with another start value must count as not alive, so liveness depends on
  // both members, not the pid alone.
  EXPECT_FALSE(ProcessAlive(ProcessIdentity{self.pid, self.start + 1})) << "the id of an ended process, used again";
}

// Gives lumaframer-<pid>-<start>-<random>; the default random part is sixteen hex digits, and an
// empty one leaves the prefix up to the last dash.
std::string FolderName(const ProcessIdentity& owner, const char* random = "0123456789abcdef") {
  return "lumaframer-" + std::to_string(owner.pid) + "-" + std::to_string(owner.start) + "-" + random;
}

TEST(RemoveStaleRunFolders, RemovesOnlyTheFoldersOfEndedRunsOfThisUser) {
  test::ScratchDir parent;
  const ProcessIdentity self = CurrentProcess();
  const ProcessIdentity ended{self.pid, self.start + 1};
  // Kept: this process's own folder, names missing fields, non-numeric fields, a random part with
  // the non-hex letter z, and a matching name behind another prefix. Only the ended run's folder,
  // file and all, goes, so the count is 1; a plain file with a matching name stays.
  const std::vector<std::string> kept{FolderName(self), "lumaframer-0123456789abcdef", "lumaframer-12-x-y",
                                      FolderName(ended, "0123456789abcdez"), "other-" + FolderName(ended)};
  for (const std::string& name : kept) fs::create_directory(parent / name);
  fs::create_directory(parent / FolderName(ended));
  test::WriteFileBytes(parent / FolderName(ended) / "SSIMG.JPG", {1, 2, 3});
  test::WriteFileBytes(parent / FolderName(ended, "fedcba9876543210"), {1});  // a file, not a folder

  EXPECT_EQ(RemoveStaleRunFolders(parent.path()), 1u);
  for (const std::string& name : kept) EXPECT_TRUE(fs::is_directory(parent / name)) << name;
  EXPECT_FALSE(fs::exists(parent / FolderName(ended)));
  EXPECT_TRUE(fs::exists(parent / FolderName(ended, "fedcba9876543210")));

  // A run's own folder says who made it, and the next run leaves it while
  // its maker lives.
  fs::path own;
  {
    TempFolder run(parent.path());
    own = run.path();
    // rfind from position 0 matches only at the start, so this checks the name begins with this
    // process's prefix.
    EXPECT_EQ(own.filename().string().rfind(FolderName(self, ""), 0), 0u) << own;
    // A second run folder in the same parent must not remove the first while its owner, this
    // process, still runs.
    TempFolder next(parent.path());
    EXPECT_TRUE(fs::is_directory(own));
  }
  // Leaving the block destroyed both TempFolders, and the first one's folder with it.
  EXPECT_FALSE(fs::exists(own));
}

#ifndef _WIN32
TEST(FileLock, IsCreatedForTheUserAndNotThroughALink) {
  test::ScratchDir dir;
  { FileLock lock(dir / "lock"); }
  EXPECT_EQ(fs::status(dir / "lock").permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  fs::create_symlink(dir / "elsewhere", dir / "link");
  EXPECT_THROW(FileLock(dir / "link"), std::system_error);
  EXPECT_FALSE(fs::exists(dir / "elsewhere"));
}
#endif

}  // namespace
}  // namespace lf
