// The walk: pre-order, depth-first, subfolders in the order the file system
// yields them. A stop request is noticed on entry to each folder only.
#include "engine/attributes.h"
#include "engine/enumeration.h"
#include "engine/exception.h"
#include "engine/path_parts.h"
#include "engine/thread_dir.h"

namespace quarrix {

void ThreadDir::ScanDirectory(std::string spec) {
  // A quit request counts here too, so that a window closed between its
  // wake and the run's start is not kept waiting for a whole walk.
  if (StopRequested || QuitRequested) return;
  TSearchRec entry;  // this level's own enumeration; closed on every way out
  try {
    const std::string nameMask = NamePart(spec);
    const std::string directory = DirectoryPart(spec);
    // Without a folder part the pattern stays empty, which enumerates
    // nothing: such a specification never leads into a subfolder.
    const std::string pattern = directory.empty() ? std::string() : directory + "*.*";

    ListDirectory(spec);
    if (!SearchSubDirs) return;

    if (EnumFirst(pattern, faDirectory, entry, EntryDetail::NameAndKind)) {
      do {
        if ((entry.Attr & faDirectory) == 0 || entry.Name == "." || entry.Name == "..") continue;
        StatusText = "Scanning directory " + directory + entry.Name;
        ShowStatus();
        ScanDirectory(directory + entry.Name + kPathSeparator + nameMask);
      } while (EnumNext(entry));
    }
    EnumClose(entry);
  } catch (const Exception& failure) {
    EnumClose(entry);
    ShowFailure(failure.what());
  }
}

}  // namespace quarrix
