// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// FileFacts: everything a text search of one file found, recorded by a
// helper ahead of the worker so that the worker, when it comes to the file,
// reports it without reading it again. Replay hands the facts to a sink in
// the order the search itself would have, so that what the worker shows is
// what a search of the file at the time the helper read it shows.
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/file_identity.h"
#include "engine/text/text_search.h"

namespace quarrix {

struct FileFacts {
  // The open: when it failed, an errno value, or 0 for an entry that was no
  // regular file after all (a link that leads nowhere, a file swapped for
  // something else); nothing more is known then.
  bool Opened = false;
  int OpenError = 0;
  FileIdentity Identity;
  std::uint64_t Size = 0;  // as the open found it
  time_t Modified = 0;     // likewise
  // How the search ended: Searched, or ReadFailed with ReadError (what was
  // read before the failure is in the frames).
  TextSearchOutcome Outcome = TextSearchOutcome::Searched;
  int ReadError = 0;

  // The frames, as the sink was told them: the lines' texts back to back,
  // and one step per call.
  enum class Step : std::uint8_t { FrameBegin, Line, MatchLine, FrameEnd };
  struct Record {
    Step Kind;
    std::uint32_t TextEnd;     // where the line's text ends in Text (lines only)
    std::uint64_t Number;      // the match's line (FrameBegin) or the line's own
    std::uint64_t FileNumber;  // the same line's number in the file
  };
  std::string Text;
  std::vector<Record> Records;

  // What the facts hold in memory, for the bounds of what is kept ahead.
  std::size_t Bytes() const { return Text.size() + Records.size() * sizeof(Record); }
};

// A sink that records the search's frames into facts, up to `budget` bytes.
// Past the budget it asks the search to quit: the file is left for the
// worker to search itself, so that memory stays bounded whatever a file
// holds. A frame is reported whole, and one with many lines of context may
// pass the budget by far: it records nothing more from there on (Dropped).
class FactsRecorder final : public TextSearchSink {
 public:
  FactsRecorder(FileFacts& facts, std::size_t budget, const std::function<bool()>& abandoned)
      : facts_(facts), budget_(budget), abandoned_(abandoned) {}

  void FrameBegin(std::uint64_t matchLine, std::uint64_t matchFileLine) override;
  void FrameLine(std::string_view text, std::uint64_t lineNumber, std::uint64_t fileLineNumber,
                 bool holdsText) override;
  void FrameEnd() override;
  bool QuitRequested() override;
  // Whether the facts lack what the search told past the budget: they are
  // no account of the file then.
  bool Dropped() const { return dropped_; }

 private:
  void Add(FileFacts::Step kind, std::uint64_t number, std::uint64_t fileNumber);
  // Whether the facts are past the budget; from then on nothing is added.
  bool Full();

  FileFacts& facts_;
  std::size_t budget_;
  const std::function<bool()>& abandoned_;
  bool overBudget_ = false;
  bool dropped_ = false;
};

// Tells `sink` the frames the facts hold, asking it before each frame
// whether to go on, as the search does: Quit when it said no, else the
// outcome recorded.
TextSearchOutcome Replay(const FileFacts& facts, TextSearchSink& sink);

}  // namespace quarrix
