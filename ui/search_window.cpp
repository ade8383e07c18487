#include "ui/search_window.h"

#include <QCloseEvent>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStatusBar>

#include <algorithm>

#include "engine/exception.h"
#include "engine/thread_dir.h"
#include "ui/date_time_pickers.h"
#include "ui/error_display.h"
#include "ui/hand_over_pump.h"
#include "ui/result_pane.h"
#include "ui/search_window_port.h"

namespace {

constexpr int kTextBoxGapToOptions = 10;

std::string Bytes(const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  return std::string(utf8.constData(), static_cast<std::size_t>(utf8.size()));
}

}  // namespace

Tfrm_dax::Tfrm_dax(QWidget* parent) : QWidget(parent) {
  CreateControls();
  SetTabOrder();
  PreviewKeysOfEveryControl();
  port_ = std::make_unique<SearchWindowPort>(*this, *RichEditSearch, *StatusBar1, *Animate1);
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
  RichEditSearch->setFocus();
  RichEditSearch->ClearLines();
  quarrix::SearchCriteria criteria;
  try {
    criteria = CriteriaFromControls();
  } catch (const quarrix::Exception& error) {
    ShowErrorMessage(this, QString::fromUtf8(error.what()));
    return;
  }
  SearchThread->StartSearch(criteria);
}

quarrix::SearchCriteria Tfrm_dax::CriteriaFromControls() const {
  quarrix::SearchCriteria criteria;
  criteria.UseDateTime = CheckBoxDateTimeSearch->isChecked();
  criteria.RangeStart = PickedDateTime(*DateTimePickerBeg, *DateTimePickerTimeBeg);
  criteria.RangeEnd = PickedDateTime(*DateTimePickerEnd, *DateTimePickerTimeEnd);
  criteria.FileSpec = Bytes(EditSearch->text());
  criteria.SearchText = Bytes(EditTextSearch->text());
  criteria.SearchSubDirs = cb_subdir->isChecked();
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
  if (Key == Qt::Key_Escape) SearchThread->RequestStop();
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
  SearchThread->CloseFromWindow();
  RichEditSearch->CatchUp();
  closing_ = false;
  closed_ = true;
}

void Tfrm_dax::closeEvent(QCloseEvent* event) {
  if (closing_) {
    event->ignore();
    return;
  }
  if (!closed_) FormClose();
  event->accept();
}

void Tfrm_dax::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  AlignControls();
  FormResize();
}

bool Tfrm_dax::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    FormKeyDown(key);
    if (watched == EditSearch || watched == EditTextSearch) EditSearchKeyDown(key);
  }
  return QWidget::eventFilter(watched, event);
}
