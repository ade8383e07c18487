// SPDX-License-Identifier: GPL-3.0-or-later
// Times the real engine (worker thread, hand-over, walk, listing, text
// search) with a port that counts and discards its lines, beside find, grep
// and ripgrep doing the same work in the same run. Each search runs twice:
// served line by line from this thread, as a window serves it, and with the
// port called on the worker's own thread, as the terminal front end does;
// the difference is the price of the per-line hand-over. Warm cache: every command
// runs once before it is timed; each figure is the median of several runs.
// The engine's two figures come again with the worker and the serving thread
// confined to one CPU, where they must take turns: a hand-over that spins
// there burns the very time its other side needs. Beside each wall time
// stands the process's CPU time.
//
// A text search's rows also have ripgrep on all its threads, as the engine
// runs its look-ahead scanners on every CPU but its worker's.
//
//   engine_bench [--runs N] [--no-peers] FOLDER...
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "bench/counting_port.h"
#include "bench/process_time.h"
#include "engine/search_criteria.h"
#include "engine/text/byte_vector.h"
#include "engine/thread_dir.h"
#include "tests/support/one_cpu.h"

namespace {

using quarrix::bench::ProcessTime;

constexpr const char* kUsage =
    "usage: engine_bench [--runs N] [--no-peers] FOLDER...\n"
    "  Lists *.h and searches three texts in each FOLDER and its subfolders with\n"
    "  the engine, served line by line and inline, on every CPU and on one CPU,\n"
    "  beside find, grep and rg (unless --no-peers). Prints the median of N warm\n"
    "  runs (5), wall and CPU seconds.\n";

// The run with the median wall time.
ProcessTime Median(const std::function<void()>& work, int runs) {
  work();  // warms the page cache and the dentry cache
  std::vector<ProcessTime> times;
  for (int i = 0; i < runs; ++i) times.push_back(quarrix::bench::Measure(work));
  std::sort(times.begin(), times.end(),
            [](const ProcessTime& a, const ProcessTime& b) { return a.wall < b.wall; });
  return times[times.size() / 2];
}

std::string Quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Output goes through a pipe, never to /dev/null: grep stops at the first
// match when it writes to /dev/null.
long RunShell(const std::string& command) {
  FILE* pipe = popen((command + " 2>/dev/null | wc -l").c_str(), "r");
  long lines = -1;
  if (pipe) {
    if (std::fscanf(pipe, "%ld", &lines) != 1) lines = -1;
    pclose(pipe);
  }
  return lines;
}

bool HaveCommand(const char* name) {
  return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// One search through the engine, served on this thread as a window would.
long RunEngine(const quarrix::SearchCriteria& criteria, bool handOver) {
  quarrix::bench::CountingPort port;
  quarrix::ThreadDir worker;
  worker.OwnerWindow = &port;
  worker.Hand().SetInline(!handOver);
  worker.StartSearch(criteria);
  worker.ServeUntilIdle();
  worker.CloseFromWindow();
  return port.Lines;
}

struct Peer {
  const char* name;
  std::string command;
};

struct EngineFigures {
  ProcessTime served;
  ProcessTime direct;  // without the hand-over
};

EngineFigures TimeEngine(const std::string& title, const quarrix::SearchCriteria& criteria,
                         int runs) {
  long servedLines = 0;
  long directLines = 0;
  EngineFigures figures;
  figures.served = Median([&] { servedLines = RunEngine(criteria, true); }, runs);
  figures.direct = Median([&] { directLines = RunEngine(criteria, false); }, runs);
  std::printf(
      "%-44s quarrix %8.3f s, cpu %7.3f s (%ld lines)   without hand-over %8.3f s, cpu %7.3f s "
      "(%ld lines)"
      "   with/without %.1f\n",
      title.c_str(), figures.served.wall, figures.served.cpu, servedLines, figures.direct.wall,
      figures.direct.cpu, directLines, figures.served.wall / figures.direct.wall);
  return figures;
}

void Compare(const std::string& title, const quarrix::SearchCriteria& criteria,
             const std::vector<Peer>& peers, int runs) {
  const EngineFigures figures = TimeEngine(title, criteria, runs);
  {
    quarrix::OneCpu pinned;
    TimeEngine("  on one CPU", criteria, runs);
  }
  for (const Peer& peer : peers) {
    long lines = 0;
    const double time = Median([&] { lines = RunShell(peer.command); }, runs).wall;
    std::printf("%-44s %-7s %8.3f s (%ld lines)   quarrix/%s %.2f, without hand-over %.2f\n", "",
                peer.name, time, lines, peer.name, figures.served.wall / time,
                figures.direct.wall / time);
  }
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 5;
  bool peers = true;
  std::vector<std::string> folders;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (argument == "--runs" && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (argument == "--no-peers") {
      peers = false;
    } else {
      folders.push_back(argument);
    }
  }
  if (folders.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const bool haveRipgrep = HaveCommand("rg");
  std::printf("median of %d warm runs; ratio < 1 means quarrix is faster\n", runs);
  // The text scan is chosen when building: -DQUARRIX_BLOCK_SCAN=portable or scalar for the others.
  std::printf("text scan: %.*s\n", static_cast<int>(quarrix::kBlockScanPath.size()),
              quarrix::kBlockScanPath.data());
  for (std::string folder : folders) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    const std::string dir = Quote(folder);

    quarrix::SearchCriteria listing;
    listing.FileSpec = folder + "/*.h";
    listing.SearchSubDirs = true;
    std::vector<Peer> listers;
    if (peers) listers.push_back({"find", "find " + dir + " -iname '*.h' -printf '%s %p\\n'"});
    Compare("list " + folder + "/*.h, subfolders", listing, listers, runs);

    for (const char* text : {"qzxjvwk rare", "deprecated", "return"}) {
      quarrix::SearchCriteria search;
      search.FileSpec = folder + "/*.*";
      search.SearchSubDirs = true;
      search.SearchText = text;
      std::vector<Peer> searchers;
      if (peers)
        searchers.push_back({"grep", "grep -r -n -i -F -C4 -e " + Quote(text) + " " + dir});
      if (peers && haveRipgrep) {
        searchers.push_back({"rg", "rg -uuu -n -i -F -C4 -e " + Quote(text) + " " + dir});
        searchers.push_back({"rg -j1", "rg -j1 -uuu -n -i -F -C4 -e " + Quote(text) + " " + dir});
      }
      Compare("search \"" + std::string(text) + "\" in " + folder, search, searchers, runs);
    }

    // The literal's other modes keep its vector scan.
    struct Mode {
      const char* name;
      quarrix::MatchOptions options;
      const char* grepFlags;
      const char* rgFlags;
    };
    const Mode literalModes[] = {{"match case", {true, false, false}, "-F", "-s -F"},
                                 {"whole words", {false, false, true}, "-i -w -F", "-i -w -F"}};
    for (const Mode& mode : literalModes) {
      quarrix::SearchCriteria search;
      search.FileSpec = folder + "/*.*";
      search.SearchSubDirs = true;
      search.SearchText = "deprecated";
      search.Matching = mode.options;
      std::vector<Peer> searchers;
      if (peers)
        searchers.push_back(
            {"grep", std::string("grep -r -n -C4 ") + mode.grepFlags + " -e deprecated " + dir});
      if (peers && haveRipgrep)
        searchers.push_back(
            {"rg", std::string("rg -j1 -uuu -n -C4 ") + mode.rgFlags + " -e deprecated " + dir});
      Compare("search \"deprecated\", " + std::string(mode.name) + ", in " + folder, search,
              searchers, runs);
    }

    // Patterns, beside rg with the same pattern and the same case rule.
    for (const char* pattern : {"mutex_\\w+lock", "[A-Z]{4,}_MAX", "\\bstatic inline\\b"}) {
      quarrix::SearchCriteria search;
      search.FileSpec = folder + "/*.*";
      search.SearchSubDirs = true;
      search.SearchText = pattern;
      search.Matching.Pattern = true;
      std::vector<Peer> searchers;
      if (peers)
        searchers.push_back({"grep", "grep -r -n -i -E -C4 -e " + Quote(pattern) + " " + dir});
      if (peers && haveRipgrep) {
        searchers.push_back({"rg", "rg -j1 -uuu -n -i -C4 -e " + Quote(pattern) + " " + dir});
        searchers.push_back({"rg -jN", "rg -uuu -n -i -C4 -e " + Quote(pattern) + " " + dir});
      }
      Compare("pattern \"" + std::string(pattern) + "\" in " + folder, search, searchers, runs);
    }
  }
  return 0;
}
