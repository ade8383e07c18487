// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/text/unicode_needle.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "engine/text/byte_vector.h"
#include "engine/text/stray_bytes.h"

#include "engine/walk/case_fold.h"
#include "engine/walk/utf8.h"

namespace quarrix {
namespace {

// Finds a search text in UTF-8 bytes under simple case folding, where matching characters may
// differ in byte size. The constructor turns the text into units, one per well-formed character or
// stray byte, and picks a run of units whose forms have fixed sizes. FindIn scans for the first
// and last byte of that run, then confirms a candidate by matching the run and what follows it
// forwards and what precedes it backwards. FindFoldIntoAscii is a separate scan for the two
// non-ASCII letters that fold to ASCII ones.
std::string Utf8Of(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    // Shifts bind tighter than |, so for U+017F the lead is 0xC0 | 5 = C5 and the second byte 0x80
    // | 0x3F = BF.
    out += {static_cast<char>(0xC0 | c >> 6), static_cast<char>(0x80 | (c & 0x3F))};
  } else if (c < 0x10000) {
    out += {static_cast<char>(0xE0 | c >> 12), static_cast<char>(0x80 | (c >> 6 & 0x3F)),
            static_cast<char>(0x80 | (c & 0x3F))};
  } else {
    out += {static_cast<char>(0xF0 | c >> 18), static_cast<char>(0x80 | (c >> 12 & 0x3F)),
            static_cast<char>(0x80 | (c >> 6 & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
  }
  return out;
}

// A test that every byte of `bytes` passes.
ByteEdge EdgeFor(const std::vector<unsigned char>& bytes) {
  // fold gathers the bits in which the bytes differ; or-ing it into each of them gives one common
  // value. For 6B, 4B and E2 fold is A9 and the value EB. Other bytes can give EB too, so a hit
  // still has to be verified.
  unsigned char fold = 0;
  for (const unsigned char byte : bytes) fold |= static_cast<unsigned char>(byte ^ bytes.front());
  return {fold, static_cast<unsigned char>(bytes.front() | fold)};
}

// The folding of the well-formed character at p, and its size; size 0 for
// a stray byte.
struct Folded {
  char32_t code;
  std::size_t size;
};
// Needs p < end. ASCII is folded here without a table lookup.
Folded FoldAt(const char* p, const char* end) {
  const auto lead = static_cast<unsigned char>(*p);
  if (lead < 0x80) return {lead >= 'A' && lead <= 'Z' ? lead + 0x20u : lead, 1};
  const std::size_t size = WellFormedSizeAt(p, end);
  if (size == 0) return {0, 0};
  return {SimpleCaseFold(DecodeUtf8At(std::string_view(p, size), 0).code), size};
}

}  // namespace

const char* FindFoldIntoAscii(const char* p, const char* end) {
  // Both letters start beyond ASCII, which most text never reaches.
  p = FirstNonAscii(p, end);
  // U+212A is E2 84 AA, U+017F is C5 BF: the first two bytes of each, side
  // by side, are rare in any script.
#if QUARRIX_VECTOR_SCAN
  using namespace byte_vector;
  const Bytes kelvin0 = Splat(0xE2), kelvin1 = Splat(0x84);
  const Bytes longS0 = Splat(0xC5), longS1 = Splat(0xBF);
  const auto hits = [&](const char* at) {
    const Bytes first = Load(at), second = Load(at + 1);
    return (Equal(first, kelvin0) & Equal(second, kelvin1)) |
           (Equal(first, longS0) & Equal(second, longS1));
  };
  constexpr auto kStep = static_cast<std::ptrdiff_t>(kWidth);
  // The extra byte is for the second load, which reads one position further than the first.
  for (; end - p >= 4 * kStep + 1; p += 4 * kStep) {
    // This only tells that some vector of the four has a hit; the loop below finds which one and
    // where.
    if (AnySet(hits(p) | hits(p + kStep) | hits(p + 2 * kStep) | hits(p + 3 * kStep))) break;
  }
  for (; end - p >= kStep + 1; p += kStep) {
    if (const std::uint64_t mask = Positions(hits(p))) return p + FirstPosition(mask);
  }
#endif
  // Both bytes must be there, so a lone E2 or C5 at the very end is not reported.
  for (; end - p >= 2; ++p) {
    const auto a = static_cast<unsigned char>(p[0]), b = static_cast<unsigned char>(p[1]);
    if ((a == 0xE2 && b == 0x84) || (a == 0xC5 && b == 0xBF)) return p;
  }
  return end;
}

UnicodeNeedle::UnicodeNeedle(std::string_view text) {
  // The forms of each unit: the bytes of every character folding alike.
  std::vector<std::vector<std::string>> forms;
  const char* const end = text.data() + text.size();
  for (const char* p = text.data(); p < end;) {
    const std::size_t size = WellFormedSizeAt(p, end);
    if (size == 0) {
      units_.push_back({static_cast<unsigned char>(*p), true, 1, 1});
      // forms grows in step with units_, so one index serves both.
      forms.push_back({std::string(1, *p)});
      ++p;
      continue;
    }
    const char32_t folded = SimpleCaseFold(DecodeUtf8At(std::string_view(p, size), 0).code);
    std::vector<std::string> bytes;
    for (const char32_t c : CharactersFoldingTo(folded)) bytes.push_back(Utf8Of(c));
    // For k the forms include the one-byte k and the three-byte Kelvin sign, so its unit spans 1
    // to 3 bytes.
    const auto [shortest, longest] =
        std::minmax_element(bytes.begin(), bytes.end(),
                            [](const auto& a, const auto& b) { return a.size() < b.size(); });
    units_.push_back({folded, false, shortest->size(), longest->size()});
    forms.push_back(std::move(bytes));
    p += size;
  }
  for (const Unit& unit : units_) {
    minSize_ += unit.MinSize;
    maxSize_ += unit.MaxSize;
  }
  // The longest run of units of one size each; the first such run wins a
  // tie, so that a needle of such units only is matched forwards alone.
  for (std::size_t from = 0; from < units_.size();) {
    std::size_t to = from;
    while (to < units_.size() && units_[to].MinSize == units_[to].MaxSize) ++to;
    if (to - from > runTo_ - runFrom_) runFrom_ = from, runTo_ = to;
    // to stands at a unit of varying size or at the end, so the next run can start only after it.
    from = std::max(to, from) + 1;
  }
  if (runTo_ == runFrom_) runTo_ = runFrom_ + 1;  // no such unit: the first one, at its lead
  std::vector<unsigned char> firstBytes, lastBytes;
  for (std::size_t i = runFrom_; i < runTo_; ++i) runBytes_ += units_[i].MinSize;
  for (const std::string& form : forms[runFrom_]) firstBytes.push_back(form.front());
  // False only in the fallback above, where the run is a single unit of varying size. Its last
  // byte has no fixed place, so both edges then test the lead byte, at distance 0.
  const bool oneSize = units_[runTo_ - 1].MinSize == units_[runTo_ - 1].MaxSize;
  for (const std::string& form : forms[runTo_ - 1]) {
    lastBytes.push_back(oneSize ? form.back() : form.front());
  }
  if (!oneSize) runBytes_ = 1;
  first_ = EdgeFor(firstBytes);
  last_ = EdgeFor(lastBytes);
  // The least room needed on either side of the run, which bounds where FindIn looks for it.
  for (std::size_t i = 0; i < runFrom_; ++i) minBefore_ += units_[i].MinSize;
  for (std::size_t i = runTo_; i < units_.size(); ++i) minAfter_ += units_[i].MinSize;
}

// Returns 0 for an empty range of units as well as for a mismatch; the caller has to tell them
// apart.
std::size_t UnicodeNeedle::MatchForward(std::size_t from, std::size_t to, const char* p,
                                        const char* end) const {
  const char* const start = p;
  for (std::size_t i = from; i < to; ++i) {
    if (p == end) return 0;
    const Unit& unit = units_[i];
    if (unit.IsByte) {
      if (static_cast<unsigned char>(*p) != unit.Folded) return 0;
      ++p;
      continue;
    }
    const Folded folded = FoldAt(p, end);
    if (folded.size == 0 || folded.code != unit.Folded) return 0;
    p += folded.size;
  }
  return static_cast<std::size_t>(p - start);
}

// With to at 0 there is nothing to match and p itself comes back.
const char* UnicodeNeedle::MatchBackward(std::size_t to, const char* p, const char* begin) const {
  for (std::size_t i = to; i-- > 0;) {
    const Unit& unit = units_[i];
    if (unit.IsByte) {
      if (p == begin || static_cast<unsigned char>(p[-1]) != unit.Folded) return nullptr;
      --p;
      continue;
    }
    // The character that ends at p starts at the nearest byte before it
    // that is no continuation byte.
    const char* start = p;
    do {
      // A UTF-8 character has at most four bytes, so the search for its lead stops there.
      if (start == begin || p - start == 4) return nullptr;
      --start;
    } while ((static_cast<unsigned char>(*start) & 0xC0) == 0x80);
    const Folded folded = FoldAt(start, p);
    // The character must end exactly at p: for k followed by a stray 80, the folding covers one
    // byte of two and the match fails. A stray byte has size 0 and fails too.
    if (folded.size != static_cast<std::size_t>(p - start) || folded.code != unit.Folded) {
      return nullptr;
    }
    p = start;
  }
  return p;
}

LiteralMatch UnicodeNeedle::FindIn(const char* begin, const char* end) const {
  // Also keeps the scan bounds below in order and inside the text.
  if (static_cast<std::size_t>(end - begin) < minSize_) return {};
  LiteralMatch match;
  // p is where the run starts.
  FindByEdges(begin + minBefore_, end - minAfter_ - runBytes_, first_, last_, runBytes_ - 1,
              [&](const char* p) -> const char* {
                const std::size_t run = MatchForward(runFrom_, runTo_, p, end);
                if (run == 0) return nullptr;
                const std::size_t after = MatchForward(runTo_, units_.size(), p + run, end);
                // Zero is a failure only if units follow the run.
                if (after == 0 && runTo_ < units_.size()) return nullptr;
                // The units before the run may vary in size, so where the match starts is known
                // only after walking back from p.
                const char* const start = MatchBackward(runFrom_, p, begin);
                if (start == nullptr) return nullptr;
                // The size is that of the text found: the needle "key" has its run at "ey", and
                // with a Kelvin sign before it the match takes 5 bytes, not 3.
                match = {start, static_cast<std::size_t>(p + run + after - start)};
                return p;
              });
  return match;
}

}  // namespace quarrix
