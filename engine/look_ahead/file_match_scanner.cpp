// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/look_ahead/file_match_scanner.h"

#include <cerrno>
#include <cstdint>

#include "engine/text/text_stream.h"

namespace quarrix {
namespace {

// Asks for no frame: the search ends at the first match it finds.
class FirstMatchSink final : public TextSearchSink {
 public:
  explicit FirstMatchSink(const std::function<bool()>& abandoned) : abandoned_(abandoned) {}
  void FrameBegin(std::uint64_t) override {}
  void FrameLine(std::string_view, std::uint64_t, bool) override {}
  void FrameEnd() override {}
  bool QuitRequested() override { return abandoned_(); }
  bool WantsFrames() const override { return false; }

 private:
  // Held by reference, so the callable must outlive the sink.
  const std::function<bool()>& abandoned_;
};

std::chrono::nanoseconds SinceEpoch(const timespec& time) {
  return std::chrono::seconds(time.tv_sec) + std::chrono::nanoseconds(time.tv_nsec);
}

}  // namespace

FileMatchScanner::Result FileMatchScanner::Scan(const WalkPlan& plan, TextSearch& search,
                                                int folder, const char* name,
                                                const std::function<bool()>& abandoned) {
  FileByteSource file;
  if (!file.Open(folder, name, LinkRule::NoFollow) || plan.IsExcludedFile(file.Identity())) {
    return {};
  }
  // The false is a placeholder: before serves only for its change time and the comparison after
  // the search.
  const ScanAnswer before = ScanAnswer::Of(file.Status(), false);
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  // With settled_ at 1 s, a file changed 0.4 s ago gets no answer; a change time ahead of the
  // clock gives a negative age and is refused too.
  if (SinceEpoch(now) - SinceEpoch(before.Changed) < settled_) return {};

  // Must precede the search, whose reads then fail with EAGAIN where they would have to wait for
  // the disk; that becomes WouldWait below.
  file.ReadOnlyWhatIsCached();
  const TextSearchOutcome outcome = SearchToFirstMatch(search, file, abandoned);
  if (outcome != TextSearchOutcome::MatchFound && outcome != TextSearchOutcome::Searched) {
    return {std::nullopt, outcome == TextSearchOutcome::ReadFailed && search.ReadError() == EAGAIN};
  }
  struct stat after {};
  // Asks the open descriptor, not the name, so a file renamed over this one meanwhile cannot be
  // mistaken for the one searched.
  if (::fstat(file.Fd(), &after) != 0 || !before.StillDescribes(after)) return {};
  return {ScanAnswer::Of(after, outcome == TextSearchOutcome::MatchFound)};
}

TextSearchOutcome SearchToFirstMatch(TextSearch& search, ByteSource& source,
                                     const std::function<bool()>& abandoned) {
  FirstMatchSink sink(abandoned);
  return search.SearchSource(source, sink);
}

std::shared_ptr<FileMatchScanner> SystemMatchScanner() {
  // Built once, on the first call, even when threads race; sharing it works because Scan keeps its
  // state in locals and only reads settled_.
  static const auto system = std::make_shared<FileMatchScanner>();
  return system;
}

}  // namespace quarrix
