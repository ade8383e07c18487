// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/ahead/file_facts.h"

namespace quarrix {

// Stores a search's frames as one run of text plus a list of steps, then replays them to another
// sink in the same order. A line's step keeps only where its text ends, so its start is the
// previous line's end, and text must be appended before its step is added. Once lines are dropped,
// the facts are incomplete.
void FactsRecorder::FrameBegin(std::uint64_t matchLine, std::uint64_t matchFileLine) {
  Add(FileFacts::Step::FrameBegin, matchLine, matchFileLine);
}

void FactsRecorder::FrameLine(std::string_view text, std::uint64_t lineNumber,
                              std::uint64_t fileLineNumber, bool holdsText) {
  if (Full()) return;
  facts_.Text.append(text);
  Add(holdsText ? FileFacts::Step::MatchLine : FileFacts::Step::Line, lineNumber, fileLineNumber);
}

void FactsRecorder::FrameEnd() {
  Add(FileFacts::Step::FrameEnd, 0, 0);
  // A frame is reported whole; the budget is looked at between frames.
  if (facts_.Bytes() > budget_) overBudget_ = true;
}

bool FactsRecorder::QuitRequested() { return overBudget_ || abandoned_(); }

// Checked before a line is appended, so the facts can pass twice the budget by one line. The
// second test keeps 2 * budget_ from wrapping.
bool FactsRecorder::Full() {
  // Twice the budget leaves room for a frame that ends just past it, which
  // is recorded whole as it always was.
  if (facts_.Bytes() > 2 * budget_ && budget_ < static_cast<std::size_t>(-1) / 2) {
    dropped_ = overBudget_ = true;
  }
  return dropped_;
}

void FactsRecorder::Add(FileFacts::Step kind, std::uint64_t number, std::uint64_t fileNumber) {
  if (dropped_) return;
  facts_.Records.push_back(
      {kind, static_cast<std::uint32_t>(facts_.Text.size()), number, fileNumber});
}

TextSearchOutcome Replay(const FileFacts& facts, TextSearchSink& sink) {
  std::size_t textAt = 0;
  for (const FileFacts::Record& record : facts.Records) {
    switch (record.Kind) {
      case FileFacts::Step::FrameBegin:
        if (sink.QuitRequested()) return TextSearchOutcome::Quit;
        sink.FrameBegin(record.Number, record.FileNumber);
        break;
      case FileFacts::Step::Line:
      case FileFacts::Step::MatchLine:
        // With the texts "ab" and "cde", TextEnd is 2, then 5, so the second line is substr(2, 3).
        sink.FrameLine(std::string_view(facts.Text).substr(textAt, record.TextEnd - textAt),
                       record.Number, record.FileNumber, record.Kind == FileFacts::Step::MatchLine);
        textAt = record.TextEnd;
        break;
      case FileFacts::Step::FrameEnd: sink.FrameEnd(); break;
    }
  }
  return facts.Outcome;
}

}  // namespace quarrix
