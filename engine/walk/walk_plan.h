// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// WalkPlan: the rules of one search's walk, written down in this one place.
// The worker makes a plan per run; the walk (walk.h), the listing, the text
// search and both read-ahead machines ask it, so that the read-ahead enters,
// visits and opens exactly what the search itself does.
//
// It answers three questions:
// - Which folders are entered: the start, and below it real subfolders only
//   (no ".", "..", link, hidden folder unless asked for, nor a folder whose
//   name matches a skip mask), and only when subfolders were asked for and
//   the specification has a folder part; never a folder swapped for a link
//   since its parent was read, and no pseudo file system
//   (pseudo_file_system.h) from another file system; on one file system
//   only, when asked, no folder of another at all.
// - Which entries of a folder are visited: those the name mask passes, of
//   every kind, but "." and ".."; with name masks, only names that one of
//   the masks to include passes and none of those to exclude; with a size
//   range, only regular files within it.
// - Which are opened, and how: a text search opens regular files only (a
//   FIFO would release a writer waiting for its reader, a device may act on
//   being opened), never the excluded file, read-only, without waiting,
//   never as a controlling terminal.
//
// Made before the run's threads start and never changed: any thread may ask.
#include <fcntl.h>

#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/file_identity.h"
#include "engine/unique_fd.h"
#include "engine/walk/enumeration.h"
#include "engine/walk/folder_entries.h"
#include "engine/walk/folder_source.h"
#include "engine/walk/passed_over.h"
#include "engine/walk/search_rec.h"

namespace quarrix {

// How a subfolder's entering went.
enum class Entering {
  Entered,
  Failed,      // did not open (errno says why; ENOTDIR: no longer a folder, a link perhaps)
  Refused,     // a pseudo file system reached from another
  ParentGone,  // its parent could not be reached again (errno says why)
};

// What a search may ask beyond the specification; the defaults change nothing.
struct WalkOptions {
  bool HiddenFolders = false;            // dot folders are entered too
  std::vector<std::string> SkipFolders;  // wildcard masks of folders never entered
  std::optional<std::int64_t> MinSize;   // inclusive bounds of a file's size
  std::optional<std::int64_t> MaxSize;
  // Wildcard masks of entry names: with any to include, an entry must match
  // one of them; an entry that matches one to exclude is never visited.
  std::vector<std::string> IncludeNames;
  std::vector<std::string> ExcludeNames;
  bool OneFileSystem = false;  // no folder of another file system is entered
};

// Why an entry is visited or not.
enum class Visit {
  Visited,
  DotEntry,          // "." or ".."
  NameLeftOut,       // the masks to include or exclude leave it out
  OutsideSizeRange,  // a size range applies, and the entry is no regular file within it
};

class WalkPlan {
 public:
  WalkPlan(std::string directory, std::string nameMask, bool subfolders, bool opensFiles,
           std::optional<FileIdentity> excludedFile = std::nullopt, WalkOptions options = {});

  // The specification's folder part ("" for the working folder, else with
  // its trailing "/") and name mask.
  const std::string& Directory() const { return directory_; }
  const std::string& NameMask() const { return nameMask_; }
  // A text search opens files; a listing opens none.
  bool OpensFiles() const { return opensFiles_; }

  // --- Folders entered ---

  // Whether the walk goes below its start at all. Without a folder part a
  // specification never leads into a subfolder.
  bool EntersSubfolders() const { return subfolders_ && !directory_.empty(); }
  // Appends the names of the subfolders to enter of the open folder `folder`,
  // whose entries were read, in the order the file system yields them; none
  // when EntersSubfolders() is false. A link's target is never asked for:
  // only an entry whose type the file system leaves unknown costs a status
  // call. Given a tally, the folders passed over are counted in it; that
  // costs a status call for each link, to tell a link to a folder. inodes,
  // when given, gets each one's inode as its entry names it.
  void AppendSubfolders(const FolderEntries& entries, int folder, std::vector<std::string>& names,
                        PassedOverTally* passed = nullptr,
                        std::vector<std::uint64_t>* inodes = nullptr) const;
  // The start's path, which is opened as it stands, a link included: the
  // user named it (OpenNamedFolder).
  std::string StartPath() const;
  // Opens the subfolder `name` of the open folder `parent` (whose identity is
  // `parentIdentity`) as the walk enters it; `fd` and `identity` are the
  // folder's when Entered.
  Entering OpenSubfolderToEnter(FolderSource& source, int parent,
                                const FileIdentity& parentIdentity, const char* name, UniqueFd& fd,
                                FileIdentity& identity) const;
  // Whether a subfolder opened (as above) may be entered. On the parent's own
  // file system there is nothing to ask; on one file system only, nothing
  // else is entered.
  bool MayEnter(const FileIdentity& parentIdentity, int folder, const FileIdentity& identity) const;

  // --- Entries visited ---

  // What the enumeration of a visited folder must fill in: a listing shows
  // every entry's size and time; a text search learns a file's from its
  // open, and needs the size only when the size range decides which
  // entries are visited.
  EntryDetail VisitDetail() const {
    return opensFiles_ && !HasSizeRange() ? EntryDetail::NameAndKind : EntryDetail::Full;
  }
  bool HasSizeRange() const { return options_.MinSize || options_.MaxSize; }
  // Whether an entry is visited (listed, or counted and searched), and why
  // not; entries left out are not counted either.
  Visit Visiting(const TSearchRec& entry) const;
  bool IsVisited(const TSearchRec& entry) const { return Visiting(entry) == Visit::Visited; }

  // --- Files opened ---

  // A regular file (or a link to one); anything else is never opened.
  static bool IsOpenable(const TSearchRec& entry) { return entry.Regular; }
  // Whether following a link failed with `error` because the link leads
  // nowhere: it dangles, or ends in a loop of links. Such a link is passed
  // over silently, as any entry that is no regular file is; an error of any
  // other kind (a permission, say) is named.
  static bool LeadsNowhere(int error) {
    return error == ENOENT || error == ENOTDIR || error == ELOOP;
  }
  // Whether a visited entry of the open folder `folder` is the excluded file,
  // settled before anything is opened; only an entry with the excluded
  // file's inode costs a status call.
  bool IsExcludedEntry(int folder, const TSearchRec& entry) const;
  // Whether a file opened is the excluded one: the entry's inode may differ
  // from the file's (a link, a file mounted over another).
  bool IsExcludedFile(const FileIdentity& opened) const {
    return excludedFile_ && opened == *excludedFile_;
  }
  // Whether the search opens a visited entry at all.
  bool Opens(int folder, const TSearchRec& entry) const {
    return opensFiles_ && IsOpenable(entry) && !IsExcludedEntry(folder, entry);
  }
  // The flags every file is opened for reading with, by OpenRegularFile
  // (file_open.h), the one way files are opened: only as a regular file
  // checked in the same open, or on a descriptor that cannot read, since the
  // entry may have been swapped since it was read. What only prepares the
  // search (the helpers ahead) follows no link besides (LinkRule::NoFollow).
  static constexpr int kFileOpenFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

  // --- Reading ahead ---

  // Whether the read-ahead (both machines) may read in folders of the file
  // system with this type (as the mount table names it). Only local disk
  // file systems, whose reads end: a network or FUSE file system may hang a
  // read for as long as it likes, and a helper held in it would keep the
  // process alive after the run. Elsewhere the worker reads each folder
  // itself when it comes to it.
  static bool ReadsAheadOn(std::string_view fileSystemType);
  // The same for the file system that the open folder `folder` (whose
  // st_dev is `device`) lies on, as the folder itself tells it: the mount
  // table may not hold the file system of a folder the walk reads (in a
  // chroot, the root's). Asked of the start, which the worker reads anyway.
  static bool ReadsAheadOnFolder(int folder, dev_t device);
  // Whether a read-ahead that reads the open folder `parent` (of identity
  // `parentIdentity`) may go on into its subfolder `name`: asked before it
  // opens it, and asking nothing of a file system it would enter.
  static bool ReadsAheadInto(int parent, const FileIdentity& parentIdentity, const char* name);

 private:
  std::string directory_;
  std::string nameMask_;
  bool subfolders_;
  bool opensFiles_;
  std::optional<FileIdentity> excludedFile_;
  WalkOptions options_;

  bool IsSubfolderToEnter(int folder, const FolderEntry& entry, PassedOverTally* passed) const;
};

}  // namespace quarrix
