// SPDX-License-Identifier: GPL-3.0-or-later
// Streams a large listing (or a text search's frames) into a real search
// window and prints how fast the lines arrive, what the pane costs in memory
// (and how much of it the lines' origins take), and how late a 10 ms timer
// fires meanwhile (the window's responsiveness). Beside it, as the ceiling,
// the same search through the same per-line hand-over into a port that
// discards every line. Beside each wall time stands the process's CPU time:
// a hand-over that spins shows there.
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTimer>

#include <fcntl.h>
#include <ftw.h>
#include <malloc.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/counting_port.h"
#include "bench/process_time.h"
#include "engine/thread_dir.h"
#include "ui/hand_over_pump.h"
#include "ui/result_pane.h"
#include "ui/search_window.h"

namespace {

constexpr const char* kUsage =
    "usage: pane_stream_bench [--folders N] [--files N] [--runs N] [--busy-loops N]\n"
    "                         [--text TEXT] [FOLDER]\n"
    "  Lists FOLDER and its subfolders into a real search window. Without FOLDER it\n"
    "  generates N folders of N files each (250 x 1000) in a temporary folder and\n"
    "  removes it afterwards. --text searches the files for TEXT instead, so the\n"
    "  pane fills with frames; the generated files then hold source-like lines\n"
    "  with TEXT on every tenth, and there are 50 x 100 of them unless told.\n"
    "  Each measurement runs N times (3) after a warm-up run;\n"
    "  the summary gives the medians and the worst stall. --busy-loops N keeps N\n"
    "  processes spinning beside the measured runs, as a busy machine would.\n"
    "  On one CPU: taskset -c 0 pane_stream_bench ...\n"
    "  Run it with QT_QPA_PLATFORM=offscreen or on a display (Xvfb too).\n";

// The defaults suit a listing. ParseOptions lowers folders and files for a text search, and an
// empty tree makes main generate one and remove it at the end.
struct Options {
  int folders = 250;
  int files = 1000;
  int runs = 3;
  int busyLoops = 0;
  std::string text;  // empty: a listing
  std::string tree;  // empty: generate one
};

// Starts at 1 to pass over the program's name. Each option with a value steps i past that value,
// so it is not taken for the folder; of several folders the last one counts.
Options ParseOptions(const QStringList& arguments) {
  Options options;
  for (int i = 1; i < arguments.size(); ++i) {
    const QString& argument = arguments.at(i);
    if (argument == "--busy-loops" && i + 1 < arguments.size()) {
      options.busyLoops = std::max(0, arguments.at(++i).toInt());
    } else if (argument == "--folders" && i + 1 < arguments.size()) {
      options.folders = arguments.at(++i).toInt();
    } else if (argument == "--files" && i + 1 < arguments.size()) {
      options.files = arguments.at(++i).toInt();
    } else if (argument == "--text" && i + 1 < arguments.size()) {
      options.text = arguments.at(++i).toStdString();
    } else if (argument == "--runs" && i + 1 < arguments.size()) {
      // toInt gives 0 for text that is no number. The floor of one run keeps the vectors behind
      // the summary from being empty, which Median relies on.
      options.runs = std::max(1, arguments.at(++i).toInt());
    } else {
      options.tree = argument.toStdString();
    }
  }
  // A frame is a dozen lines: as many files as a listing would overflow the
  // pane.
  if (!options.text.empty()) {
    // Looks for the option itself, not for a changed value, so an explicit --folders 250 is kept
    // in a text search too.
    if (!arguments.contains("--folders")) options.folders = 50;
    if (!arguments.contains("--files")) options.files = 100;
  }
  return options;
}

// Lines of a typical source file, the search text on every tenth: a file of
// 60 lines gives six frames.
std::string FileContent(const std::string& text) {
  std::string content;
  for (int line = 1; line <= 60; ++line) {
    content += line % 10 == 5
                   ? "  result = " + text + "(value, " + std::to_string(line) + ");\n"
                   : "  int local_" + std::to_string(line) + " = compute(input, offset);\n";
  }
  return content;
}

// Returns the path of the new tree, which the caller must remove. A root folder or file that
// cannot be made ends the program with exit code 2, since figures from a partial tree would mean
// nothing.
std::string GenerateTree(const Options& options) {
  const char* base = std::getenv("TMPDIR");
  std::string root =
      std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/pane-stream-bench-XXXXXX";
  // mkdtemp writes the name it chose over the X's in root's own buffer, so root holds the real
  // path from here on.
  if (mkdtemp(root.data()) == nullptr) {
    std::perror("mkdtemp");
    std::exit(2);
  }
  // A listing needs names alone, so its files stay empty; the write below then returns 0, which
  // equals the content's size and passes the check.
  const std::string content = options.text.empty() ? std::string() : FileContent(options.text);
  for (int d = 0; d < options.folders; ++d) {
    const std::string folder = root + "/folder" + std::to_string(d);
    mkdir(folder.c_str(), 0755);
    for (int f = 0; f < options.files; ++f) {
      const std::string file = folder + "/file_with_a_typical_name_" + std::to_string(f) + ".txt";
      const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
      if (fd < 0) {
        std::perror(file.c_str());
        std::exit(2);
      }
      if (write(fd, content.data(), content.size()) != static_cast<ssize_t>(content.size())) {
        std::perror(file.c_str());
        std::exit(2);
      }
      close(fd);
    }
  }
  return root;
}

void RemoveTree(const std::string& root) {
  // FTW_DEPTH visits a folder after its contents, as remove deletes a folder only when it is
  // empty. FTW_PHYS keeps the walk from following symbolic links out of the tree. The walk holds
  // at most 16 descriptors open, and a failed remove stops it.
  nftw(
      root.c_str(),
      [](const char* path, const struct stat*, int, struct FTW*) { return remove(path); }, 16,
      FTW_DEPTH | FTW_PHYS);
}

// The second number in statm is the resident set in pages, hence the multiplication by the page
// size. The result is 0 when the file cannot be read.
long ResidentBytes() {
  long pages = 0;
  long resident = 0;
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(statm);
  }
  return resident * sysconf(_SC_PAGESIZE);
}

// Processes that only spin, each taking a CPU's time from the measured runs.
class BusyLoops {
 public:
  explicit BusyLoops(int count) {
    for (int i = 0; i < count; ++i) {
      const pid_t child = fork();
      if (child == 0) {
        // The child never leaves this loop, so it runs none of the parent's code. The death signal
        // ends it even when the parent dies without reaching the destructor.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        for (;;) {
        }
      }
      if (child > 0) children_.push_back(child);
    }
  }
  ~BusyLoops() {
    // Every child gets its signal before the first wait, so they all stop at about the same time;
    // waiting for each then leaves no zombie behind.
    for (pid_t child : children_) kill(child, SIGKILL);
    for (pid_t child : children_) waitpid(child, nullptr, 0);
  }
  // A copy would signal and wait for the same process ids a second time.
  BusyLoops(const BusyLoops&) = delete;
  BusyLoops& operator=(const BusyLoops&) = delete;

 private:
  std::vector<pid_t> children_;
};

// What one measured run yields. The two lateness values stay 0 when the timer never fired during
// the run.
struct Figures {
  long lines = 0;
  double seconds = 0;
  double cpuSeconds = 0;  // the whole process's, every thread together
  double p99LatenessMs = 0;
  double maxLatenessMs = 0;
  double LinesPerSecond() const { return lines / seconds; }
};

// Takes a copy so that sorting leaves the caller's order alone. The values must not be empty; of
// an even number it picks the upper middle one, such as index 2 of 4.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The time per line is wall time: 2 s for 400,000 lines prints as 5.0 us.
void PrintRun(const char* what, const Figures& figures) {
  std::printf(
      "%-26s %ld lines in %.2f s, cpu %.2f s = %6.0f lines/s (%5.1f us a line); "
      "10 ms timer late p99 %.1f ms, max %.1f ms\n",
      what, figures.lines, figures.seconds, figures.cpuSeconds, figures.LinesPerSecond(),
      figures.seconds * 1e6 / figures.lines, figures.p99LatenessMs, figures.maxLatenessMs);
}

// Takes medians of the rates, CPU shares and p99 values, but the maximum of the stalls, so one bad
// run still shows. A cpu/wall above 1 means that several threads were busy at once.
void PrintSummary(const char* what, const std::vector<Figures>& runs) {
  std::vector<double> rates;
  std::vector<double> cpuShares;
  std::vector<double> p99s;
  double worst = 0;
  for (const Figures& run : runs) {
    rates.push_back(run.LinesPerSecond());
    cpuShares.push_back(run.cpuSeconds / run.seconds);
    p99s.push_back(run.p99LatenessMs);
    worst = std::max(worst, run.maxLatenessMs);
  }
  std::printf(
      "%-26s median %6.0f lines/s, cpu/wall %.2f; 10 ms timer late: median p99 %.1f ms, worst %.1f "
      "ms\n",
      what, Median(rates), Median(cpuShares), Median(p99s), worst);
}

// Lateness of a 10 ms timer: how much later than 10 ms after the previous
// tick each tick came.
class LatenessProbe {
 public:
  LatenessProbe() {
    // Qt's default coarse timer may stray by some 5 % of its interval, which would be counted as
    // lateness.
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      const qint64 now = clock_.nsecsElapsed();
      // Ticks at 10 ms and 27 ms give a lateness of 0 and then 17 - 10 = 7 ms. An early tick
      // counts as 0, and measuring from the previous tick keeps one stall from adding to the ticks
      // after it.
      latenessMs_.push_back(std::max<double>(0, (now - last_) / 1e6 - 10));
      last_ = now;
    });
  }
  void Start() {
    latenessMs_.clear();
    clock_.start();
    last_ = 0;
    timer_.start(10);
  }
  void Stop() { timer_.stop(); }
  void Into(Figures& figures) const {
    std::vector<double> sorted = latenessMs_;
    if (sorted.empty()) return;
    std::sort(sorted.begin(), sorted.end());
    // With 200 samples the index is 198, the second largest; the bound keeps it inside the vector.
    figures.p99LatenessMs = sorted[std::min(sorted.size() - 1, std::size_t(0.99 * sorted.size()))];
    figures.maxLatenessMs = sorted.back();
  }

 private:
  QTimer timer_;
  QElapsedTimer clock_;
  qint64 last_ = 0;
  std::vector<double> latenessMs_;
};

// Processing events here also serves the worker's hand-over. WaitForMoreEvents sleeps until
// something arrives, so the 5 ms tick makes sure the loop wakes to look at IsIdle again, even
// after the last line has come.
void WaitUntilIdle(quarrix::ThreadDir& worker) {
  QTimer tick;
  tick.start(5);
  while (!worker.IsIdle()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

quarrix::SearchCriteria Criteria(const std::string& root, const std::string& text) {
  quarrix::SearchCriteria criteria;
  criteria.FileSpec = root + "/*.*";
  criteria.SearchText = text;
  criteria.SearchSubDirs = true;
  return criteria;
}

// The ceiling: the per-line hand-over alone, served by this event loop.
Figures RunBareHandOver(const std::string& root, const std::string& text) {
  // The order of declaration matters: locals are destroyed in reverse, so the pump goes before the
  // worker whose hand-over it was given, and the worker before the port it points to.
  quarrix::bench::CountingPort port;
  quarrix::ThreadDir worker;
  worker.OwnerWindow = &port;
  HandOverPump pump(worker.Hand(), nullptr);
  LatenessProbe probe;
  Figures figures;
  const quarrix::bench::ProcessTime time = quarrix::bench::Measure([&] {
    probe.Start();
    worker.StartSearch(Criteria(root, text));
    WaitUntilIdle(worker);
    probe.Stop();
  });
  figures.seconds = time.wall;
  figures.cpuSeconds = time.cpu;
  figures.lines = port.Lines;
  probe.Into(figures);
  return figures;
}

// Also prints the pane's memory and what a resize with a full pane costs.
Figures RunSearchWindow(const std::string& root, const std::string& text, bool printCosts) {
  Tfrm_dax window;
  // Sends the worker's lines to this window's port, and so into the pane; it must be set before
  // the search starts.
  window.SearchThread->OwnerWindow = &window.Port();
  window.resize(636, 394);
  window.show();
  window.EditSearch->setText(QString::fromStdString(root + "/*.*"));
  window.EditTextSearch->setText(QString::fromStdString(text));
  window.cb_subdir->setChecked(true);
  // Handles the events left by showing and filling in the window now, so that they do not count
  // towards the search.
  QCoreApplication::processEvents();
  // Gives free heap memory back to the system first. Otherwise the pane could fill memory left
  // over from earlier work, and the resident growth would come out too small.
  malloc_trim(0);
  const long residentBefore = ResidentBytes();

  LatenessProbe probe;
  Figures figures;
  const quarrix::bench::ProcessTime time = quarrix::bench::Measure([&] {
    probe.Start();
    window.SpeedButtonSearchClick();
    WaitUntilIdle(*window.SearchThread);
    probe.Stop();
  });
  figures.seconds = time.wall;
  figures.cpuSeconds = time.cpu;
  figures.lines = window.RichEditSearch->LineCount();
  probe.Into(figures);
  if (!printCosts) return figures;

  const long residentAfter = ResidentBytes();
  // Megabytes are decimal: a growth of 50,000,000 bytes over 100,000 lines prints as +50.0 MB and
  // 500 bytes a line. The growth is the whole process's, not a count kept by the pane.
  std::printf("pane memory: %+.1f MB resident for %ld lines = %.0f bytes a line\n",
              (residentAfter - residentBefore) / 1e6, figures.lines,
              double(residentAfter - residentBefore) / figures.lines);
  std::printf("  of which the lines' origins: %.1f MB = %.1f bytes a line\n",
              window.RichEditSearch->OriginsMemoryBytes() / 1e6,
              double(window.RichEditSearch->OriginsMemoryBytes()) / figures.lines);
  // A full pane must stay usable: a resize lays out what is in view again.
  QElapsedTimer resize;
  resize.start();
  window.resize(900, 600);
  // repaint paints at once instead of queueing an update, so the painting falls within the
  // measured time.
  window.repaint();
  QCoreApplication::processEvents();
  std::printf("resize and repaint with a full pane: %.0f ms\n", resize.nsecsElapsed() / 1e6);
  return figures;
}

}  // namespace

int main(int argc, char** argv) {
  // Handled before the application object exists, so the usage text needs no display.
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    }
  }
  QApplication app(argc, argv);
  // Read from the application, which has by then taken out the options Qt handles itself, such as
  // -platform; they would otherwise pass for the folder.
  const Options options = ParseOptions(QCoreApplication::arguments());
  std::string root = options.tree;
  if (root.empty()) {
    QElapsedTimer clock;
    clock.start();
    root = GenerateTree(options);
    std::printf("generated %d folders of %d files in %.1f s\n", options.folders, options.files,
                clock.nsecsElapsed() / 1e9);
  }
  std::printf("platform: %s\n", qPrintable(QGuiApplication::platformName()));
  if (!options.text.empty()) std::printf("text search for \"%s\"\n", options.text.c_str());
  RunBareHandOver(root, options.text);  // warms the page cache
  // Started after the warm-up, which needs no competition. The processes spin until main returns,
  // when the destructor ends them.
  const BusyLoops busy(options.busyLoops);
  if (options.busyLoops > 0) std::printf("%d busy loops beside the runs\n", options.busyLoops);
  std::vector<Figures> bare;
  std::vector<Figures> windowed;
  for (int run = 0; run < options.runs; ++run) {
    // The two kinds of run alternate, so a slow change in the machine's load touches both alike.
    bare.push_back(RunBareHandOver(root, options.text));
    PrintRun("bare hand-over (ceiling):", bare.back());
    windowed.push_back(RunSearchWindow(root, options.text, run == 0));
    PrintRun("search window:", windowed.back());
  }
  PrintSummary("bare hand-over (ceiling):", bare);
  PrintSummary("search window:", windowed);
  // Removes a generated tree only; a folder named on the command line is left as it was.
  if (options.tree.empty()) RemoveTree(root);
  return 0;
}
