// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/operand_hint.h"

#include <sys/stat.h>

#include "engine/path_parts.h"

namespace quarrix {
namespace {

// Looks for two signs of misplaced operands, two names that exist or a wildcard only in TEXT, and
// words a suggestion quoted for the shell. lstat does not follow links, so a dangling symbolic
// link counts as existing.
bool Exists(const std::string& path) {
  struct stat status {};
  return lstat(path.c_str(), &status) == 0;
}

bool IsFolder(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool HasWildcard(const std::string& text) { return text.find_first_of("*?") != std::string::npos; }

// Quoted for a POSIX shell.
std::string Quoted(const std::string& text) {
  // Inside single quotes nothing can be escaped, so a quote closes the string, adds an escaped
  // quote and reopens it: it's becomes 'it'\''s'.
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string Extension(const std::string& path) {
  const std::string name = NamePart(path);
  const std::size_t dot = name.rfind('.');
  // A dot at the start marks a hidden name, not an extension: .profile has none, while a.tar.gz
  // gives .gz.
  return dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot);
}

// The mask that may have given both names: their folder, and their
// extension when they share one.
std::string LikelyMask(const std::string& first, const std::string& second) {
  const std::string extension = Extension(first);
  return DirectoryPart(first) + "*" + (extension == Extension(second) ? extension : "");
}

// The mask of everything in the folder.
std::string Inside(const std::string& folder) {
  return folder.back() == '/' ? folder + "*" : folder + "/*";
}

}  // namespace

std::optional<std::string> OperandHint(const SearchCriteria& criteria) {
  const std::string& spec = criteria.FileSpec;
  const std::string& text = criteria.SearchText;
  if (text.empty()) return std::nullopt;
  if (Exists(spec) && Exists(text)) {
    return "hint: FILESPEC and TEXT both name files, as when the shell expands an unquoted "
           "mask; quote the mask: " +
           Quoted(LikelyMask(spec, text));
  }
  // With wildcards in both operands the order cannot be told, so no hint is given.
  if (HasWildcard(text) && !HasWildcard(spec)) {
    return "hint: TEXT has a wildcard and FILESPEC none; the mask comes first: quarrix-find " +
           Quoted(text) + " " + Quoted(spec);
  }
  return std::nullopt;
}

std::optional<std::string> DateRangeNote(const SearchCriteria& criteria) {
  if (criteria.SearchText.empty() || !criteria.UseDateTime) return std::nullopt;
  return "note: --from and --to apply to listings only; a text search reads files of every date";
}

std::optional<std::string> FolderNote(const SearchCriteria& criteria) {
  const std::string& spec = criteria.FileSpec;
  if (spec.empty() || !IsFolder(spec)) return std::nullopt;
  return "note: " + Quoted(spec) + " is a folder; to search inside it give " + Quoted(Inside(spec));
}

std::optional<std::string> ReversedOperandsNote(const SearchCriteria& criteria) {
  const std::string& text = criteria.SearchText;
  if (text.empty() || criteria.InputDescriptor >= 0 || !IsFolder(text)) return std::nullopt;
  return "note: FILESPEC " + Quoted(criteria.FileSpec) + " matches nothing and TEXT " +
         Quoted(text) + " is a folder; did you mean " + Quoted(Inside(text)) + " " +
         Quoted(criteria.FileSpec) + "?";
}

}  // namespace quarrix
