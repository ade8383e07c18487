// SPDX-License-Identifier: GPL-3.0-or-later
// Paths alone, one per file or folder: -l, and a listing in grep's form or
// with -0.
#include "cli/output_form.h"

namespace quarrix {
namespace {

class PathForm final : public OutputForm {
 public:
  PathForm(const LinePainter& painter, LineKind namedBy, char terminator)
      : painter_(painter), namedBy_(namedBy), terminator_(terminator) {}

  void Append(std::string& out, std::string_view, LineKind kind,
              const LineOrigin& origin) override {
    // Every line about one file shares one path object; holding on to it
    // keeps its address from being reused by the next file's.
    if (kind != namedBy_ || !origin.Path || origin.Path == lastPath_) return;
    lastPath_ = origin.Path;
    painter_.Append(out, *origin.Path, ColorSequence(LineKind::FileLine));
    out += terminator_;
  }

 private:
  LinePainter painter_;
  LineKind namedBy_;
  char terminator_;
  std::shared_ptr<const std::string> lastPath_;
};

}  // namespace

std::unique_ptr<OutputForm> MakePathForm(const LinePainter& painter, LineKind namedBy,
                                         char terminator) {
  return std::make_unique<PathForm>(painter, namedBy, terminator);
}

}  // namespace quarrix
