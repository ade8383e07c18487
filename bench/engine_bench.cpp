// SPDX-License-Identifier: GPL-3.0-or-later
// Times the real engine (worker thread, hand-over, walk, listing, text
// search) with a port that counts and discards its lines, beside find, grep
// and ripgrep doing the same work in the same run. Each search runs twice:
// served line by line from this thread, as a window serves it, and with the
// port called on the worker's own thread, as the terminal front end does;
// the difference is the price of the per-line hand-over. Warm cache: every command
// runs once before it is timed; each figure is the median of several runs.
//
//   engine_bench [--runs N] FOLDER...
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "bench/counting_port.h"
#include "engine/byte_vector.h"
#include "engine/search_criteria.h"
#include "engine/thread_dir.h"

namespace {

double Seconds(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(const std::function<void()>& work, int runs) {
  work();  // warms the page cache and the dentry cache
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) times.push_back(Seconds(work));
  std::sort(times.begin(), times.end());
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

void Compare(const std::string& title, const quarrix::SearchCriteria& criteria, const std::vector<Peer>& peers,
             int runs) {
  long engineLines = 0;
  long inlineLines = 0;
  const double engine = Median([&] { engineLines = RunEngine(criteria, true); }, runs);
  const double direct = Median([&] { inlineLines = RunEngine(criteria, false); }, runs);
  std::printf("%-44s quarrix %8.3f s (%ld lines)   without hand-over %8.3f s (%ld lines)\n", title.c_str(),
              engine, engineLines, direct, inlineLines);
  for (const Peer& peer : peers) {
    long lines = 0;
    const double time = Median([&] { lines = RunShell(peer.command); }, runs);
    std::printf("%-44s %-7s %8.3f s (%ld lines)   quarrix/%s %.2f, without hand-over %.2f\n", "", peer.name, time,
                lines, peer.name, engine / time, direct / time);
  }
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 5;
  std::vector<std::string> folders;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--runs" && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else {
      folders.push_back(argument);
    }
  }
  if (folders.empty()) {
    std::fprintf(stderr, "usage: engine_bench [--runs N] FOLDER...\n");
    return 2;
  }
  const bool haveRipgrep = HaveCommand("rg");
  std::printf("median of %d warm runs; ratio < 1 means quarrix is faster\n", runs);
  // The text scan is chosen when building: -DQUARRIX_BLOCK_SCAN=portable or scalar for the others.
  std::printf("text scan: %.*s\n", static_cast<int>(quarrix::kBlockScanPath.size()), quarrix::kBlockScanPath.data());
  for (std::string folder : folders) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    const std::string dir = Quote(folder);

    quarrix::SearchCriteria listing;
    listing.FileSpec = folder + "/*.h";
    listing.SearchSubDirs = true;
    Compare("list " + folder + "/*.h, subfolders", listing,
            {{"find", "find " + dir + " -iname '*.h' -printf '%s %p\\n'"}}, runs);

    for (const char* text : {"qzxjvwk rare", "deprecated", "return"}) {
      quarrix::SearchCriteria search;
      search.FileSpec = folder + "/*.*";
      search.SearchSubDirs = true;
      search.SearchText = text;
      std::vector<Peer> peers = {{"grep", "grep -r -n -i -F -C4 -e " + Quote(text) + " " + dir}};
      if (haveRipgrep) peers.push_back({"rg", "rg -j1 -uuu -n -i -F -C4 -e " + Quote(text) + " " + dir});
      Compare("search \"" + std::string(text) + "\" in " + folder, search, peers, runs);
    }
  }
  return 0;
}
