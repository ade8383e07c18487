// SPDX-License-Identifier: GPL-3.0-or-later
// --format=grep for a text search: each frame line as path:number:text when
// it holds the text and path-number-text when it does not, and "--" between
// frames, as grep -n -C prints its groups. Frames are never merged, so a line
// may come twice when two frames show it. Without paths (-h), as grep -h
// has them: number:text and number-text.
#include "cli/output_form.h"

namespace quarrix {
namespace {

// grep's lines carry the file's line alone, without the pane's indent.
std::string_view LineText(std::string_view paneText, const LineOrigin& origin) {
  return origin.LineTextAt <= paneText.size() ? paneText.substr(origin.LineTextAt) : paneText;
}

class GrepForm final : public OutputForm {
 public:
  GrepForm(const LinePainter& painter, bool nullAfterPath, bool withPaths)
      : painter_(painter), nullAfterPath_(nullAfterPath), withPaths_(withPaths) {}

  void Append(std::string& out, std::string_view text, LineKind kind,
              const LineOrigin& origin) override {
    if (kind == LineKind::FrameBegin) {
      if (framesSeen_++ > 0) {
        painter_.Append(out, "--", ColorSequence(LineKind::FrameBegin));
        out += '\n';
      }
      return;
    }
    if ((kind != LineKind::MatchLine && kind != LineKind::ContextLine) || !origin.Path) return;
    const char separator = kind == LineKind::MatchLine ? ':' : '-';
    if (withPaths_) {
      painter_.Append(out, *origin.Path, ColorSequence(LineKind::FileLine));
      out += nullAfterPath_ ? '\0' : separator;
    }
    // An editor counts lines by their line feeds alone.
    out += std::to_string(origin.FileLineNumber);
    out += separator;
    if (kind == LineKind::MatchLine) {
      painter_.AppendMatchLine(out, LineText(text, origin), 0, ColorSequence(kind));
    } else {
      painter_.Append(out, LineText(text, origin), ColorSequence(kind));
    }
    out += '\n';
  }

 private:
  LinePainter painter_;
  bool nullAfterPath_;
  bool withPaths_;
  std::uint64_t framesSeen_ = 0;
};

}  // namespace

std::unique_ptr<OutputForm> MakeGrepForm(const LinePainter& painter, bool nullAfterPath,
                                         bool withPaths) {
  return std::make_unique<GrepForm>(painter, nullAfterPath, withPaths);
}

}  // namespace quarrix
