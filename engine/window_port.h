// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// WindowPort: the only way from a search worker to its window.
//
// Contract
// - Every call comes through the worker's HandOver, one at a time, in the
//   order the worker issued them, and the worker waits until the call has
//   been carried out. In a search window the calls run on the window's own
//   thread, so a port needs no lock of its own and may touch widgets
//   directly. A port that belongs to no thread (the terminal front end, a
//   benchmark's counter) has them run inline on the worker's thread instead
//   (HandOver::SetInline); it must then not block on anything the worker's
//   thread would have to release.
// - AppendLine may throw Exception when the pane takes no more text; nothing
//   is appended then, and the exception travels back to the worker, which
//   shows it and ends the run as a stopped run. A port must keep room for the
//   two summary lines (LineKind::Summary) after it starts refusing results.
// - ShowError may return before the user has dismissed the message (a window
//   shows the end of a run by its full pane in a box that waits for nobody);
//   the worker goes on as a stopped run either way.
// - ReportPassedOverCounts comes once a run, after the count line; a port
//   that shows nothing of it leaves it as it is.
// - ReportOpenFailure and ReportPassedOver tell of entries the search had to
//   pass over, ReportReadFailure of a file whose reading failed; they come in walk order among the
//   lines, like them through the HandOver. An exception either throws travels back to the worker,
//   which shows it and ends the run as a stopped run.
// - After the worker's last run has ended no further call arrives; a window
//   that closed while idle never hears from its worker again.
//
// Only AppendLine must be implemented; a port without a status bar, an
// animation, a cursor, a message box or a word about what was passed over
// leaves those calls as they are.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/text_attributes.h"
#include "engine/walk/passed_over.h"
#include "engine/walk/search_rec.h"

namespace quarrix {

// What a pane line is.
enum class LineKind : std::uint8_t {
  DirectoryHeader,  // "<Directory> ..." before the first line of a folder
  FileLine,         // "  File : name size Bytes", a listed entry or a searched file
  FrameBegin,       // "\t--- BEGIN Line N"
  ContextLine,      // a line of a frame shown as not holding the search text
  MatchLine,        // a line of a frame shown as holding it: the frame's own
                    // match, and any line after it that also holds the text
  FrameEnd,         // "\t--- END"
  Summary,          // "Process halted by user", "Found N file(s)"
};

// Every kind but Summary is a result of the search.
constexpr bool IsResultLine(LineKind kind) { return kind != LineKind::Summary; }

// The lines of a text search's frames, from their begin to their end.
constexpr bool IsFrameLine(LineKind kind) {
  return kind == LineKind::FrameBegin || kind == LineKind::ContextLine ||
         kind == LineKind::MatchLine || kind == LineKind::FrameEnd;
}

// Where a pane line came from, and the facts its text shows, so that no one
// has to read them back out of the text. One Path is shared by every line
// that names the same file or folder, so passing an origin copies no text.
struct LineOrigin {
  // An offset that points at nothing in the line's text.
  static constexpr std::size_t kNowhere = std::string_view::npos;

  // The file's path, or the folder's (no trailing "/" but for the root; "."
  // for the current folder), as the search specification gave the folder:
  // a relative specification gives relative paths. Null for summary lines.
  std::shared_ptr<const std::string> Path;
  // For frame lines, the line's number in its file as the frame counts it:
  // each piece of a line longer than 599 characters is a line of its own (a
  // frame's begin and end carry its match's number); 0 otherwise.
  std::uint64_t LineNumber = 0;
  // For frame lines, the line's number in its file as an editor counts it:
  // only line feeds end lines, so every piece of a long line has its line's
  // number (a frame's begin and end carry its match's); 0 otherwise. The
  // same as LineNumber until a long line comes.
  std::uint64_t FileLineNumber = 0;
  // Where the line's text shows the last part of Path (what follows its
  // last "/", or all of it): a file line's name, a folder header's folder.
  // kNowhere on other lines, and where the text does not show it (the
  // current folder's header).
  std::size_t NameAt = kNowhere;
  // For the frame lines that show a line of the file (MatchLine,
  // ContextLine), where that line starts in the text, after the frame's
  // indent; kNowhere on other lines.
  std::size_t LineTextAt = kNowhere;
  // For file lines, the entry's size in bytes, as the line shows it; 0 on
  // other lines.
  std::int64_t Size = 0;
  // For file lines, the entry's modification time: a link's target's, or
  // (in a listing) the link's own when it dangles, in local time at
  // two-second steps; a text search takes it from the file it opened.
  // Nothing on other lines.
  std::optional<FileTimeFields> Modified = std::nullopt;
  // For file lines that show Modified (a listing within a date range), where
  // it starts in the text, after ", Date "; kNowhere otherwise.
  std::size_t DateAt = kNowhere;
};

class WindowPort {
 public:
  virtual ~WindowPort() = default;

  // Adds text as the pane's new last line, followed by a line break, in the
  // given attributes; the insertion point ends after it and any selection is
  // given up.
  virtual void AppendLine(std::string_view text, const TextAttributes& attributes, LineKind kind,
                          const LineOrigin& origin) = 0;
  // Scrolls the least distance that brings the insertion point into view.
  virtual void ScrollCaretIntoView() {}

  virtual void ShowStatusText(std::string_view /*text*/) {}
  virtual void SetAnimationActive(bool /*active*/) {}
  // Application-wide; set and restored without counting.
  virtual void SetBusyCursor(bool /*busy*/) {}
  virtual void ShowError(std::string_view /*message*/) {}
  // A folder or file the search could not open, by its path (as in
  // LineOrigin), with the errno value; the search goes on without it.
  virtual void ReportOpenFailure(std::string_view /*path*/, int /*errorNumber*/) {}
  // A file the text search passed over because it is where the front end
  // writes its results (ThreadDir::ExcludedFile), by its path.
  virtual void ReportPassedOver(std::string_view /*path*/) {}
  // A file the text search opened but could not read to its end, by its path
  // (as in LineOrigin), with the errno value of the read that failed. The
  // lines it gave before the failure stand; the search goes on with the next
  // file.
  virtual void ReportReadFailure(std::string_view /*path*/, int /*errorNumber*/) {}
  // What the run passed over, and why (passed_over.h): once a run, right
  // after its count line, whatever it found.
  virtual void ReportPassedOverCounts(const PassedOverCounts& /*counts*/) {}

  // The attributes of an emptied pane: the pane's font size, black.
  virtual TextAttributes DefaultAttributes() { return TextAttributes{}; }
};

}  // namespace quarrix
