// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/ui/window_test_support.h"
#include "tests/support/hang_limit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <QToolButton>

#include "engine/thread_dir.h"
#include "ui/result_pane.h"

namespace quarrix::ui_testing {

// Drives a real search window from a test and reads back what it shows. A test opens the window,
// starts a search through its controls, and then has to keep the event loop turning with the wait
// functions, since the worker's hand-overs are served from there. The pane readers first let the
// view catch up, so that queued lines count too. The folder builders make the trees to search, and
// ModalBoxAnswer works from timers on the same event loop, so it can act while a modal box blocks
// its caller.
std::unique_ptr<Tfrm_dax> OpenSearchWindow() {
  auto window = std::make_unique<Tfrm_dax>();
  window->SearchThread->OwnerWindow = &window->Port();
  window->CloseWaitLimit = kCloseWaitForAWorker;
  window->show();
  QApplication::setActiveWindow(window.get());
  if (!QTest::qWaitForWindowActive(window.get(), kHang))
    qWarning("the search window did not become active");
  return window;
}

// The condition is tested before the deadline, so one that already holds gives true even with a
// timeout of 0.
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs) {
  const QDeadlineTimer deadline(timeoutMs);
  // Something to wake the loop even when no hand-over comes.
  QTimer tick;
  // WaitForMoreEvents blocks until an event arrives; without this timer a quiet loop would never
  // get back to the deadline check.
  tick.start(2);
  while (!condition()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
  return true;
}

bool WaitUntilIdle(Tfrm_dax& window) {
  return WaitUntil([&] { return window.SearchThread->IsIdle(); });
}

bool WaitForLines(Tfrm_dax& window, int count) {
  return WaitUntil([&] { return window.RichEditSearch->LineCount() >= count; });
}

void ClickSearch(Tfrm_dax& window, const QString& fileSpec, const QString& searchText,
                 bool subdirectories) {
  window.EditSearch->setText(fileSpec);
  window.EditTextSearch->setText(searchText);
  window.cb_subdir->setChecked(subdirectories);
  QTest::mouseClick(window.SpeedButtonSearch, Qt::LeftButton);
}

void AppendLines(ResultPane& pane, const QByteArrayList& lines) {
  for (const QByteArray& bytes : lines) {
    // The length is passed along, so a zero byte inside a line does not cut it short.
    pane.AppendLine(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                    pane.DefaultAttributes(), LineKind::FileLine);
  }
  pane.CatchUp();
}

QStringList PaneLines(Tfrm_dax& window) {
  window.RichEditSearch->CatchUp();
  QStringList lines;
  if (window.RichEditSearch->LineCount() == 0) return lines;
  // The last paragraph is the empty line below the last line.
  const QTextBlock end = window.RichEditSearch->document()->lastBlock();
  // Stopping before the last block leaves out that empty paragraph: three lines make four blocks,
  // of which three are read.
  for (QTextBlock block = window.RichEditSearch->document()->begin(); block != end;
       block = block.next()) {
    lines << block.text();
  }
  return lines;
}

// When several paragraphs hold the same text, the first one is returned. Unlike PaneLines, this
// walk also looks at the last paragraph.
QTextBlock PaneBlock(Tfrm_dax& window, const QString& text) {
  window.RichEditSearch->CatchUp();
  for (QTextBlock block = window.RichEditSearch->document()->begin(); block.isValid();
       block = block.next()) {
    if (block.text() == text) return block;
  }
  return {};
}

QString AddFolders(TempTree& tree, int dirs, int files, const std::string& prefix) {
  for (int d = 0; d < dirs; ++d) {
    for (int f = 0; f < files; ++f) {
      // With 2 dirs, 3 files and the prefix "f" this makes d0/f0.txt to d1/f2.txt, six files of
      // one line each.
      tree.AddFile("d" + std::to_string(d) + "/" + prefix + std::to_string(f) + ".txt", "x\n");
    }
  }
  return Spec(tree, "*.txt");
}

QString AddLongRunTree(TempTree& tree) {
  // 10000 files over 40 folders gives 250 in each; the division leaves no remainder because the
  // total is defined as a multiple of the folders.
  return AddFolders(tree, kLongRunFolders, kLongRunFiles / kLongRunFolders);
}

QString Spec(const TempTree& tree, const std::string& relMask) {
  return QString::fromStdString(tree.Path(relMask));
}

ModalBoxAnswer::ModalBoxAnswer(std::function<void(const QString&)> onShown)
    : onShown_(std::move(onShown)), alive_(std::make_shared<bool>(true)) {
  // The timer can fire after this object is gone, so the lambda checks the weak pointer before it
  // touches this.
  QTimer::singleShot(5, [this, alive = std::weak_ptr<bool>(alive_)] {
    if (!alive.expired()) Poll();
  });
}

ModalBoxAnswer::~ModalBoxAnswer() { alive_.reset(); }

// Arms itself again every 5 ms until a visible message box is the active modal widget. Once it has
// answered it arms no more timers, so each object answers one box.
void ModalBoxAnswer::Poll() {
  auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
  if (box == nullptr || !box->isVisible()) {
    QTimer::singleShot(5, [this, alive = std::weak_ptr<bool>(alive_)] {
      if (!alive.expired()) Poll();
    });
    return;
  }
  caption_ = box->windowTitle();
  if (onShown_) onShown_(box->text());
  // Set before the box is closed, so that code resuming after the box already sees Answered() as
  // true; during onShown_ it is still false.
  answered_ = true;
  if (QAbstractButton* ok = box->button(QMessageBox::Ok)) {
    ok->click();
  } else {
    box->accept();
  }
}

}  // namespace quarrix::ui_testing
