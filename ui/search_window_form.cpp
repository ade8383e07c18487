// SPDX-License-Identifier: GPL-3.0-or-later
// The search window's stored form: every control with its place, size,
// text and settings. Sizes are pixels at 96 dots per inch.
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "ui/date_time_pickers.h"
#include "ui/find_file_animation.h"
#include "ui/form_fit.h"
#include "ui/passed_over_note.h"
#include "ui/result_pane.h"
#include "ui/search_options_row.h"
#include "ui/search_window.h"

namespace {

constexpr int kOptionsWidth = 154;
constexpr int kPanel2BorderWidth = 2;
constexpr int kFontPointSize = 8;
// The client size of a search window at its initial outer size of 644 x 421.
constexpr QSize kInitialClientSize{636, 374};

// The 1-pixel frame takes one pixel off each side of contentsRect, which AlignControls uses to
// place things inside a panel.
QFrame* CreatePanel(QWidget* parent, QFrame::Shadow shadow) {
  auto* panel = new QFrame(parent);
  panel->setFrameStyle(QFrame::Panel | shadow);
  panel->setLineWidth(1);
  return panel;
}

QLabel* CreateLabel(QWidget* parent, const QString& text, int left, int top) {
  auto* label = new QLabel(text, parent);
  label->move(left, top);
  // A new label has no size fitted to its text yet, and KeepLeftOf needs the real width.
  label->adjustSize();
  return label;
}

// A label stays where the form puts it, unless the desktop's font makes its
// text reach into the picker it names; then it moves left, clear of it.
void KeepLeftOf(QLabel* label, const QWidget* picker) {
  constexpr int kGap = 4;
  // The smaller x wins, so a label only ever moves left. For a label at 32 and a picker at 88, a
  // text 52 pixels wide still stays at 32, while one of 60 moves to 88 - 4 - 60 = 24. The picker
  // must already have its geometry.
  label->move(std::min(label->x(), picker->x() - kGap - label->width()), label->y());
}

QIcon SpeedButtonPicture(const QString& name) {
  QIcon icon;
  icon.addFile(":/ui/pictures/" + name + ".png", QSize(16, 16), QIcon::Normal);
  // Without a picture for the disabled state, Qt would derive one from the normal picture.
  icon.addFile(":/ui/pictures/" + name + "_disabled.png", QSize(16, 16), QIcon::Disabled);
  return icon;
}

QToolButton* CreateSpeedButton(QWidget* parent, const QString& caption, const QString& picture,
                               const QRect& geometry) {
  auto* button = new QToolButton(parent);
  button->setText(caption);
  button->setIcon(SpeedButtonPicture(picture));
  button->setIconSize(QSize(16, 16));
  button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  button->setAutoRaise(true);
  // A click leaves the keyboard focus in the field the user was in, and Tab passes the button by,
  // so SetTabOrder does not list it.
  button->setFocusPolicy(Qt::NoFocus);
  button->setGeometry(geometry);
  return button;
}

// Laid over the animation with the panel's own background, so that the
// picture never runs through their texts; never narrower than the text.
QCheckBox* CreateOptionBox(QWidget* parent, const QString& text, const QRect& geometry) {
  auto* box = new QCheckBox(text, parent);
  box->setAutoFillBackground(true);
  const int fits = std::max(geometry.width(), box->sizeHint().width());
  // The cap keeps the box off the options panel's right frame line: at x = 4 it is 154 - 4 - 1 =
  // 149, so a box asked to be 145 wide can grow by 4 pixels at most.
  box->setGeometry(geometry.x(), geometry.y(), std::min(fits, kOptionsWidth - geometry.x() - 1),
                   geometry.height());
  return box;
}

}  // namespace

void Tfrm_dax::CreateControls() {
  setFont(QFont(QApplication::font().family(), kFontPointSize));
  resize(kInitialClientSize);

  Panel1 = CreatePanel(this, QFrame::Raised);
  SpeedButtonSearch = CreateSpeedButton(Panel1, tr("&Search"), "search", QRect(8, 8, 73, 65));
  SpeedButtonSearch->setCursor(Qt::PointingHandCursor);
  connect(SpeedButtonSearch, &QToolButton::clicked, this, &Tfrm_dax::SpeedButtonSearchClick);
  Label1 = CreateLabel(Panel1, tr("Enter the file specification for the files to search"), 88, 4);
  // Alt+D: the button takes no focus, so its accelerator is the keyboard's
  // only way to it.
  SpeedButtonDir = CreateSpeedButton(Panel1, tr("&Dir.."), "folder", QRect(88, 20, 53, 17));
  connect(SpeedButtonDir, &QToolButton::clicked, this, &Tfrm_dax::SpeedButtonDirClick);
  EditSearch = new QLineEdit("*.*", Panel1);
  EditSearch->setGeometry(144, 17, EditSearch->width(), 21);
  Label2 = CreateLabel(Panel1, tr("Enter specific text to search for"), 88, 40);
  EditTextSearch = new QLineEdit(Panel1);
  EditTextSearch->setGeometry(88, 52, EditTextSearch->width(), 21);

  PanelOptions = CreatePanel(Panel1, QFrame::Sunken);
  Animate1 = new FindFileAnimation(PanelOptions);
  cb_subdir = CreateOptionBox(PanelOptions, tr("Search SubDirectories"), QRect(4, 0, 145, 17));
  CheckBoxDateTimeSearch =
      CreateOptionBox(PanelOptions, tr("Use date/time search"), QRect(5, 16, 124, 17));

  Label3 = CreateLabel(Panel1, tr("Start Date"), 32, 91);
  DateTimePickerBeg = CreateDatePicker(Panel1);
  DateTimePickerBeg->setGeometry(88, 88, 121, 21);
  Label4 = CreateLabel(Panel1, tr("End Date"), 224, 91);
  DateTimePickerEnd = CreateDatePicker(Panel1);
  DateTimePickerEnd->setGeometry(280, 88, 121, 21);
  Label5 = CreateLabel(Panel1, tr("Start Time"), 32, 115);
  DateTimePickerTimeBeg = CreateTimePicker(Panel1);
  DateTimePickerTimeBeg->setGeometry(88, 112, 121, 21);
  Label6 = CreateLabel(Panel1, tr("End Time"), 224, 115);
  DateTimePickerTimeEnd = CreateTimePicker(Panel1);
  DateTimePickerTimeEnd->setGeometry(280, 112, 121, 21);
  KeepLeftOf(Label3, DateTimePickerBeg);
  KeepLeftOf(Label4, DateTimePickerEnd);
  KeepLeftOf(Label5, DateTimePickerTimeBeg);
  KeepLeftOf(Label6, DateTimePickerTimeEnd);

  MoreOptions = new SearchOptionsRow(this, PanelOptions);
  connect(MoreOptions, &SearchOptionsRow::HeightChanged, this, &Tfrm_dax::AlignControls);

  Panel2 = CreatePanel(this, QFrame::Raised);
  RichEditSearch = new ResultPane(Panel2);
  auto* panel2Fill = new QVBoxLayout(Panel2);
  panel2Fill->setContentsMargins(kPanel2BorderWidth, kPanel2BorderWidth, kPanel2BorderWidth,
                                 kPanel2BorderWidth);
  panel2Fill->addWidget(RichEditSearch);

  StatusBar1 = new QStatusBar(this);
  LabelPassedOver = new PassedOverNote(*StatusBar1);
  NameControlsForAssistiveTools();
  EditSearch->setFocus();
}

void Tfrm_dax::NameControlsForAssistiveTools() {
  // Each control is named by its label, and the label points at it.
  const std::pair<QLabel*, QWidget*> labelled[] = {{Label1, EditSearch},
                                                   {Label2, EditTextSearch},
                                                   {Label3, DateTimePickerBeg},
                                                   {Label4, DateTimePickerEnd},
                                                   {Label5, DateTimePickerTimeBeg},
                                                   {Label6, DateTimePickerTimeEnd}};
  for (const auto& [label, control] : labelled) {
    label->setBuddy(control);
    // The text is copied once, as it stands: a later change of the label would not reach the name,
    // and a shortcut's ampersand would become part of it.
    control->setAccessibleName(label->text());
  }
  // The pane has no label; "result pane" is what the program calls it.
  RichEditSearch->setAccessibleName(QStringLiteral("Result pane"));
}

void Tfrm_dax::SetTabOrder() {
  QWidget* const order[] = {EditSearch,
                            EditTextSearch,
                            cb_subdir,
                            CheckBoxDateTimeSearch,
                            DateTimePickerBeg,
                            DateTimePickerEnd,
                            DateTimePickerTimeBeg,
                            DateTimePickerTimeEnd,
                            RichEditSearch};
  // Each call puts the second widget right after the first, so linking neighbours from front to
  // back builds the whole chain.
  for (std::size_t i = 1; i < std::size(order); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
  // More options after the option boxes above it; its row's controls before
  // the pane below it.
  QWidget::setTabOrder(CheckBoxDateTimeSearch, MoreOptions->Toggle);
  QWidget::setTabOrder(MoreOptions->Toggle, DateTimePickerBeg);
  QWidget* previous = DateTimePickerTimeEnd;
  // The exchange hands over the old previous and stores the current control in its place. With
  // controls A and B the links are end time to A, then A to B, and the call after the loop adds B
  // to the pane. With no controls, previous is still the end time picker.
  for (QWidget* control : MoreOptions->Controls())
    QWidget::setTabOrder(std::exchange(previous, control), control);
  QWidget::setTabOrder(previous, RichEditSearch);
}

// Qt sends a key to the focused widget, so the window must filter each one to see the key first.
// The search goes through all levels of children but finds only those that exist now, so a widget
// created later is not covered.
void Tfrm_dax::PreviewKeysOfEveryControl() {
  installEventFilter(this);
  for (QWidget* control : findChildren<QWidget*>()) control->installEventFilter(this);
}

void Tfrm_dax::AlignControls() {
  const int clientWidth = width();
  const int clientHeight = height();
  // The form's heights and widths, or more where the texts need it.
  const TopPanelFit fit = MeasureTopPanel(*this);
  const int panel1Height = fit.Height;
  const int statusBarHeight = fit.StatusBarHeight;
  Panel1->setGeometry(0, 0, clientWidth, panel1Height);
  StatusBar1->setGeometry(0, clientHeight - statusBarHeight, clientWidth, statusBarHeight);
  const int rowHeight = MoreOptions->Height(clientWidth);
  MoreOptions->Place(panel1Height, clientWidth);
  Panel2->setGeometry(0, panel1Height + rowHeight, clientWidth,
                      std::max(0, clientHeight - panel1Height - rowHeight - statusBarHeight));
  const QRect insidePanel1 = Panel1->contentsRect();
  PanelOptions->setGeometry(insidePanel1.right() + 1 - fit.OptionsWidth, insidePanel1.top(),
                            fit.OptionsWidth, insidePanel1.height());
  Animate1->setGeometry(PanelOptions->contentsRect());
  PlaceTopPanel(*this, fit);
}
