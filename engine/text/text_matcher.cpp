// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/text/text_matcher.h"

#include <re2/filtered_re2.h>
#include <re2/re2.h>

#include <algorithm>
#include <vector>

#include "engine/exception.h"
#include "engine/text/stray_bytes.h"

namespace quarrix {
namespace {

RE2::Options PatternOptions(const MatchOptions& options) {
  RE2::Options result;
  result.set_case_sensitive(options.MatchCase);
  // A line's text holds no line feed; the scan looks through many lines at
  // once and must find matches on one line only.
  result.set_never_nl(true);
  result.set_log_errors(false);
  return result;
}

// Whether the pattern may hold an assertion about what surrounds a match.
// Errs on the safe side: it only decides whether the scan may look through
// many lines at once.
bool MayLookAround(std::string_view pattern) {
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (c == '$') return true;
    if (c == '^' && (i == 0 || pattern[i - 1] != '[')) return true;
    if (c == '\\' && i + 1 < pattern.size()) {
      const char next = pattern[++i];
      if (next == 'b' || next == 'B' || next == 'A' || next == 'z') return true;
    }
  }
  return false;
}

// What the scan and the line test run: (?m) lets ^ and $ match at each line
// of a block as at the ends of a line's text; the whole-words rule keeps the
// match itself in the first capture.
std::string EffectivePattern(std::string_view pattern, bool wholeWords) {
  std::string result = "(?m)";
  if (wholeWords) {
    result.append("(?:^|\\W)(").append(pattern).append(")(?:\\W|$)");
  } else {
    result.append("(?:").append(pattern).append(")");
  }
  return result;
}

std::string LiteralText(std::string_view searchText, const MatchOptions& options) {
  std::string text(searchText);
  if (!options.Pattern && !options.MatchCase) {
    std::transform(text.begin(), text.end(), text.begin(), UpperAscii);
  }
  return text;
}

bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The longest of the prefilter's texts that every match must hold: one
// without which the prefilter can no longer pass. Empty when there is none.
std::string RequiredAtom(std::string_view pattern, const RE2::Options& options) {
  constexpr int kMinAtomLength = 3;
  re2::FilteredRE2 filter(kMinAtomLength);
  int id = 0;
  if (filter.Add(re2::StringPiece(pattern.data(), pattern.size()), options, &id) != RE2::NoError) {
    return {};
  }
  std::vector<std::string> atoms;
  filter.Compile(&atoms);
  std::string best;
  for (std::size_t i = 0; i < atoms.size(); ++i) {
    std::vector<int> others;
    for (std::size_t j = 0; j < atoms.size(); ++j) {
      if (j != i) others.push_back(static_cast<int>(j));
    }
    std::vector<int> passing;
    filter.AllPotentials(others, &passing);
    if (passing.empty() && atoms[i].size() > best.size()) best = atoms[i];
  }
  return best;
}

bool IsWordByte(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

}  // namespace

std::string PatternError(std::string_view searchText, const MatchOptions& options) {
  if (!options.Pattern) return {};
  const RE2 pattern(re2::StringPiece(searchText.data(), searchText.size()),
                    PatternOptions(options));
  return pattern.ok() ? std::string() : pattern.error();
}

TextMatcher::TextMatcher(std::string_view searchText, const MatchOptions& options)
    : text_(LiteralText(searchText, options)),
      options_(options),
      needle_(text_, !options.MatchCase) {
  if (!options.Pattern) {
    asciiText_ = IsAscii(searchText);
    if (!options.MatchCase && !searchText.empty() &&
        (!asciiText_ || text_.find_first_of("KS") != std::string::npos)) {
      unicode_.emplace(searchText);
    }
    return;
  }
  if (std::string error = PatternError(searchText, options); !error.empty()) {
    throw Exception(error);
  }
  pattern_ = std::make_unique<RE2>(EffectivePattern(searchText, options.WholeWords),
                                   PatternOptions(options));
  if (!pattern_->ok()) throw Exception(pattern_->error());
  group_ = options.WholeWords ? 1 : 0;
  looksAround_ = options.WholeWords || MayLookAround(searchText);
  // A pattern of ASCII only matches its atom's letters in ASCII or, with
  // letters folded, in the two letters outside ASCII that fold to k and s.
  if (IsAscii(searchText)) {
    atomText_ = RequiredAtom(searchText, PatternOptions(options));
    if (!atomText_.empty() && IsAscii(atomText_)) {
      std::transform(atomText_.begin(), atomText_.end(), atomText_.begin(), UpperAscii);
      atom_.emplace(atomText_);
      atomFoldsBeyondAscii_ =
          !options.MatchCase && atomText_.find_first_of("KS") != std::string::npos;
    }
  }
}

TextMatcher::~TextMatcher() = default;

bool TextMatcher::WholeWordAt(std::string_view text, std::size_t at, std::size_t size) const {
  const std::size_t end = at + size;
  return (at == 0 || !IsWordByte(text[at - 1])) && (end == text.size() || !IsWordByte(text[end]));
}

LiteralMatch TextMatcher::FindLiteral(const char* begin, const char* end,
                                      bool holdsFoldIntoAscii) const {
  if (unicode_ && (!asciiText_ || holdsFoldIntoAscii)) return unicode_->FindIn(begin, end);
  const char* at = needle_.FindIn(begin, end);
  return {at, at != nullptr ? needle_.Size() : 0};
}

LiteralMatch TextMatcher::FindLiteralIn(const char* begin, const char* end) const {
  const bool folds = LiteralFoldsIntoAscii() && FindFoldIntoAscii(begin, end) != end;
  return FindLiteral(begin, end, folds);
}

bool TextMatcher::FoundIn(std::string_view text) const {
  if (pattern_) {
    const char* const end = text.data() + text.size();
    if (FirstStrayByte(text.data(), end) != end) {
      const EscapedText escaped = EscapeStrayBytes(text);
      return RE2::PartialMatch(escaped.Text, *pattern_);
    }
    return RE2::PartialMatch(re2::StringPiece(text.data(), text.size()), *pattern_);
  }
  if (!options_.WholeWords) {
    return needle_.Size() == 0 || FindLiteralIn(text.data(), text.data() + text.size()).At;
  }
  bool found = false;
  ForEachMatch(text, [&](std::size_t, std::size_t) { found = true; });
  return found;
}

void TextMatcher::ForEachMatch(
    std::string_view text,
    const std::function<void(std::size_t at, std::size_t length)>& found) const {
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  if (!pattern_) {
    if (needle_.Size() == 0) return;
    for (LiteralMatch match = FindLiteralIn(begin, end); match.At != nullptr;) {
      const auto at = static_cast<std::size_t>(match.At - begin);
      if (options_.WholeWords && !WholeWordAt(text, at, match.Size)) {
        match = FindLiteralIn(match.At + 1, end);
        continue;
      }
      found(at, match.Size);
      match = FindLiteralIn(match.At + match.Size, end);
    }
    return;
  }
  if (FirstStrayByte(begin, end) != end) {
    const EscapedText escaped = EscapeStrayBytes(text);
    ForEachPatternMatch(escaped.Text, [&](std::size_t at, std::size_t length) {
      found(escaped.Origin[at], escaped.Origin[at + length] - escaped.Origin[at]);
    });
    return;
  }
  ForEachPatternMatch(text, found);
}

void TextMatcher::ForEachPatternMatch(
    std::string_view text,
    const std::function<void(std::size_t at, std::size_t length)>& found) const {
  const re2::StringPiece whole(text.data(), text.size());
  re2::StringPiece groups[2];
  std::size_t from = 0;
  while (from <= text.size() &&
         pattern_->Match(whole, from, text.size(), RE2::UNANCHORED, groups, group_ + 1)) {
    const re2::StringPiece& match = groups[group_];
    const auto at = static_cast<std::size_t>(match.data() - text.data());
    found(at, match.size());
    // The whole-words rule's trailing separator may be the next match's
    // leading one, so go on from the match itself.
    from = at + std::max<std::size_t>(match.size(), 1);
  }
}

const char* TextMatcher::FindOnLines(const char* context, const char* from, const char* to,
                                     const char* contextEnd) const {
  const re2::StringPiece whole(context, static_cast<std::size_t>(contextEnd - context));
  re2::StringPiece match;
  if (!pattern_->Match(whole, static_cast<std::size_t>(from - context),
                       static_cast<std::size_t>(to - context), RE2::UNANCHORED, &match, 1)) {
    return nullptr;
  }
  return match.data();
}

}  // namespace quarrix
