// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/text/text_search.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <deque>
#include <limits>
#include <string_view>

#include "engine/text/folded_needle.h"
#include "engine/text/line_feed_scan.h"
#include "engine/text/stray_bytes.h"
#include "engine/text/unicode_needle.h"
#include "engine/text/wide_text.h"

// How the search stays exact without reading line by line.
//
// A "piece" is what one 600-byte read delivers: up to and including a line
// feed, at most 599 characters. The scan looks for the text in whole blocks
// and only counts pieces between the last counted position and a candidate.
// A candidate is a match only when it lies inside one piece, before the
// first NUL of that piece; the first candidate at or after a piece's start is
// the piece's only chance, so a candidate that fails settles its piece.
//
// A frame needs the pieces the scan read before the match (four unless the
// options say otherwise). Those read since the previous frame are found by
// walking back from the match (a piece that does not end in a line feed is
// 599 characters long; one that does starts at its line's start plus whole
// pieces); older ones come from the previous frame's ring, which is kept as
// text. So the window keeps only those pieces behind the scan, whatever the
// file's size.
//
// Each piece has two numbers: the pieces counted so far, and the line feeds
// counted so far plus one, which is the line of the file it belongs to.

namespace quarrix {
namespace {

// What one read of 600 bytes of a line holds, without the C string's end.
constexpr std::size_t kPiece = 599;
// Walking back n pieces reads at most one piece more than they hold.
constexpr std::size_t LookBehind(std::size_t linesBefore) {
  constexpr std::size_t kMost = std::numeric_limits<std::size_t>::max() / (kPiece + 1) - 1;
  return linesBefore >= kMost ? std::numeric_limits<std::size_t>::max()
                              : (linesBefore + 1) * (kPiece + 1);
}
// What the scan keeps across a read with the default four lines before a
// match: that much behind a position, and less than a piece ahead of it,
// fits the stream's reserve, so that nothing moves more than it always has.
static_assert(LookBehind(4) + kPiece <= TextStream::kKeepReserve);
// Two line feeds of one chunk are less than a piece apart.
static_assert(LineFeedChunk::kMaxSize <= kPiece + 1);

// A line of the ring as text, with its numbers.
struct RingLine {
  std::string Text;
  std::uint64_t Number = 0;
  std::uint64_t FileNumber = 0;
};

// ContextRing as lines of text, oldest first: it grows with the lines it
// holds, never ahead of them with the options, and keeps its slots' text
// buffers from frame to frame.
class LineRing {
 public:
  std::size_t Size() const { return size_; }
  const RingLine& operator[](std::size_t i) const { return slots_[(first_ + i) % slots_.size()]; }
  void DropOldest(std::size_t count) {
    if (count == 0) return;
    first_ = (first_ + count) % slots_.size();
    size_ -= count;
  }
  RingLine& Append() {
    if (size_ == slots_.size()) {
      std::rotate(slots_.begin(), slots_.begin() + static_cast<std::ptrdiff_t>(first_),
                  slots_.end());
      first_ = 0;
      slots_.resize(std::max<std::size_t>(8, 2 * slots_.size()));
    }
    ++size_;
    return slots_[(first_ + size_ - 1) % slots_.size()];
  }

 private:
  std::vector<RingLine> slots_;
  std::size_t first_ = 0;
  std::size_t size_ = 0;
};

// The search of one file over its stream.
class FileScan {
 public:
  FileScan(const TextMatcher& matcher, std::size_t linesBefore, std::size_t linesAfter,
           TextStream& stream, TextSearchSink& sink)
      : matcher_(matcher),
        linesBefore_(linesBefore),
        linesAfter_(linesAfter),
        lookBehind_(LookBehind(linesBefore)),
        stream_(stream),
        sink_(sink) {}

  TextSearchOutcome Run();

 private:
  struct Piece {
    std::size_t begin;
    std::size_t end;
  };
  struct LongLine {
    std::size_t base;      // a piece start in the line
    std::size_t lineFeed;  // where the line ends
  };

  std::size_t OffsetOf(const char* p) const {
    return stream_.Begin() + static_cast<std::size_t>(p - stream_.At(stream_.Begin()));
  }
  std::size_t KeepFrom(std::size_t offset) const {
    const std::size_t behind = offset > lookBehind_ ? offset - lookBehind_ : 0;
    return std::max({stretchBegin_, behind, stream_.Begin()});
  }
  bool Refill();
  bool ReadNextBlock(std::size_t keepFrom, bool askQuit);
  void CountUpTo(std::size_t target);
  void CountLineFeed(std::size_t offset);
  std::size_t PieceEnd(std::size_t begin, std::size_t searchFrom, bool askQuit);
  // Fills walked_, newest first.
  void PiecesBefore(std::size_t begin);
  std::size_t LongLineBase(std::size_t lineFeed) const;
  std::string_view TextOf(Piece piece) const;
  void ReportFrame(Piece match, std::uint64_t number, std::uint64_t fileNumber);
  TextSearchOutcome Drain();

  const char* FindCandidate();
  const char* FindPatternCandidate();
  std::size_t FirstIrregularLine(std::size_t from);
  // Where find last found what it looks for, at or after From, in a buffer
  // that ended at End: the scan asks again and again within one buffer.
  struct FoundAt {
    std::size_t From = 0, End = 0, At = 0;
  };
  bool Holds(FoundAt& found, std::size_t from, const char* (*find)(const char*, const char*));
  // A letter that folds into ASCII, and a byte beyond ASCII.
  bool HoldsFoldBeyondAscii(std::size_t from) { return Holds(fold_, from, FindFoldIntoAscii); }
  bool HoldsNonAscii(std::size_t from) { return Holds(nonAscii_, from, FirstNonAscii); }

  const TextMatcher& matcher_;
  const std::size_t linesBefore_;
  const std::size_t linesAfter_;
  const std::size_t lookBehind_;
  // The size of the literal's match that FindCandidate found last.
  std::size_t literalSize_ = 0;
  TextStream& stream_;
  TextSearchSink& sink_;
  bool quit_ = false;

  // Every piece from stretchBegin_ on was read by the scan: it starts the
  // file or follows the previous frame's after-context.
  std::size_t stretchBegin_ = 0;
  // Whether a line starts at stretchBegin_ (not a piece of a longer line).
  bool stretchAtLineStart_ = true;
  // A pattern searched line by line: the lines from irregularFrom_ to
  // irregularAt_ are whole pieces without a NUL or a stray byte, and at
  // irregularAt_ one begins that is not (or the buffer ended at
  // irregularEnd_ then).
  std::size_t irregularFrom_ = 0;
  std::size_t irregularAt_ = 0;
  std::size_t irregularEnd_ = 0;
  FoundAt fold_, nonAscii_;
  // Candidates starting before this are settled.
  std::size_t scanFrom_ = 0;
  // Pieces are counted lazily up to countedTo_; the line there has a piece
  // starting at lineBase_, with piecesBeforeBase_ pieces and
  // lineFeedsBeforeBase_ line feeds before it.
  std::size_t countedTo_ = 0;
  std::size_t lineBase_ = 0;
  std::uint64_t piecesBeforeBase_ = 0;
  std::uint64_t lineFeedsBeforeBase_ = 0;
  // The last lines of more than one piece, as many as walking back from a
  // match may cross, oldest first: walking back needs their bases.
  std::deque<LongLine> longLines_;
  // The pieces walked back from a match, newest first.
  std::vector<Piece> walked_;

  // ContextRing as the previous frame left it, as display texts with their
  // numbers; only lines read from this file.
  LineRing ring_;
};

TextSearchOutcome FileScan::Run() {
  // A longer literal cannot fit in one piece.
  if (!matcher_.IsPattern() && matcher_.MinLiteralSize() > kPiece) return Drain();
  // A candidate that was not found lies, whole, in the last span bytes; a
  // pattern's match lies in one piece.
  const std::size_t span =
      matcher_.IsPattern() ? kPiece : std::max<std::size_t>(matcher_.MaxLiteralSize(), 1);
  for (;;) {
    const char* hit = FindCandidate();
    if (hit == nullptr) {
      if (stream_.End() + 1 > span) scanFrom_ = std::max(scanFrom_, stream_.End() + 1 - span);
      if (!Refill()) return quit_ ? TextSearchOutcome::Quit : TextSearchOutcome::Searched;
      continue;
    }
    const std::size_t at = OffsetOf(hit);
    CountUpTo(at);
    const std::size_t wholePieces = (at - lineBase_) / kPiece;
    Piece piece{lineBase_ + wholePieces * kPiece, 0};
    const std::uint64_t number = piecesBeforeBase_ + wholePieces + 1;
    const std::uint64_t fileNumber = lineFeedsBeforeBase_ + 1;
    piece.end = PieceEnd(piece.begin, at, true);
    if (quit_) return TextSearchOutcome::Quit;
    // A pattern may match the empty text after the last line feed (or
    // before a Ctrl-Z), where no read delivers a line.
    if (piece.end == piece.begin) return TextSearchOutcome::Searched;
    bool inLineText = false;
    if (matcher_.ScanDecides()) {
      const std::size_t hitEnd = at + literalSize_;
      inLineText = literalSize_ == 0 ||
                   (hitEnd <= piece.end &&
                    std::memchr(stream_.At(piece.begin), '\0', hitEnd - piece.begin) == nullptr);
    } else {
      // The candidate only says where to look; the piece's text settles it.
      inLineText = matcher_.FoundIn(TextOf(piece));
    }
    if (!inLineText) {
      scanFrom_ = piece.end;
      continue;
    }
    if (sink_.QuitRequested()) return TextSearchOutcome::Quit;
    ReportFrame(piece, number, fileNumber);
  }
}

const char* FileScan::FindCandidate() {
  if (matcher_.IsPattern()) return FindPatternCandidate();
  const bool folds = matcher_.LiteralFoldsIntoAscii() && HoldsFoldBeyondAscii(scanFrom_);
  const LiteralMatch match =
      matcher_.FindLiteral(stream_.At(scanFrom_), stream_.At(stream_.End()), folds);
  literalSize_ = match.Size;
  return match.At;
}

// Looks through many lines at once where a line's text is what the pattern
// sees anyway; a piece of an irregular line (longer than a piece, or with a
// NUL) is a candidate of its own, which the piece's text then settles.
const char* FileScan::FindPatternCandidate() {
  const std::size_t end = stream_.End();
  // The library's literal prefilter: the vector scan finds the candidates
  // and each one's piece settles it, whatever lines look like around it.
  if (const FoldedNeedle* atom = matcher_.Atom()) {
    if (!matcher_.AtomFoldsBeyondAscii() || !HoldsFoldBeyondAscii(scanFrom_)) {
      return atom->FindIn(stream_.At(scanFrom_), stream_.At(end));
    }
  }
  while (scanFrom_ < end) {
    // Beyond ASCII, a line may hold a stray byte, or be cut inside a
    // character, and only its own text shows what the pattern sees.
    const bool lineWise = matcher_.LooksAround() || HoldsNonAscii(scanFrom_);
    const std::size_t to = lineWise ? FirstIrregularLine(scanFrom_) : end;
    if (to == scanFrom_) return stream_.At(scanFrom_);
    // One byte before the search tells ^ and \b what precedes it; the start
    // of the buffer is the start of a piece.
    const std::size_t context = scanFrom_ > stream_.Begin() ? scanFrom_ - 1 : scanFrom_;
    if (const char* hit = matcher_.FindOnLines(stream_.At(context), stream_.At(scanFrom_),
                                               stream_.At(to), stream_.At(end))) {
      return hit;
    }
    if (to == end) return nullptr;
    scanFrom_ = to;
  }
  return nullptr;
}

bool FileScan::Holds(FoundAt& found, std::size_t from,
                     const char* (*find)(const char*, const char*)) {
  const std::size_t end = stream_.End();
  if (end != found.End || from < found.From || found.At < from) {
    found = {from, end, OffsetOf(find(stream_.At(from), stream_.At(end)))};
  }
  return found.At < end;
}

std::size_t FileScan::FirstIrregularLine(std::size_t from) {
  const std::size_t end = stream_.End();
  if (from >= irregularFrom_ && from < irregularAt_ &&
      (irregularAt_ < irregularEnd_ || irregularEnd_ == end)) {
    return irregularAt_;
  }
  // The start of the line that holds `from`.
  const std::size_t lowest = std::max(stream_.Begin(), stretchBegin_);
  const std::size_t lookFrom = from > lowest + kPiece ? from - kPiece : lowest;
  std::size_t lineStart = 0;
  if (const void* lineFeed = memrchr(stream_.At(lookFrom), '\n', from - lookFrom)) {
    lineStart = OffsetOf(static_cast<const char*>(lineFeed)) + 1;
  } else if (lookFrom == 0 || (lookFrom == stretchBegin_ && stretchAtLineStart_)) {
    lineStart = lookFrom;
  } else {
    return from;  // a long line, or one whose start is out of sight
  }
  const char* const nul =
      static_cast<const char*>(std::memchr(stream_.At(lineStart), '\0', end - lineStart));
  const std::size_t nulAt = nul != nullptr ? OffsetOf(nul) : end;
  const std::size_t strayAt =
      OffsetOf(FirstStrayByte(stream_.At(lineStart), stream_.At(std::min(nulAt, end))));
  const std::size_t oddAt = std::min(nulAt, strayAt);
  // The start of the line that holds the first NUL or stray byte.
  std::size_t irregular = end;
  if (oddAt < end) {
    const std::size_t back = std::max(lineStart, oddAt > kPiece ? oddAt - kPiece : 0);
    const void* lineFeed = memrchr(stream_.At(back), '\n', oddAt - back);
    irregular = lineFeed != nullptr ? OffsetOf(static_cast<const char*>(lineFeed)) + 1 : back;
  }
  // A line as long as a piece: from a line's start, the window of a piece
  // holds no line feed. Jumping to the last line feed of each window visits
  // the start of every such line, with one look per piece's length.
  while (lineStart < irregular) {
    const std::size_t window = std::min(kPiece, end - lineStart);
    const void* lineFeed = memrchr(stream_.At(lineStart), '\n', window);
    if (lineFeed == nullptr) {
      if (window == kPiece) irregular = lineStart;
      break;
    }
    lineStart = OffsetOf(static_cast<const char*>(lineFeed)) + 1;
  }
  irregular = std::max(irregular, from);
  irregularFrom_ = from;
  irregularAt_ = irregular;
  irregularEnd_ = end;
  return irregular;
}

TextSearchOutcome FileScan::Drain() {
  while (stream_.ReadMore(stream_.End())) {
    if (sink_.QuitRequested()) return TextSearchOutcome::Quit;
  }
  return TextSearchOutcome::Searched;
}

bool FileScan::Refill() {
  if (stream_.AtEnd()) return false;
  const std::size_t keep = KeepFrom(scanFrom_);
  // Count only what the read is about to drop: a file that fits one block
  // and holds no candidate is never counted.
  if (!stream_.HasRoomForBlock()) CountUpTo(keep);
  return ReadNextBlock(std::min(countedTo_, keep), true);
}

bool FileScan::ReadNextBlock(std::size_t keepFrom, bool askQuit) {
  if (!stream_.ReadMore(keepFrom)) return false;
  if (askQuit && sink_.QuitRequested()) {
    quit_ = true;
    return false;
  }
  return true;
}

void FileScan::CountLineFeed(std::size_t offset) {
  const std::size_t span = offset - lineBase_;
  if (span >= kPiece) {
    if (linesBefore_ > 0) {
      if (longLines_.size() == linesBefore_) longLines_.pop_front();
      longLines_.push_back({lineBase_, offset});
    }
    piecesBeforeBase_ += span / kPiece + 1;
  } else {
    ++piecesBeforeBase_;
  }
  ++lineFeedsBeforeBase_;
  lineBase_ = offset + 1;
}

void FileScan::CountUpTo(std::size_t target) {
  if (target <= countedTo_) return;
  const std::size_t from = countedTo_;
  // Lines between two line feeds of one chunk are one piece each; only the
  // first line feed of a chunk may close a longer line.
  const auto countChunk = [&](std::size_t at, LineFeedChunk lineFeeds) {
    const std::size_t offset = from + at;
    std::uint64_t lineFeedCount = lineFeeds.Count();
    if (offset + lineFeeds.Size() - 1 - lineBase_ >= kPiece) {  // the open line may be long
      CountLineFeed(offset + lineFeeds.First());
      --lineFeedCount;
    }
    piecesBeforeBase_ += lineFeedCount;
    lineFeedsBeforeBase_ += lineFeedCount;
    lineBase_ = offset + lineFeeds.Last() + 1;
  };
  ScanLineFeeds(stream_.At(from), stream_.At(target), countChunk,
                [&](std::size_t at) { CountLineFeed(from + at); });
  countedTo_ = target;
}

std::size_t FileScan::PieceEnd(std::size_t begin, std::size_t searchFrom, bool askQuit) {
  const std::size_t limit = begin + kPiece;
  for (;;) {
    const std::size_t stop = std::min(limit, stream_.End());
    if (const void* lineFeed = std::memchr(stream_.At(searchFrom), '\n', stop - searchFrom)) {
      return OffsetOf(static_cast<const char*>(lineFeed)) + 1;
    }
    if (stop == limit) return limit;
    searchFrom = stop;
    const std::size_t keep = askQuit ? KeepFrom(begin) : begin;
    if (!ReadNextBlock(keep, askQuit)) return stream_.End();
  }
}

std::size_t FileScan::LongLineBase(std::size_t lineFeed) const {
  const auto line =
      std::lower_bound(longLines_.begin(), longLines_.end(), lineFeed,
                       [](const LongLine& a, std::size_t offset) { return a.lineFeed < offset; });
  if (line != longLines_.end() && line->lineFeed == lineFeed) return line->base;
  assert(false && "every long line in the stretch is remembered");
  return lineFeed;
}

void FileScan::PiecesBefore(std::size_t begin) {
  walked_.clear();
  std::size_t end = begin;
  while (walked_.size() < linesBefore_ && end > stretchBegin_) {
    const std::size_t last = end - 1;
    std::size_t start = 0;
    if (*stream_.At(last) != '\n') {
      start = end - kPiece;  // only a full piece ends without a line feed
    } else {
      const std::size_t lookFrom = std::max(stretchBegin_, last > kPiece ? last - kPiece : 0);
      const void* previous = memrchr(stream_.At(lookFrom), '\n', last - lookFrom);
      std::size_t base = 0;
      if (previous != nullptr) {
        base = OffsetOf(static_cast<const char*>(previous)) + 1;
      } else if (lookFrom == stretchBegin_) {
        base = stretchBegin_;
      } else {
        base = LongLineBase(last);
      }
      start = base + (last - base) / kPiece * kPiece;
    }
    walked_.push_back({start, end});
    end = start;
  }
}

std::string_view FileScan::TextOf(Piece piece) const {
  std::string_view text(stream_.At(piece.begin), piece.end - piece.begin);
  text = text.substr(0, text.find('\0'));
  if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  return text;
}

void FileScan::ReportFrame(Piece match, std::uint64_t number, std::uint64_t fileNumber) {
  sink_.FrameBegin(number, fileNumber);

  // ContextRing: the lines the scan read before the match, newest last.
  PiecesBefore(match.begin);
  const std::size_t walkedCount = walked_.size();
  const std::size_t fromRing = std::min(ring_.Size(), linesBefore_ - walkedCount);
  ring_.DropOldest(ring_.Size() - fromRing);
  // A walked piece that ends in a line feed ends the line before the next.
  std::uint64_t walkedFileNumber = fileNumber;
  for (const Piece& piece : walked_) {
    if (*stream_.At(piece.end - 1) == '\n') --walkedFileNumber;
  }
  for (std::size_t i = walkedCount; i-- > 0;) {
    RingLine& line = ring_.Append();
    line.Text.assign(TextOf(walked_[i]));
    line.Number = number - 1 - i;
    line.FileNumber = walkedFileNumber;
    if (*stream_.At(walked_[i].end - 1) == '\n') ++walkedFileNumber;
  }
  RingLine& matchLine = ring_.Append();
  matchLine.Text.assign(TextOf(match));
  matchLine.Number = number;
  matchLine.FileNumber = fileNumber;
  // Slots not yet filled from this file show nothing.
  for (std::size_t i = 0; i < ring_.Size(); ++i) {
    const RingLine& line = ring_[i];
    sink_.FrameLine(line.Text, line.Number, line.FileNumber, i + 1 == ring_.Size());
  }

  std::uint64_t counter = number;
  std::uint64_t fileCounter = fileNumber;
  std::size_t at = match.end;
  // Whether the scan goes on at a line's start, told by the byte before it
  // while that byte is still kept: reading on may drop it.
  bool atLineStart = at == 0 || *stream_.At(at - 1) == '\n';
  for (std::size_t i = 0; i < linesAfter_; ++i) {
    if (at == stream_.End() && !ReadNextBlock(at, false)) break;
    const Piece piece{at, PieceEnd(at, at, false)};
    ++counter;
    if (atLineStart) ++fileCounter;
    const std::string_view text = TextOf(piece);
    sink_.FrameLine(text, counter, fileCounter, matcher_.FoundIn(text));
    atLineStart = *stream_.At(piece.end - 1) == '\n';
    at = piece.end;
  }
  sink_.FrameEnd();

  // The scan goes on after the after-context, with a fresh stretch.
  stretchAtLineStart_ = atLineStart;
  stretchBegin_ = scanFrom_ = countedTo_ = lineBase_ = at;
  piecesBeforeBase_ = counter;
  // The line at `at`: the next one when the last piece ended its line.
  lineFeedsBeforeBase_ = atLineStart ? fileCounter : fileCounter - 1;
  longLines_.clear();
}

}  // namespace

TextSearch::TextSearch(std::string_view searchText, std::size_t blockSize)
    : TextSearch(searchText, MatchOptions{}, blockSize) {}

TextSearch::TextSearch(std::string_view searchText, const MatchOptions& options,
                       std::size_t blockSize)
    : matcher_(searchText, options),
      linesBefore_(options.LinesBefore),
      linesAfter_(options.LinesAfter),
      blockSize_(blockSize) {}

TextSearchOutcome TextSearch::SearchSource(ByteSource& source, TextSearchSink& sink) {
  // Below the scan, so that every caller reads UTF-16 and UTF-32 files alike.
  WideTextSource text(source);
  TextStream stream(text, blockSize_, buffer_);
  const TextSearchOutcome outcome =
      FileScan(matcher_, linesBefore_, linesAfter_, stream, sink).Run();
  readError_ = stream.ReadError();
  return outcome == TextSearchOutcome::Searched && readError_ != 0 ? TextSearchOutcome::ReadFailed
                                                                   : outcome;
}

}  // namespace quarrix
