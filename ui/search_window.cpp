// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/search_window.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>
#include <chrono>

#include "engine/exception.h"
#include "engine/thread_dir.h"
#include "ui/busy_cursor.h"
#include "ui/date_time_pickers.h"
#include "ui/error_display.h"
#include "ui/hand_over_pump.h"
#include "ui/passed_over_note.h"
#include "ui/result_pane.h"
#include "ui/search_options_row.h"
#include "ui/search_window_port.h"
#include "ui/text_bytes.h"

namespace {

constexpr int kTextBoxGapToOptions = 10;
// How often a hidden window looks whether its worker is back.
constexpr std::chrono::milliseconds kWorkerWatchInterval{50};

}  // namespace

Tfrm_dax::Tfrm_dax(QWidget* parent) : QWidget(parent) {
  CreateControls();
  SetTabOrder();
  PreviewKeysOfEveryControl();
  port_ = std::make_unique<SearchWindowPort>(*this, *RichEditSearch, *StatusBar1, *LabelPassedOver,
                                             *Animate1);
  AlignControls();
  FormResize();
  FormCreate();
}

Tfrm_dax::~Tfrm_dax() {
  // Destroyed without a close (the application ending, say): the worker must
  // still be done with this window before its controls go.
  if (!closed_) SearchThread->CloseFromWindow();
}

quarrix::WindowPort& Tfrm_dax::Port() { return *port_; }

void Tfrm_dax::FormCreate() {
  ownedSearchThread_ = std::make_unique<quarrix::ThreadDir>();
  SearchThread = ownedSearchThread_.get();
  pump_ = new HandOverPump(SearchThread->Hand(), this);
}

void Tfrm_dax::SpeedButtonSearchClick() {
  if (SearchThread->Busy) return;
  // A pattern that cannot be searched for is refused before anything
  // changes: the last run's lines stay, and the user is back where the
  // pattern is typed.
  quarrix::SearchCriteria criteria;
  try {
    criteria = CriteriaFromControls();
  } catch (const quarrix::Exception& error) {
    ShowErrorMessage(this, QString::fromUtf8(error.what()));
    EditTextSearch->setFocus();
    return;
  }
  RichEditSearch->setFocus();
  RichEditSearch->ClearLines();
  // It told of the lines just taken away.
  LabelPassedOver->Clear();
  stopAsked_ = false;
  SearchThread->StartSearch(criteria);
}

quarrix::SearchCriteria Tfrm_dax::CriteriaFromControls() const {
  quarrix::SearchCriteria criteria;
  criteria.UseDateTime = CheckBoxDateTimeSearch->isChecked();
  criteria.RangeStart = PickedDateTime(*DateTimePickerBeg, *DateTimePickerTimeBeg);
  criteria.RangeEnd = PickedDateTime(*DateTimePickerEnd, *DateTimePickerTimeEnd);
  criteria.FileSpec = Utf8Bytes(EditSearch->text());
  criteria.SearchText = Utf8Bytes(EditTextSearch->text());
  criteria.SearchSubDirs = cb_subdir->isChecked();
  MoreOptions->ApplyTo(criteria);
  return criteria;
}

void Tfrm_dax::SpeedButtonDirClick() {
  const QString folder = ChooseFolder ? ChooseFolder(this) : QString();
  if (folder.isEmpty()) return;
  EditSearch->setText(FileSpecInFolder(folder, EditSearch->text()));
}

void Tfrm_dax::EditSearchKeyDown(int Key) {
  if (Key == Qt::Key_Return || Key == Qt::Key_Enter) SpeedButtonSearchClick();
}

void Tfrm_dax::FormKeyDown(int Key) {
  if (Key != Qt::Key_Escape) return;
  if (stopAsked_ && SearchThread->Busy) {
    SearchThread->RequestStopNow();
    return;
  }
  SearchThread->RequestStop();
  if (!SearchThread->Busy) return;
  stopAsked_ = true;
  // The current file is still searched to its end, which on a large file
  // takes a while: say how not to wait. The run's end empties the text.
  StatusBar1->showMessage(tr("Stopping after this file. Press Esc again to stop at once."));
}

void Tfrm_dax::FormResize() {
  const int optionsLeft = PanelOptions->x();
  for (QLineEdit* textBox : {EditSearch, EditTextSearch}) {
    textBox->resize(std::max(0, optionsLeft - textBox->x() - kTextBoxGapToOptions),
                    textBox->height());
  }
}

void Tfrm_dax::FormClose() {
  closing_ = true;
  StatusBar1->showMessage(tr("Terminating search window, please wait for thread to clean up"));
  // The wait below serves only the worker, so paint the text now.
  StatusBar1->repaint();
  EndHandshake();
  closing_ = false;
}

void Tfrm_dax::EndHandshake() {
  if (!SearchThread->CloseFromWindow(CloseWaitLimit)) {
    WaitForWorkerHidden();
    return;
  }
  if (workerWatch_) workerWatch_->stop();
  RichEditSearch->CatchUp();
  closed_ = true;
}

void Tfrm_dax::WaitForWorkerHidden() {
  // The worker keeps handing over its last lines, served by the event loop
  // now; the user, who closed the window, sees none of it.
  port_->DropMessages();
  SetApplicationBusyCursor(false);
  // The close goes on as usual, which hides the window and passes the focus
  // and the active window on, but the window is released only later.
  QWidget* onScreen = OnScreen();
  const bool releaseOnClose = onScreen->testAttribute(Qt::WA_DeleteOnClose);
  onScreen->setAttribute(Qt::WA_DeleteOnClose, false);
  workerWatch_ = new QTimer(this);
  connect(workerWatch_, &QTimer::timeout, this, [this, onScreen, releaseOnClose] {
    if (!SearchThread->IsIdle()) return;
    EndHandshake();
    if (releaseOnClose) onScreen->deleteLater();
  });
  workerWatch_->start(kWorkerWatchInterval);
  emit ClosedWithWorkerAway();
}

bool Tfrm_dax::WaitingForWorker() {
  return workerWatch_ && workerWatch_->isActive() && !SearchThread->IsIdle();
}

QWidget* Tfrm_dax::OnScreen() {
  if (auto* child = qobject_cast<QMdiSubWindow*>(parentWidget())) return child;
  return this;
}

void Tfrm_dax::closeEvent(QCloseEvent* event) {
  // A dialog shown during the handshake may run the event loop, which must
  // not start a second one. A window left waiting for its worker has closed
  // already as far as its user can tell.
  if (!closing_ && !closed_ && !workerWatch_) FormClose();
  event->setAccepted(closed_ || workerWatch_ != nullptr);
}

void Tfrm_dax::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  AlignControls();
  FormResize();
}

bool Tfrm_dax::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn) {
    SelectTextOnFocus(watched, static_cast<QFocusEvent*>(event)->reason());
  } else if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (FirstSightOf(watched, event)) FormKeyDown(key);
    if (watched == EditSearch || watched == EditTextSearch) EditSearchKeyDown(key);
  }
  return QWidget::eventFilter(watched, event);
}

void Tfrm_dax::SelectTextOnFocus(QObject* watched, Qt::FocusReason reason) {
  const bool windowOpening = !focusedBefore_;
  focusedBefore_ = true;
  // The boxes inside the pickers and list boxes are theirs to handle.
  auto* textBox = qobject_cast<QLineEdit*>(watched);
  if (!textBox || qobject_cast<QAbstractSpinBox*>(textBox->parentWidget()) ||
      qobject_cast<QComboBox*>(textBox->parentWidget()))
    return;
  // Reached from the keyboard, or given the focus as the window opens, a box
  // holds its whole text selected, so that typing replaces it ("*.*" at
  // first). A click places the caret where it is, and coming back to the
  // window from elsewhere leaves the caret and selection as they were.
  const bool fromKeys = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                        reason == Qt::ShortcutFocusReason;
  if (fromKeys || (windowOpening && reason != Qt::MouseFocusReason)) textBox->selectAll();
}

bool Tfrm_dax::FirstSightOf(QObject* watched, QEvent* event) {
  // A key press that its control leaves unused goes on to the control's
  // parent, and so on up, as the same event. A new event may reuse the
  // address, but it starts at the focused control, never above the last.
  auto* control = qobject_cast<QWidget*>(watched);
  const bool passedUp = event == lastKey_ && control && lastKeyControl_ &&
                        control != lastKeyControl_ && control->isAncestorOf(lastKeyControl_);
  lastKey_ = event;
  lastKeyControl_ = control;
  return !passedUp;
}
