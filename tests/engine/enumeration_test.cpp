// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/walk/enumeration.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/unique_fd.h"
#include "engine/walk/attributes.h"
#include "engine/walk/folder_entries.h"
#include "engine/walk/walk_plan.h"
#include "tests/support/open_descriptors.h"
#include "tests/support/pattern_enumeration.h"
#include "tests/support/temp_tree.h"

namespace quarrix {
namespace {

using testing::PatternEnumeration;

using EntryMap = std::map<std::string, int>;  // name -> attribute bits

EntryMap Enumerate(const std::string& pattern, int filter, EntryDetail detail = EntryDetail::Full) {
  EntryMap entries;
  PatternEnumeration listed;
  TSearchRec record;
  for (bool found = listed.First(pattern, filter, record, detail); found;
       found = EnumNext(record)) {
    const bool fresh = entries.emplace(record.Name, record.Attr).second;
    EXPECT_TRUE(fresh) << "reported twice: " << record.Name;
  }
  EnumClose(record);
  return entries;
}

// Every kind of entry the attribute mapping distinguishes, one level down so
// that ".." is a folder this test made (owner-writable).
class EnumerationTree : public ::testing::Test {
 protected:
  void SetUp() override {
    tree_.AddFile("top/plain.txt", "hello");
    tree_.AddFile("top/readonly.txt", "x");
    chmod(tree_.Path("top/readonly.txt").c_str(), 0444);
    tree_.AddFile("top/.hidden", "");
    tree_.AddDir("top/sub");
    tree_.AddDir("top/.hiddendir");
    tree_.AddDir("top/old.releases");
    tree_.AddSymlink("top/link_to_sub", "sub");
    tree_.AddSymlink("top/link_to_file", "plain.txt");
    tree_.AddSymlink("top/dangling", "nowhere");
    tree_.AddFifo("top/pipe");
  }

  std::string Top(const std::string& mask) const { return tree_.Path("top/" + mask); }

  TempTree tree_;
};

const EntryMap kEveryEntry = {
    {".", faDirectory},
    {"..", faDirectory},
    {"plain.txt", faArchive},
    {"readonly.txt", faArchive | faReadOnly},
    {".hidden", faArchive | faHidden},
    {"sub", faDirectory},
    {".hiddendir", faDirectory | faHidden},
    {"old.releases", faDirectory},
    {"link_to_sub", faDirectory | faSysFile},
    {"link_to_file", faArchive},
    {"dangling", faArchive},
    {"pipe", faSysFile},
};

EntryMap Only(std::initializer_list<const char*> names) {
  EntryMap subset;
  for (const char* name : names) subset.emplace(name, kEveryEntry.at(name));
  return subset;
}

TEST_F(EnumerationTree, MapsEachKindOfEntryAndAppliesTheFilter) {
  struct Case {
    const char* label;
    std::string mask;
    int filter;
    EntryMap expected;
  };
  const Case cases[] = {
      {"the listing's filter passes everything", "*", faAnyFile, kEveryEntry},
      {"\"*.*\" takes names without a dot too", "*.*", faAnyFile, kEveryEntry},
      {"the walk's filter: no hidden or system entry, plain files stay", "*.*", faDirectory,
       Only({".", "..", "plain.txt", "readonly.txt", "sub", "old.releases", "link_to_file",
             "dangling"})},
      {"read-only and archive never pass an entry over", "*", 0,
       Only({"plain.txt", "readonly.txt", "link_to_file", "dangling"})},
      {"hidden without directory", "*", faHidden,
       Only({"plain.txt", "readonly.txt", ".hidden", "link_to_file", "dangling"})},
      {"hidden folders need both bits", "*", faHidden | faDirectory,
       Only({".", "..", "plain.txt", "readonly.txt", ".hidden", "sub", ".hiddendir", "old.releases",
             "link_to_file", "dangling"})},
      {"a link to a folder needs system and directory", "link*", faDirectory | faSysFile,
       Only({"link_to_sub", "link_to_file"})},
      {"the mask is matched without regard to case", "PLAIN.*", faAnyFile, Only({"plain.txt"})},
      {"\"?\" is one character", "?", faAnyFile, Only({"."})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(Enumerate(Top(c.mask), c.filter), c.expected);
  }
}

// The walk's fast mode may skip the status call, so it owes nothing but the
// kind bits; which entries it yields must not change.
TEST_F(EnumerationTree, NameAndKindYieldsTheSameEntriesWithTheirKind) {
  for (const int filter : {faDirectory, faAnyFile}) {
    SCOPED_TRACE("filter " + std::to_string(filter));
    EntryMap expected = Enumerate(Top("*"), filter);
    for (auto& [name, attributes] : expected) attributes &= ~faReadOnly;
    EntryMap fast = Enumerate(Top("*"), filter, EntryDetail::NameAndKind);
    for (auto& [name, attributes] : fast) attributes &= ~faReadOnly;
    EXPECT_EQ(fast, expected);
  }
}

// The walk goes down into what the walk's filter lets through as a folder:
// no hidden folder, and no link to one, whose target it never asks for.
TEST_F(EnumerationTree, SubfoldersAreTheFoldersTheWalksFilterPasses) {
  std::set<std::string> expected;
  for (const auto& [name, attributes] : Enumerate(Top("*.*"), faDirectory)) {
    if ((attributes & faDirectory) != 0 && name != "." && name != "..") expected.insert(name);
  }
  EXPECT_EQ(expected, (std::set<std::string>{"old.releases", "sub"}));

  // Some file systems leave every entry's type unknown: then a status call
  // tells, and must tell the same.
  class UnknownTypes : public FolderSource {
   public:
    ssize_t ReadEntries(int folder, void* buffer, std::size_t size) override {
      const ssize_t read = FolderSource::ReadEntries(folder, buffer, size);
      for (ssize_t at = 0; at < read;) {
        auto* record = reinterpret_cast<dirent64*>(static_cast<char*>(buffer) + at);
        record->d_type = DT_UNKNOWN;
        at += record->d_reclen;
      }
      return read;
    }
  } unknownTypes;
  for (FolderSource* source : {&SystemFolders(), static_cast<FolderSource*>(&unknownTypes)}) {
    SCOPED_TRACE(source == &unknownTypes ? "types unknown" : "types given");
    UniqueFd folder(open(Top("").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(folder.IsOpen());
    FolderEntries entries;
    ASSERT_EQ(entries.Read(*source, folder.Get()), 0);
    std::vector<std::string> names{"kept"};
    WalkPlan("top/", "*", true, false).AppendSubfolders(entries, folder.Get(), names);
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.front(), "kept");
    EXPECT_EQ(std::set<std::string>(names.begin() + 1, names.end()), expected);
    EXPECT_EQ(names.size(), expected.size() + 1);
  }
}

TEST_F(EnumerationTree, FillsSizeAndTimeFromTheFileOrTheLinksTarget) {
  std::tm local{};
  local.tm_year = 2001 - 1900;
  local.tm_mon = 0;
  local.tm_mday = 5;
  local.tm_hour = 13;
  local.tm_min = 30;
  local.tm_sec = 7;  // odd: the record keeps two-second steps
  local.tm_isdst = -1;
  const std::time_t when = std::mktime(&local);
  ASSERT_NE(when, static_cast<std::time_t>(-1));
  tree_.SetModifiedTime("top/plain.txt", when);

  for (const char* name : {"plain.txt", "link_to_file"}) {
    SCOPED_TRACE(name);
    PatternEnumeration listed;
    TSearchRec record;
    ASSERT_TRUE(listed.First(Top(name), faAnyFile, record));
    EXPECT_EQ(record.Name, name);
    EXPECT_EQ(record.Size, 5);  // the link's own size would be 9
    EXPECT_EQ(record.Time.Year, 2001);
    EXPECT_EQ(record.Time.Month, 1);
    EXPECT_EQ(record.Time.Day, 5);
    EXPECT_EQ(record.Time.Hour, 13);
    EXPECT_EQ(record.Time.Minute, 30);
    EXPECT_EQ(record.Time.Second, 6);
    EXPECT_FALSE(EnumNext(record));
  }
}

TEST_F(EnumerationTree, FindsNothingWithoutAnError) {
  tree_.AddFile("top/Makefile", "");
  const std::string cases[] = {
      "",                       // empty pattern
      Top(""),                  // folder alone: empty mask
      tree_.Path(""),           // the same at the tree's root
      Top("*.none"),            // nothing matches
      tree_.Path("missing/*"),  // no such folder
      Top("plain.txt/*"),       // a file is no folder
      Top("pipe/*"),            // nor is a FIFO (and opening it must not block)
      Top("dangling/*"),
      std::string("/") + std::string(5000, 'x') + "/*",  // longer than any path
      Top(std::string("sub\0/*", 6)),                    // a NUL must not shorten the folder's path
  };
  for (const std::string& pattern : cases) {
    SCOPED_TRACE("pattern: " + pattern);
    PatternEnumeration listed;
    TSearchRec record;
    EXPECT_FALSE(listed.First(pattern, faAnyFile, record));
    EXPECT_EQ(record.Enumeration, nullptr);
    EXPECT_FALSE(EnumNext(record));
  }
}

// Reads through the system a few entries at a time, so that a folder takes
// many reads, and fails read number failAt (from 1) as a failing disk would.
class FailingReads : public FolderSource {
 public:
  explicit FailingReads(int failAt) : failAt_(failAt) {}
  ssize_t ReadEntries(int folder, void* buffer, std::size_t) override {
    if (++reads_ == failAt_) {
      errno = EIO;
      return -1;
    }
    return FolderSource::ReadEntries(folder, buffer, 96);
  }
  int Reads() const { return reads_; }

 private:
  int reads_ = 0;
  int failAt_;
};

std::vector<std::string> NamesRead(FolderSource& source, const std::string& folderPath,
                                   int& error) {
  const UniqueFd folder(open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  FolderEntries entries;
  error = entries.Read(source, folder.Get());
  std::vector<std::string> names;
  std::size_t position = 0;
  for (FolderEntry entry{}; entries.Next(position, entry);) names.emplace_back(entry.Name);
  return names;
}

TEST_F(EnumerationTree, AReadErrorEndsTheEntriesWhereItHappened) {
  FailingReads whole(0);
  int error = -1;
  const std::vector<std::string> all = NamesRead(whole, Top(""), error);
  EXPECT_EQ(error, 0);
  ASSERT_EQ(all.size(), kEveryEntry.size());
  ASSERT_GT(whole.Reads(), 3) << "the folder must take several reads";
  for (int failAt = 1; failAt <= whole.Reads(); ++failAt) {
    SCOPED_TRACE("failing read " + std::to_string(failAt));
    FailingReads failing(failAt);
    const std::vector<std::string> names = NamesRead(failing, Top(""), error);
    EXPECT_EQ(error, EIO);
    EXPECT_EQ(names, std::vector<std::string>(all.begin(), all.begin() + names.size()));
    EXPECT_EQ(names.empty(), failAt == 1);
    EXPECT_EQ(names.size() == all.size(), failAt == whole.Reads());  // only the end was lost
  }
}

// The text search opens nothing that is not a regular file, and tells why a
// link could not be followed; it learns both from the enumeration.
TEST_F(EnumerationTree, TellsTheTextSearchWhatEachEntryIs) {
  tree_.AddSymlink("top/loop_a", "loop_b");
  tree_.AddSymlink("top/loop_b", "loop_a");
  const auto inodeOf = [&](const char* name) {
    struct stat status {};
    EXPECT_EQ(stat(Top(name).c_str(), &status), 0) << name;
    return static_cast<std::uint64_t>(status.st_ino);
  };
  const struct {
    const char* name;
    bool regular;
    int targetError;
    const char* inodeOf;  // the file whose inode the record carries, if any to check
  } cases[] = {
      {"plain.txt", true, 0, "plain.txt"},
      {"link_to_file", true, 0, "plain.txt"},  // the target's, not the link's
      {"dangling", false, ENOENT, nullptr},
      {"loop_a", false, ELOOP, nullptr},
      {"pipe", false, 0, "pipe"},
      {"sub", false, 0, "sub"},
      {"link_to_sub", false, 0, nullptr},
  };
  for (const EntryDetail detail : {EntryDetail::Full, EntryDetail::NameAndKind}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) +
                   (detail == EntryDetail::Full ? ", full" : ", name and kind"));
      PatternEnumeration listed;
      TSearchRec record;
      ASSERT_TRUE(listed.First(Top(c.name), faAnyFile, record, detail));
      EXPECT_EQ(record.Regular, c.regular);
      EXPECT_EQ(record.TargetError, c.targetError);
      if (c.inodeOf != nullptr) {
        EXPECT_EQ(record.Inode, inodeOf(c.inodeOf));
      }
    }
  }
}

// A restored working folder even when an assertion returns early.
class WorkingFolderGuard {
 public:
  explicit WorkingFolderGuard(const std::string& folder) : saved_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  ~WorkingFolderGuard() {
    std::error_code ignored;
    std::filesystem::current_path(saved_, ignored);
  }
  WorkingFolderGuard(const WorkingFolderGuard&) = delete;
  WorkingFolderGuard& operator=(const WorkingFolderGuard&) = delete;

 private:
  std::filesystem::path saved_;
};

TEST_F(EnumerationTree, MaskWithoutFolderReadsTheWorkingFolder) {
  const WorkingFolderGuard guard(Top(""));
  EXPECT_EQ(Enumerate("*.txt", faAnyFile), Only({"plain.txt", "readonly.txt"}));
  EXPECT_EQ(Enumerate("*", faDirectory, EntryDetail::NameAndKind).count("sub"), 1u);
}

TEST(Enumeration, SizesOfLargeSparseFilesAreFull64Bit) {
  TempTree tree;
  for (const std::int64_t size : {std::int64_t{3} << 30, std::int64_t{5} << 30}) {
    SCOPED_TRACE(size);
    const std::string path = tree.AddFile("big.bin");
    ASSERT_EQ(truncate(path.c_str(), size), 0);
    PatternEnumeration listed;
    TSearchRec record;
    ASSERT_TRUE(listed.First(tree.Path("big.bin"), faAnyFile, record));
    EXPECT_EQ(record.Size, size);
  }
}

TEST(Enumeration, NamesAreBytesAsTheFileSystemHasThem) {
  TempTree tree;
  const std::string newline = "two\nlines.txt";
  const std::string invalidUtf8 = "caf\xe9-\xff\xfe.txt";
  tree.AddFile(newline, "");
  tree.AddFile(invalidUtf8, "");
  EXPECT_EQ(Enumerate(tree.Path("*.txt"), faAnyFile),
            (EntryMap{{newline, faArchive}, {invalidUtf8, faArchive}}));
  EXPECT_EQ(Enumerate(tree.Path("caf?-\xff*"), faAnyFile), (EntryMap{{invalidUtf8, faArchive}}));
}

// The walk opens one enumeration per folder of a large tree: every way out
// must give its descriptor back.
TEST_F(EnumerationTree, EveryWayOutClosesTheFolder) {
  const int before = OpenDescriptorCount();
  {
    PatternEnumeration listed;
    TSearchRec record;
    ASSERT_TRUE(listed.First(Top("*"), faAnyFile, record));
    ASSERT_TRUE(listed.First(Top("*"), faAnyFile, record));  // reopening drops the first
    EXPECT_FALSE(listed.First(Top("*.none"), faAnyFile, record));
    ASSERT_TRUE(listed.First(Top("*"), faAnyFile, record));
    while (EnumNext(record)) {
    }
    EnumClose(record);
    EnumClose(record);  // a second close changes nothing
    EXPECT_EQ(record.Enumeration, nullptr);
    ASSERT_TRUE(listed.First(Top("*"), faAnyFile, record));
  }  // left open: the record's end closes it
  EXPECT_EQ(OpenDescriptorCount(), before);
}

}  // namespace
}  // namespace quarrix
