// SPDX-License-Identifier: GPL-3.0-or-later
// The default form: the lines a search window shows, one per line.
#include "cli/iso_date.h"
#include "cli/output_form.h"

namespace quarrix {
namespace {

// Writes each line followed by a newline, painted in the colour of its kind; file lines can have
// their date rewritten first, and match lines also pass on origin.LineTextAt.
class WindowForm final : public OutputForm {
 public:
  WindowForm(const LinePainter& painter, bool isoDates) : painter_(painter), isoDates_(isoDates) {}

  void Append(std::string& out, std::string_view text, LineKind kind,
              const LineOrigin& origin) override {
    if (isoDates_ && kind == LineKind::FileLine) {
      painter_.Append(out, WithIsoDate(text, origin), ColorSequence(kind));
    } else if (kind == LineKind::MatchLine) {
      painter_.AppendMatchLine(out, text, origin.LineTextAt, ColorSequence(kind));
    } else {
      painter_.Append(out, text, ColorSequence(kind));
    }
    // Added even for empty text, so out grows with each line and TerminalPort does not take it for
    // one left unprinted.
    out += '\n';
  }

 private:
  LinePainter painter_;
  bool isoDates_;
};

}  // namespace

std::unique_ptr<OutputForm> MakeWindowForm(const LinePainter& painter, bool isoDates) {
  return std::make_unique<WindowForm>(painter, isoDates);
}

}  // namespace quarrix
