#pragma once
// WindowPort: the only way from a search worker to its window.
//
// Contract
// - Every call is made on the window's own thread, through the worker's
//   HandOver: the worker posts the call and blocks until the window's thread
//   has carried it out. A port therefore never needs a lock of its own and
//   may touch widgets directly.
// - Calls from one worker arrive in the order the worker issued them.
// - AppendLine may throw Exception when the pane takes no more text; nothing
//   is appended then, and the exception travels back to the worker, which
//   shows it and ends the run as a stopped run. A port must keep room for the
//   two summary lines (LineRole::Summary) after it starts refusing results.
// - ShowError is modal: it returns once the user has dismissed the message.
// - After the worker's last run has ended no further call arrives; a window
//   that closed while idle never hears from its worker again.
#include <string_view>

#include "engine/text_attributes.h"

namespace quarrix {

enum class LineRole { Result, Summary };

class WindowPort {
 public:
  virtual ~WindowPort() = default;

  // Adds text as the pane's new last line, followed by a line break, in the
  // given attributes; the insertion point ends after it and any selection is
  // given up.
  virtual void AppendLine(std::string_view text, const TextAttributes& attributes,
                          LineRole role) = 0;
  // Scrolls the least distance that brings the insertion point into view.
  virtual void ScrollCaretIntoView() = 0;
  // Scrolls up by one display line; nothing when already at the top.
  virtual void ScrollLineUp() = 0;

  virtual void ShowStatusText(std::string_view text) = 0;
  virtual void SetAnimationActive(bool active) = 0;
  // Application-wide; set and restored without counting.
  virtual void SetBusyCursor(bool busy) = 0;
  virtual void ShowError(std::string_view message) = 0;

  // The attributes of an emptied pane: the pane's font size, black.
  virtual TextAttributes DefaultAttributes() = 0;
};

}  // namespace quarrix
