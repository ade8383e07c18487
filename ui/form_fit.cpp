// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/form_fit.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QTimeEdit>
#include <QToolButton>

#include <algorithm>

#include "ui/find_file_animation.h"
#include "ui/search_options_row.h"
#include "ui/search_window.h"
#include "ui/search_window_placement.h"

namespace {

// The form's places and sizes, pixels at 96 dots per inch.
constexpr int kSearchLeft = 8, kSearchTop = 8, kSearchWidth = 73, kSearchHeight = 65;
constexpr int kColumn = 88;  // Label1, Dir.., Label2, the search text
constexpr int kLabel1Top = 4, kSpecTop = 17, kSpecLeft = 144;
constexpr int kDirWidth = 53, kDirHeight = 17, kDirDrop = 3;
constexpr int kLabel2Top = 40, kTextTop = 52, kBoxHeight = 21;
constexpr int kDateTop = 88, kTimeTop = 112, kPickerWidth = 121, kPickerHeight = 21;
constexpr int kStartLabelLeft = 32, kStartPickerLeft = 88;
constexpr int kEndLabelLeft = 224, kEndPickerLeft = 280;
constexpr int kLabelDrop = 3;  // a picker's label below the picker's top
constexpr int kPanelHeight = 138, kOptionsWidth = 154, kStatusBarHeight = 19;
constexpr int kSubdirBox[] = {4, 0, 145, 17}, kDateBox[] = {5, 16, 124, 17};
constexpr int kToggleLeft = 3, kToggleTop = 33;
// The height of a label's line in the form's font: what the form's
// vertical places allow for.
constexpr int kLabelHeight = 13;

// The gaps the form's places leave, kept when controls move.
constexpr int kButtonToColumn = kColumn - kSearchLeft - kSearchWidth;                 // 7
constexpr int kDirToSpec = kSpecLeft - kColumn - kDirWidth;                           // 3
constexpr int kSpecToLabel2 = kLabel2Top - kSpecTop - kBoxHeight;                     // 2
constexpr int kTextToPickers = kDateTop - kTextTop - kBoxHeight;                      // 15
constexpr int kBetweenPickerRows = kTimeTop - kDateTop - kPickerHeight;               // 3
constexpr int kPickersToEndLabels = kEndLabelLeft - kStartPickerLeft - kPickerWidth;  // 15
constexpr int kBelowPickers = kPanelHeight - kTimeTop - kPickerHeight;                // 5
constexpr int kLabelToPicker = 4;
constexpr int kGapToOptions = 10;
// Room left to type in the file specification at the smallest width.
constexpr int kSmallestSpecWidth = 60;

int HintWidth(const QWidget* w) { return w->sizeHint().width(); }
int HintHeight(const QWidget* w) { return w->sizeHint().height(); }
// What a flat button's picture and caption take side by side: the style's
// size hint asks for more than a flat button draws.
int ContentWidth(const QToolButton* button) {
  constexpr int kPictureToCaption = 4, kEdges = 4;
  const QString caption = QString(button->text()).remove(u'&');
  return button->iconSize().width() + kPictureToCaption +
         button->fontMetrics().horizontalAdvance(caption) + kEdges;
}
int Bottom(const QRect& r) { return r.y() + r.height(); }
int Right(const QRect& r) { return r.x() + r.width(); }

// Every place of the top panel; optionsLeft is where the options panel
// starts, or 0 when only the sizes are wanted.
struct Places {
  QRect Search, Label1, Dir, Spec, Label2, Text;
  QRect Label3, DateBeg, Label4, DateEnd, Label5, TimeBeg, Label6, TimeEnd;
  QRect Subdir, DateBox, Toggle;
  TopPanelFit Fit;
};

Places Compute(const Tfrm_dax& f, int optionsLeft) {
  Places p;
  // Every control is as much taller than the form's as its text's line is:
  // the style's size hints ask for more than the form's sizes give even
  // where the text fits them.
  const int growth = std::max(0, f.fontMetrics().height() - kLabelHeight);
  const int boxHeight = kBoxHeight + growth;
  const auto labelAt = [growth](const QLabel* label, int x, int y) {
    return QRect(x, y, HintWidth(label), kLabelHeight + growth);
  };

  const int searchWidth = std::max(kSearchWidth, ContentWidth(f.SpeedButtonSearch));
  const int column = std::max(kColumn, kSearchLeft + searchWidth + kButtonToColumn);
  p.Label1 = labelAt(f.Label1, column, kLabel1Top);
  const int specTop = kSpecTop + growth;
  p.Dir = QRect(column, specTop + kDirDrop, std::max(kDirWidth, ContentWidth(f.SpeedButtonDir)),
                kDirHeight + growth);
  p.Spec = QRect(std::max(kSpecLeft, Right(p.Dir) + kDirToSpec), specTop, f.EditSearch->width(),
                 boxHeight);
  p.Label2 = labelAt(f.Label2, column, std::max(kLabel2Top, Bottom(p.Spec) + kSpecToLabel2));
  p.Text = QRect(column, p.Label2.y() + (kTextTop - kLabel2Top) + growth, f.EditTextSearch->width(),
                 boxHeight);
  p.Search = QRect(kSearchLeft, kSearchTop, searchWidth,
                   std::max(kSearchHeight, Bottom(p.Text) - kSearchTop));

  // Two rows of pickers, each picker with its label to its left.
  const int pickerHeight = kPickerHeight + growth;
  const int pickerWidth =
      std::max({kPickerWidth, HintWidth(f.DateTimePickerBeg), HintWidth(f.DateTimePickerTimeBeg)});
  const int dateTop = std::max(kDateTop, Bottom(p.Text) + kTextToPickers);
  const int timeTop = std::max(kTimeTop, dateTop + pickerHeight + kBetweenPickerRows);
  const int startLabels = std::max(HintWidth(f.Label3), HintWidth(f.Label5));
  const int startLeft = std::max(kStartPickerLeft, kSearchLeft + startLabels + kLabelToPicker);
  const int endLabelsFrom = std::max(kEndLabelLeft, startLeft + pickerWidth + kPickersToEndLabels);
  const int endLabels = std::max(HintWidth(f.Label4), HintWidth(f.Label6));
  const int endLeft = std::max(kEndPickerLeft, endLabelsFrom + endLabels + kLabelToPicker);
  // Short of the options panel where the window is narrow, down to its text.
  const int endNeeds = std::max(HintWidth(f.DateTimePickerEnd), HintWidth(f.DateTimePickerTimeEnd));
  const int endWidth =
      optionsLeft > 0
          ? std::max(endNeeds, std::min(pickerWidth, optionsLeft - kGapToOptions - endLeft))
          : pickerWidth;
  const auto labelOf = [&](const QLabel* label, int pickerTop, int from, int pickerLeft) {
    return labelAt(label, std::min(from, pickerLeft - kLabelToPicker - HintWidth(label)),
                   pickerTop + kLabelDrop);
  };
  p.DateBeg = QRect(startLeft, dateTop, pickerWidth, pickerHeight);
  p.TimeBeg = QRect(startLeft, timeTop, pickerWidth, pickerHeight);
  p.DateEnd = QRect(endLeft, dateTop, endWidth, pickerHeight);
  p.TimeEnd = QRect(endLeft, timeTop, endWidth, pickerHeight);
  p.Label3 = labelOf(f.Label3, dateTop, kStartLabelLeft, startLeft);
  p.Label5 = labelOf(f.Label5, timeTop, kStartLabelLeft, startLeft);
  p.Label4 = labelOf(f.Label4, dateTop, endLabelsFrom, endLeft);
  p.Label6 = labelOf(f.Label6, timeTop, endLabelsFrom, endLeft);

  // The options panel: two check boxes, More options and its note, over the
  // animation.
  const auto box = [growth](const QWidget* w, const int(&form)[4], int top) {
    return QRect(form[0], top, std::max(form[2], HintWidth(w)), form[3] + growth);
  };
  p.Subdir = box(f.cb_subdir, kSubdirBox, kSubdirBox[1]);
  p.DateBox = box(f.CheckBoxDateTimeSearch, kDateBox,
                  std::max(kDateBox[1], Bottom(p.Subdir) - (kSubdirBox[3] - kDateBox[1])));
  const QToolButton* toggle = f.MoreOptions->Toggle;
  p.Toggle = QRect(kToggleLeft, std::max(kToggleTop, Bottom(p.DateBox)), HintWidth(toggle),
                   HintHeight(toggle));
  // The note shows only while the row is closed, so the picture moves when
  // the row opens or closes, and the form changes then anyway.
  const QLabel* note = f.MoreOptions->Note;
  p.Fit.OptionsBottom = Bottom(p.Toggle) + (note->isHidden() ? 0 : HintHeight(note));
  // A panel's children stand inside its border, whose right side is one
  // pixel wide.
  constexpr int kBorder = 1;
  p.Fit.OptionsWidth = std::max({kOptionsWidth, Right(p.Subdir) + kBorder,
                                 Right(p.DateBox) + kBorder, Right(p.Toggle) + kBorder});
  p.Fit.Height = std::max(kPanelHeight, Bottom(p.TimeEnd) + kBelowPickers);
  p.Fit.StatusBarHeight = kStatusBarHeight + growth;
  const int widest = std::max({Right(p.Label1), Right(p.Label2), p.Spec.x() + kSmallestSpecWidth,
                               endLeft + endNeeds, Right(p.Search)});
  p.Fit.SmallestWidth = widest + kGapToOptions + p.Fit.OptionsWidth + kBorder;
  return p;
}

// The search window's child in the frame keeps the form's smallest size, or
// more where the texts need it.
void KeepSmallestSize(Tfrm_dax& form, const TopPanelFit& fit) {
  auto* child = qobject_cast<QMdiSubWindow*>(form.parentWidget());
  if (!child || child->widget() != &form) return;
  const QSize frame = child->size() - form.size();
  // As much of the result pane as the form's smallest size leaves; with the
  // options row open, room for the row above the status bar.
  const int grownBy = fit.Height - kPanelHeight + fit.StatusBarHeight - kStatusBarHeight;
  const int row = form.MoreOptions->Height(form.width());
  const int height =
      std::max(kSearchWindowSmallestSize.height() + grownBy,
               row > 0 ? fit.Height + row + fit.StatusBarHeight + frame.height() : 0);
  const QSize needed(fit.SmallestWidth + frame.width(), height);
  const QSize smallest = needed.expandedTo(kSearchWindowSmallestSize);
  if (child->minimumSize() != smallest) child->setMinimumSize(smallest);
}

}  // namespace

TopPanelFit MeasureTopPanel(const Tfrm_dax& form) { return Compute(form, 0).Fit; }

void PlaceTopPanel(Tfrm_dax& form, const TopPanelFit& fit) {
  const Places p = Compute(form, form.PanelOptions->x());
  form.SpeedButtonSearch->setGeometry(p.Search);
  form.Label1->setGeometry(p.Label1);
  form.SpeedButtonDir->setGeometry(p.Dir);
  form.EditSearch->setGeometry(p.Spec);
  form.Label2->setGeometry(p.Label2);
  form.EditTextSearch->setGeometry(p.Text);
  form.Label3->setGeometry(p.Label3);
  form.DateTimePickerBeg->setGeometry(p.DateBeg);
  form.Label4->setGeometry(p.Label4);
  form.DateTimePickerEnd->setGeometry(p.DateEnd);
  form.Label5->setGeometry(p.Label5);
  form.DateTimePickerTimeBeg->setGeometry(p.TimeBeg);
  form.Label6->setGeometry(p.Label6);
  form.DateTimePickerTimeEnd->setGeometry(p.TimeEnd);
  form.cb_subdir->setGeometry(p.Subdir);
  form.CheckBoxDateTimeSearch->setGeometry(p.DateBox);
  form.MoreOptions->Toggle->setGeometry(p.Toggle);
  QLabel* note = form.MoreOptions->Note;
  note->setGeometry(p.Toggle.x() + 4, Bottom(p.Toggle), HintWidth(note), HintHeight(note));
  form.Animate1->SetTopReserved(fit.OptionsBottom);
  KeepSmallestSize(form, fit);
}
