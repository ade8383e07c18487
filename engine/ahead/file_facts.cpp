// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/ahead/file_facts.h"

namespace quarrix {

void FactsRecorder::FrameBegin(std::uint64_t matchLine) {
  Add(FileFacts::Step::FrameBegin, matchLine);
}

void FactsRecorder::FrameLine(std::string_view text, std::uint64_t lineNumber, bool holdsText) {
  facts_.Text.append(text);
  Add(holdsText ? FileFacts::Step::MatchLine : FileFacts::Step::Line, lineNumber);
}

void FactsRecorder::FrameEnd() {
  Add(FileFacts::Step::FrameEnd, 0);
  // A frame is reported whole; the budget is looked at between frames.
  if (facts_.Bytes() > budget_) overBudget_ = true;
}

bool FactsRecorder::QuitRequested() { return overBudget_ || abandoned_(); }

void FactsRecorder::Add(FileFacts::Step kind, std::uint64_t number) {
  facts_.Records.push_back({kind, static_cast<std::uint32_t>(facts_.Text.size()), number});
}

TextSearchOutcome Replay(const FileFacts& facts, TextSearchSink& sink) {
  std::size_t textAt = 0;
  for (const FileFacts::Record& record : facts.Records) {
    switch (record.Kind) {
      case FileFacts::Step::FrameBegin:
        if (sink.QuitRequested()) return TextSearchOutcome::Quit;
        sink.FrameBegin(record.Number);
        break;
      case FileFacts::Step::Line:
      case FileFacts::Step::MatchLine:
        sink.FrameLine(std::string_view(facts.Text).substr(textAt, record.TextEnd - textAt),
                       record.Number, record.Kind == FileFacts::Step::MatchLine);
        textAt = record.TextEnd;
        break;
      case FileFacts::Step::FrameEnd: sink.FrameEnd(); break;
    }
  }
  return facts.Outcome;
}

}  // namespace quarrix
