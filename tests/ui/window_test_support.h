// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Helpers for tests that drive real search windows with real workers.
#include <QByteArrayList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "tests/support/hang_limit.h"
#include "tests/support/temp_tree.h"
#include "ui/search_window.h"

class QTextBlock;
class ResultPane;

namespace quarrix::ui_testing {

// How long a window's close waits for its busy worker in these tests: the
// worker comes back however loaded the machine is, so only a hang runs out.
inline constexpr std::chrono::milliseconds kCloseWaitForAWorker{kHang};

// A search window bound to its worker as the main frame binds it, shown and
// active, with a close that waits for its worker (kCloseWaitForAWorker). Not
// freed on close, so a test can look at it afterwards.
std::unique_ptr<Tfrm_dax> OpenSearchWindow();

// Runs the event loop until condition holds; false after timeoutMs.
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = kHang);
bool WaitUntilIdle(Tfrm_dax& window);
// Until the pane holds at least count lines (shown or queued). The worker is
// then in the middle of a run on any tree with many more lines, blocked on
// its next hand-over until the test serves it again.
bool WaitForLines(Tfrm_dax& window, int count);

// Fills the text boxes and check box, and clicks Search.
void ClickSearch(Tfrm_dax& window, const QString& fileSpec, const QString& searchText = {},
                 bool subdirectories = false);

// Appends lines (bytes, as a worker writes them) to the pane as result
// lines in the pane's default attributes, and shows them.
void AppendLines(ResultPane& pane, const QByteArrayList& lines);

// The pane's lines as the user reads them, after the view has caught up.
QStringList PaneLines(Tfrm_dax& window);
// The pane's paragraph holding exactly text; an invalid block when none does.
QTextBlock PaneBlock(Tfrm_dax& window, const QString& text);

// dirs folders d0 .. d(dirs-1) under the tree's root, each with files files
// named prefix0.txt .. Returns the specification "<root>/*.txt".
QString AddFolders(TempTree& tree, int dirs, int files, const std::string& prefix = "f");

// A tree whose recursive listing lasts many turns of the event loop even on
// a fast machine (one turn serves a worker for at most a few milliseconds),
// so that a test can act in the middle of the run.
inline constexpr int kLongRunFolders = 40;
inline constexpr int kLongRunFiles = kLongRunFolders * 250;
QString AddLongRunTree(TempTree& tree);

QString Spec(const TempTree& tree, const std::string& relMask);

// Answers the next modal box: calls onShown(box text) while the box is up
// (it may run the event loop), then presses its default button. Polls from
// the event loop, so it must be armed before the box appears.
class ModalBoxAnswer {
 public:
  explicit ModalBoxAnswer(std::function<void(const QString& text)> onShown = {});
  ~ModalBoxAnswer();
  bool Answered() const { return answered_; }
  QString Caption() const { return caption_; }

 private:
  std::function<void(const QString&)> onShown_;
  bool answered_ = false;
  QString caption_;
  std::shared_ptr<bool> alive_;
  void Poll();
};

}  // namespace quarrix::ui_testing
