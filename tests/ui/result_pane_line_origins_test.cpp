// SPDX-License-Identifier: GPL-3.0-or-later
// What the pane keeps about each line comes back exactly as the worker gave
// it, whatever shape the lines take: a listing that names a new file on every
// line, frames whose numbers jump, names the line shows and names it does
// not, paths without a folder part, lines that name nothing, and a record
// refilled after Clear.
#include <QTest>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/result_pane_line_origins.h"
#include "ui/result_pane_line_store.h"

using quarrix::LineKind;
using quarrix::LineOrigin;

namespace {

struct Line {
  LineKind kind;
  std::string text;
  std::optional<std::string> path;  // nothing: a line that names nothing
  std::uint64_t number = 0;
  // A path object of its own rather than the previous line's, even with the
  // same text, as a folder's header written again has.
  bool ownPathObject = false;
  // Where the text shows the path's name (LineOrigin::NameAt); nothing: where
  // the worker puts it for the line's kind.
  std::optional<std::size_t> nameAt = std::nullopt;
  // The file's own number, where it is not the frames' (after a very long
  // line, which the frames count as several).
  std::optional<std::uint64_t> fileNumber = std::nullopt;
};

std::size_t NameAt(const Line& line) {
  if (line.nameAt) return *line.nameAt;
  if (line.kind == LineKind::FileLine) return std::string_view("  File : ").size();
  if (line.kind != LineKind::DirectoryHeader || line.text == "<Directory> Current") {
    return LineOrigin::kNowhere;
  }
  const std::size_t slash = line.path->rfind('/');
  return std::string_view("<Directory> ").size() + (slash == std::string::npos ? 0 : slash + 1);
}

// The worker's way: consecutive lines naming one path share its object.
void Feed(PaneLineStore& texts, LineOrigins& origins, const std::vector<Line>& lines) {
  std::shared_ptr<const std::string> shared;
  for (const Line& line : lines) {
    if (!line.path) {
      shared.reset();
    } else if (!shared || *shared != *line.path || line.ownPathObject) {
      shared = std::make_shared<const std::string>(*line.path);
    }
    texts.Append(line.text, {});
    LineOrigin origin{shared, line.number};
    origin.FileLineNumber = line.fileNumber.value_or(line.number);
    origin.NameAt = NameAt(line);
    origins.Append(line.kind, origin);
  }
}

void Verify(const LineOrigins& origins, const std::vector<Line>& lines) {
  QCOMPARE(origins.Count(), qsizetype(lines.size()));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::optional<LineOrigins::Origin> origin = origins.At(qsizetype(i));
    QVERIFY(origin.has_value());
    QCOMPARE(int(origin->Kind), int(lines[i].kind));
    QCOMPARE(origin->Path, lines[i].path);
    QCOMPARE(origin->LineNumber, lines[i].number);
    QCOMPARE(origin->FileLineNumber, lines[i].fileNumber.value_or(lines[i].number));
  }
  QVERIFY(!origins.At(-1));
  QVERIFY(!origins.At(qsizetype(lines.size())));
}

}  // namespace

class LineOriginsTest : public QObject {
  Q_OBJECT

 private slots:
  void GivesBackWhatWasAppended();
};

void LineOriginsTest::GivesBackWhatWasAppended() {
  constexpr std::uint64_t kBig = 5'000'000'000;  // past 32 bits
  const std::string longName(300, 'n');          // past what a line may show
  const std::vector<Line> listing = {
      {LineKind::DirectoryHeader, "<Directory> src/", "src"},
      {LineKind::FileLine, "  File : a.txt 1 Bytes", "src/a.txt"},
      {LineKind::FileLine, "  File : b.txt 2 Bytes", "src/b.txt"},
      {LineKind::DirectoryHeader, "<Directory> src/sub/", "src/sub"},
      {LineKind::FileLine, "  File : a.txt 1 Bytes", "src/sub/a.txt"},
      {LineKind::DirectoryHeader, "<Directory> src/sub/", "src/sub", 0, true},
      {LineKind::FileLine, "  File : c 3 Bytes", "src/sub/c"},
      {LineKind::DirectoryHeader, "<Directory> Current", "."},
      {LineKind::FileLine, "  File : plain 4 Bytes", "plain"},  // no folder part
      {LineKind::FileLine, "  File : plain 4 Bytes", "plain"},
      {LineKind::DirectoryHeader, "<Directory> /", "/"},
      {LineKind::FileLine, "  File : etc 5 Bytes", "/etc"},
      {LineKind::FileLine, "  File : x 7 Bytes", "/" + longName, 0, false, LineOrigin::kNowhere},
      {LineKind::FileLine, "  File : shown 6 Bytes", "/hidden", 0, false, LineOrigin::kNowhere},
      {LineKind::FileLine, "  File : File 4 Bytes", "/File"},  // shown past an earlier "File"
      {LineKind::FileLine, "  File : a 1 Bytes", "/a", 0, false, 1000},  // past the text's end
      {LineKind::FileLine, "  File : y 8 Bytes", "/" + std::string(70'000, 'y')},
      {LineKind::FileLine, "  File : a.txt 1 Bytes", "/x/" + longName + "/a.txt"},
      {LineKind::Summary, "Found 11 file(s)", std::nullopt},
  };
  const std::vector<Line> textSearch = {
      {LineKind::FileLine, "  File : one.c 80 Bytes", "/x/one.c"},
      {LineKind::FrameBegin, "\t--- BEGIN Line 6", "/x/one.c", 6},
      {LineKind::ContextLine, "\t\tone.c", "/x/one.c", 2},
      {LineKind::ContextLine, "\t\tb", "/x/one.c", 3},
      {LineKind::ContextLine, "\t\tc", "/x/one.c", 5},  // a gap before the match
      {LineKind::MatchLine, "\t\td", "/x/one.c", 6},
      {LineKind::MatchLine, "\t\te", "/x/one.c", 7},
      {LineKind::ContextLine, "\t\tf", "/x/one.c", 8},
      {LineKind::FrameEnd, "\t--- END", "/x/one.c", 6},
      {LineKind::FrameBegin, "\t--- BEGIN Line 9", "/x/one.c", 9},  // goes on where the last ended
      {LineKind::MatchLine, "\t\tg", "/x/one.c", 9},
      {LineKind::FrameEnd, "\t--- END", "/x/one.c", 9},
      {LineKind::FileLine, "  File : two.c 9 Bytes", "/x/two.c"},
      {LineKind::FrameBegin, "\t--- BEGIN Line 1", "/x/two.c", 1},
      {LineKind::MatchLine, "\t\th", "/x/two.c", 1},
      {LineKind::FrameEnd, "\t--- END", "/x/two.c", 1},
      // Line 2 of the file is long enough to count as two frame lines.
      {LineKind::FileLine, "  File : long.c 9 Bytes", "/x/long.c"},
      {LineKind::FrameBegin, "\t--- BEGIN Line 5", "/x/long.c", 5, false, std::nullopt, 4},
      {LineKind::ContextLine, "\t\tk", "/x/long.c", 1},
      {LineKind::ContextLine, "\t\tl...", "/x/long.c", 2},
      {LineKind::ContextLine, "\t\t...l", "/x/long.c", 3, false, std::nullopt, 2},
      {LineKind::MatchLine, "\t\tm", "/x/long.c", 4, false, std::nullopt, 3},
      {LineKind::MatchLine, "\t\tn", "/x/long.c", 5, false, std::nullopt, 4},
      {LineKind::FrameEnd, "\t--- END", "/x/long.c", 5, false, std::nullopt, 4},
      {LineKind::FileLine, "  File : huge.log 9 Bytes", "/y/huge.log"},
      {LineKind::FrameBegin, "\t--- BEGIN Line 5000000000", "/y/huge.log", kBig},
      {LineKind::MatchLine, "\t\ti", "/y/huge.log", kBig},
      {LineKind::ContextLine, "\t\tj", "/y/huge.log", kBig + 1},
      {LineKind::FrameEnd, "\t--- END", "/y/huge.log", kBig},
      {LineKind::Summary, "Found 4 file(s)", std::nullopt},
  };

  PaneLineStore texts;
  LineOrigins origins(texts);
  for (const std::vector<Line>* lines : {&listing, &textSearch}) {
    origins.Clear();
    texts.Clear();
    QVERIFY(!origins.At(0));
    Feed(texts, origins, *lines);
    Verify(origins, *lines);
  }
  // Both kinds of run in one pane, the second after lines that name nothing.
  std::vector<Line> both = listing;
  both.insert(both.end(), textSearch.begin(), textSearch.end());
  origins.Clear();
  texts.Clear();
  Feed(texts, origins, both);
  Verify(origins, both);
}

QTEST_MAIN(LineOriginsTest)
#include "result_pane_line_origins_test.moc"
