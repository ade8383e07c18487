// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/output_form.h"

namespace quarrix {
namespace {

// -q: the exit status says it all.
class SilentForm final : public OutputForm {
 public:
  void Append(std::string&, std::string_view, LineKind, const LineOrigin&) override {}
};

}  // namespace

void LinePainter::Append(std::string& out, std::string_view text, std::string_view color) const {
  // Emptying color here also keeps the reset at the end from being written.
  if (!Color) color = {};
  out += color;
  if (Escape) {
    AppendEscaped(out, text, Controls);
  } else {
    out += text;
  }
  if (!color.empty()) out += kColorReset;
}

void LinePainter::AppendMatchLine(std::string& out, std::string_view text, std::size_t textAt,
                                  std::string_view color) const {
  // Past this test textAt is at most text.size(), so the substr below cannot throw.
  if (!Color || Matcher == nullptr || MatchColor.empty() || textAt > text.size()) {
    return Append(out, text, color);
  }
  // Each piece in its own colour, so that every sequence is closed where it
  // would be without the marks.
  std::size_t done = 0;
  // Offsets count from textAt in the unescaped text, since each piece is escaped only when
  // appended. With textAt 3, a match at 4 of length 2 covers bytes 7 and 8, and done becomes 9.
  Matcher->ForEachMatch(text.substr(textAt), [&](std::size_t at, std::size_t length) {
    // A pattern such as a* can match nothing, which would only add an empty coloured piece.
    if (length == 0) return;
    if (textAt + at > done) Append(out, text.substr(done, textAt + at - done), color);
    Append(out, text.substr(textAt + at, length), MatchColor);
    done = textAt + at + length;
  });
  // When nothing was marked, done is still 0 and the whole line goes out in color, even an empty
  // one.
  if (done == 0 || done < text.size()) Append(out, text.substr(done), color);
}

std::unique_ptr<OutputForm> MakeOutputForm(const CommandLine& commandLine,
                                           const LinePainter& painter) {
  if (commandLine.Quiet) return std::make_unique<SilentForm>();
  const bool listing = commandLine.Criteria.SearchText.empty();
  const char pathEnd = commandLine.NullAfterPaths ? '\0' : '\n';
  if (commandLine.FilesWithMatches) {
    // A file has a match when its first frame begins.
    return MakePathForm(painter, listing ? LineKind::FileLine : LineKind::FrameBegin, pathEnd);
  }
  if (listing && (commandLine.Format == OutputFormat::Grep || commandLine.NullAfterPaths)) {
    return MakePathForm(painter, LineKind::FileLine, pathEnd);
  }
  if (commandLine.Format == OutputFormat::Grep) {
    return MakeGrepForm(painter, commandLine.NullAfterPaths, !commandLine.NoFileNames);
  }
  return MakeWindowForm(painter,
                        commandLine.Times == TimeStyle::Iso && commandLine.Criteria.UseDateTime);
}

}  // namespace quarrix
