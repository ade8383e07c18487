// SPDX-License-Identifier: GPL-3.0-or-later
// The fast text search against the line-by-line model. The first three bytes
// choose the search text's length, the block size and the size of the
// source's reads; the search text follows, and the rest is the file.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ahead/file_facts.h"
#include "engine/text/text_search.h"
#include "tests/support/text_search_model.h"

namespace {

using quarrix::FactsRecorder;
using quarrix::FileFacts;
using quarrix::Replay;
using quarrix::TextSearch;
using quarrix::TextSearchOutcome;
using quarrix::TextStream;
using quarrix::testing::MemoryByteSource;
using quarrix::testing::ModelContext;
using quarrix::testing::ModelNumbers;
using quarrix::testing::ModelTextSearch;
using quarrix::testing::RecordingTextSink;

constexpr std::size_t kBlockSizes[] = {
    1, 2, 3, 5, 16, 64, 599, 600, 601, 4096, TextStream::kDefaultBlockSize};

void Report(const char* what, const std::vector<std::string>& events) {
  std::fprintf(stderr, "%s (%zu events):\n", what, events.size());
  for (const std::string& event : events) std::fprintf(stderr, "  [%s]\n", event.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  // Short texts are the ones that match; a few lengths around the longest
  // line try the edge where a text can no longer fit in one.
  std::size_t textSize = data[0] < 250 ? data[0] % 8 : 597 + (data[0] - 250);
  const std::size_t blockSize = kBlockSizes[data[1] % std::size(kBlockSizes)];
  const std::size_t maxChunk = data[2] < 128 ? static_cast<std::size_t>(-1) : 1 + data[2] % 64;
  const std::string_view rest(reinterpret_cast<const char*>(data) + 3, size - 3);
  if (textSize > rest.size()) textSize = rest.size();
  const std::string_view text = rest.substr(0, textSize);
  const std::string_view file = rest.substr(textSize);

  TextSearch search(text, blockSize);
  MemoryByteSource source(file, maxChunk);
  RecordingTextSink sink;
  const TextSearchOutcome outcome = search.SearchSource(source, sink);
  ModelNumbers numbers;
  const std::vector<std::string> expected = ModelTextSearch(file, text, ModelContext{}, &numbers);
  const std::vector<std::uint64_t>& expectedNumbers = numbers.Frame;
  if (outcome != TextSearchOutcome::Searched || sink.Events != expected ||
      sink.LineNumbers != expectedNumbers || sink.FileLineNumbers != numbers.File) {
    std::fprintf(stderr, "mismatch: block size %zu, reads of %zu, text of %zu bytes\n", blockSize,
                 maxChunk, text.size());
    Report("expected", expected);
    Report("got", sink.Events);
    std::abort();
  }
  // The helpers ahead of the worker keep what the same search finds, and
  // the worker tells it again.
  TextSearch ahead(text, blockSize);
  MemoryByteSource again(file, maxChunk);
  FileFacts facts;
  const std::function<bool()> goOn = [] { return false; };
  FactsRecorder recorder(facts, static_cast<std::size_t>(-1), goOn);
  RecordingTextSink replayed;
  if (ahead.SearchSource(again, recorder) != TextSearchOutcome::Searched ||
      Replay(facts, replayed) != TextSearchOutcome::Searched || replayed.Events != expected ||
      replayed.LineNumbers != expectedNumbers || replayed.FileLineNumbers != numbers.File) {
    std::fprintf(stderr, "the facts told again differ\n");
    Report("expected", expected);
    Report("replayed", replayed.Events);
    std::abort();
  }
  return 0;
}
