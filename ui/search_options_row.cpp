// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/search_options_row.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QToolButton>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/exception.h"
#include "engine/text/text_matcher.h"
#include "ui/accessible_controls.h"
#include "ui/text_bytes.h"

namespace {

// Builds a panel of extra search options that a toggle button opens and closes, and lays its
// controls out by hand in lines that wrap to a given width. The toggle's checked state says
// whether the panel is open; SetOpen brings the panel into step with it and emits HeightChanged,
// so that Height can be asked again and Place called. Both use the same Flow, so the measured and
// the placed layout agree. ApplyTo copies the controls into the search criteria whether the panel
// is open or not, and while it is closed a note under the toggle counts the options that are on.
constexpr int kLineHeight = 21;
constexpr int kLineGap = 4;
constexpr int kMargin = 8;
constexpr int kGap = 12;
constexpr int kLabelGap = 4;
constexpr int kSizeBoxWidth = 72;
constexpr int kSmallestSkipWidth = 60;
// A frame's lines on each side of its match, unless the user says otherwise.
constexpr int kDefaultContextLines = 4;
// Far more than a screen holds; the box stays narrow.
constexpr int kMostContextLines = 9999;

// Below the two option boxes of the options panel.
constexpr int kToggleTop = 33;

}  // namespace

SearchOptionsRow::SearchOptionsRow(QWidget* window, QWidget* togglePanel) : QObject(window) {
  // The static makes the call run once per process, with the first row built, and before this
  // row's own drop-down list exists.
  static const bool namedForAssistiveTools = (NameDropDownListsForAssistiveTools(), true);
  Q_UNUSED(namedForAssistiveTools);
  Toggle = new QToolButton(togglePanel);
  Toggle->setText(tr("&More options"));
  Toggle->setCheckable(true);
  Toggle->setArrowType(Qt::RightArrow);
  Toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  Toggle->setAutoRaise(true);
  Toggle->setAutoFillBackground(true);
  Toggle->setFocusPolicy(Qt::StrongFocus);
  Toggle->setAccessibleName(tr("More options"));
  Toggle->adjustSize();
  Toggle->move(3, kToggleTop);
  Note = new QLabel(togglePanel);
  Note->setAutoFillBackground(true);
  Note->hide();

  Row = new QFrame(window);
  Row->setFrameStyle(QFrame::Panel | QFrame::Raised);
  Row->setLineWidth(1);
  // Hidden explicitly, because SetOpen reads isHidden to tell which state the panel is in.
  Row->hide();
  MatchCase = new QCheckBox(tr("Match case"), Row);
  Pattern = new QCheckBox(tr("Pattern"), Row);
  Pattern->setToolTip(tr("The text is a regular expression"));
  WholeWords = new QCheckBox(tr("Whole words"), Row);
  ContextLinesLabel = new QLabel(tr("Context lines"), Row);
  ContextLines = new QSpinBox(Row);
  ContextLines->setRange(0, kMostContextLines);
  ContextLines->setValue(kDefaultContextLines);
  ContextLines->setToolTip(tr("Lines shown before and after each match"));
  HiddenFolders = new QCheckBox(tr("Search hidden folders"), Row);
  OneFileSystem = new QCheckBox(tr("Stay on this file system"), Row);
  OneFileSystem->setToolTip(tr(
      "Folders on another file system, such as a USB stick or a network share, are not entered"));
  SizeFromLabel = new QLabel(tr("Size from"), Row);
  SizeFrom = new QLineEdit(Row);
  SizeToLabel = new QLabel(tr("to"), Row);
  SizeTo = new QLineEdit(Row);
  SizeUnit = new NamedDropDownList(Row);
  SizeUnit->addItems({tr("bytes"), tr("KB"), tr("MB"), tr("GB")});
  SkipFoldersLabel = new QLabel(tr("Skip folders"), Row);
  SkipFolders = new QLineEdit(Row);
  SkipFolders->setToolTip(tr("Masks such as .git node_modules build, with blanks between"));

  // A bound is a whole number; an empty box is no bound.
  auto* digits = new QRegularExpressionValidator(QRegularExpression("[0-9]{0,15}"), Row);
  // Fifteen digits fit a qlonglong, so for typed text the conversion in ApplyTo fails on an empty
  // box only.
  for (QLineEdit* box : {SizeFrom, SizeTo}) box->setValidator(digits);
  for (auto [label, box] : {std::pair<QLabel*, QWidget*>{SizeFromLabel, SizeFrom},
                            std::pair<QLabel*, QWidget*>{SizeToLabel, SizeTo},
                            std::pair<QLabel*, QWidget*>{SkipFoldersLabel, SkipFolders},
                            std::pair<QLabel*, QWidget*>{ContextLinesLabel, ContextLines}}) {
    label->setBuddy(box);
    // The two size boxes get other names below, which must therefore come after this loop.
    box->setAccessibleName(label->text());
  }
  // The labels read as one phrase on screen ("Size from _ to _ KB"); heard
  // one box at a time, each box needs a name of its own.
  SizeFrom->setAccessibleName(tr("Smallest size"));
  SizeTo->setAccessibleName(tr("Largest size"));
  SizeUnit->setAccessibleName(tr("Size unit"));
  for (QCheckBox* box : {MatchCase, Pattern, WholeWords, HiddenFolders, OneFileSystem}) {
    box->setAccessibleName(box->text());
    connect(box, &QCheckBox::toggled, this, &SearchOptionsRow::UpdateNote);
  }
  for (QLineEdit* box : {SizeFrom, SizeTo, SkipFolders}) {
    connect(box, &QLineEdit::textChanged, this, &SearchOptionsRow::UpdateNote);
  }
  // The signals connected to UpdateNote cover every control that OptionsOn reads. SizeUnit is not
  // among them, as a unit alone sets no bound. The default number of lines is set before this
  // connection, so it does not trigger the note.
  connect(ContextLines, &QSpinBox::valueChanged, this, &SearchOptionsRow::UpdateNote);
  connect(Toggle, &QToolButton::toggled, this, &SearchOptionsRow::SetOpen);
}

bool SearchOptionsRow::IsOpen() const { return Toggle->isChecked(); }

// Serves both callers and the toggle's own signal. A call that changes the state only flips the
// toggle; the signal then re-enters with the two in agreement, and that second pass does the work
// once.
void SearchOptionsRow::SetOpen(bool open) {
  if (Toggle->isChecked() != open) {
    Toggle->setChecked(open);  // its toggled signal comes back here
    return;
  }
  // The panel is already as asked. isHidden tells the panel's own state even while its window is
  // not shown yet, where isVisible would be false in either case.
  if (Row->isHidden() != open) return;
  Toggle->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
  Row->setVisible(open);
  UpdateNote();
  // Comes last, so that a listener calling Height gets the new value.
  emit HeightChanged();
}

int SearchOptionsRow::Height(int width) const { return IsOpen() ? Flow(width, false) : 0; }

void SearchOptionsRow::Place(int top, int width) {
  // Takes the height from Flow, not from Height, which is 0 while the panel is closed.
  Row->setGeometry(0, top, width, Flow(width, false));
  Flow(width, true);
}

// Walks the groups from left to right and returns the height they need at this width; only with
// place set does it move the controls. Positions are relative to Row, their parent.
int SearchOptionsRow::Flow(int width, bool place) const {
  // Groups of controls that stay together on a line; a group that does not
  // fit where the line has got to starts the next line. How the text
  // matches comes first, then which folders are entered, whose folders to
  // skip take what is left of their line, then the size range.
  struct Item {
    QWidget* Control;
    int Width;  // 0: its text's width; -1: the rest of the line
  };
  const std::vector<std::vector<Item>> lines[] = {
      {{{MatchCase, 0}},
       {{Pattern, 0}},
       {{WholeWords, 0}},
       {{ContextLinesLabel, 0}, {ContextLines, 0}}},
      {{{HiddenFolders, 0}}, {{OneFileSystem, 0}}, {{SkipFoldersLabel, 0}, {SkipFolders, -1}}},
      {{{SizeFromLabel, 0},
        {SizeFrom, kSizeBoxWidth},
        {SizeToLabel, 0},
        {SizeTo, kSizeBoxWidth},
        {SizeUnit, 0}}},
  };
  // Taller by as much as the text's line is than the 13 pixels of the
  // window's own font.
  constexpr int kTextLine = 13;
  // A font 16 pixels high, for example, gives lines of 21 + 3 = 24.
  const int lineHeight = kLineHeight + std::max(0, Row->fontMetrics().height() - kTextLine);
  const auto widthOf = [](const Item& item) {
    return item.Width > 0   ? item.Width
           : item.Width < 0 ? kSmallestSkipWidth
                            : item.Control->sizeHint().width();
  };
  // Starts one line above the panel, at -lineHeight, so that the step at the head of the loop puts
  // the first line at 4. With lines of 21 and no wrapping, the tops are 4, 29 and 54, and the
  // result is 54 + 21 + 4 = 79.
  int top = kLineGap - lineHeight - kLineGap;
  for (const auto& groups : lines) {
    top += lineHeight + kLineGap;
    int x = kMargin;
    for (const std::vector<Item>& group : groups) {
      // Begins at minus one gap because the loop adds a gap after the last item too.
      int groupWidth = -kLabelGap;
      for (const Item& item : group) groupWidth += widthOf(item) + kLabelGap;
      // At width 200, a group of 80 starting at 120 would end at 200, past the limit of 192, and
      // wraps. The first group of a line never wraps, however wide, as that would only leave an
      // empty line.
      if (x > kMargin && x + groupWidth > width - kMargin) {
        top += lineHeight + kLineGap;
        x = kMargin;
      }
      for (const Item& item : group) {
        const int itemWidth =
            item.Width < 0 ? std::max(kSmallestSkipWidth, width - kMargin - x) : widthOf(item);
        if (place) item.Control->setGeometry(x, top, itemWidth, lineHeight);
        x += itemWidth + kLabelGap;
      }
      // The last item already added kLabelGap, so this brings the space between groups to kGap.
      x += kGap - kLabelGap;
    }
  }
  return top + lineHeight + kLineGap;
}

// SearchText must be set in criteria beforehand, as the pattern check reads it. When that check
// throws, the other fields have already been overwritten.
void SearchOptionsRow::ApplyTo(quarrix::SearchCriteria& criteria) const {
  criteria.Matching.MatchCase = MatchCase->isChecked();
  criteria.Matching.Pattern = Pattern->isChecked();
  criteria.Matching.WholeWords = WholeWords->isChecked();
  const auto contextLines = static_cast<std::size_t>(ContextLines->value());
  criteria.Matching.LinesBefore = contextLines;
  criteria.Matching.LinesAfter = contextLines;
  criteria.HiddenFolders = HiddenFolders->isChecked();
  criteria.OneFileSystem = OneFileSystem->isChecked();
  // The order of the entries in SizeUnit is the power of 1024: index 0 gives 1, index 2 gives
  // 1048576.
  const std::int64_t unit = std::int64_t{1} << (10 * SizeUnit->currentIndex());
  const auto bound = [unit](const QLineEdit* box) -> std::optional<std::int64_t> {
    bool number = false;
    const qlonglong value = box->text().toLongLong(&number);
    if (!number) return std::nullopt;
    // Dividing first avoids an overflow in the product. With GB the limit is 8589934591; anything
    // larger becomes INT64_MAX.
    return value > INT64_MAX / unit ? INT64_MAX : value * unit;
  };
  criteria.MinSize = bound(SizeFrom);
  criteria.MaxSize = bound(SizeTo);
  criteria.SkipFolders.clear();
  for (const QString& mask : SkipFolders->text().split(' ', Qt::SkipEmptyParts)) {
    criteria.SkipFolders.push_back(Utf8Bytes(mask));
  }
  if (!criteria.SearchText.empty()) {
    const std::string error = quarrix::PatternError(criteria.SearchText, criteria.Matching);
    if (!error.empty()) {
      throw quarrix::Exception(
          Utf8Bytes(tr("Invalid pattern: %1")
                        .arg(QString::fromUtf8(error.data(), static_cast<int>(error.size())))));
    }
  }
}

// The two size boxes count as one option, and so does any number of masks. Zero context lines
// count as an option, since they differ from the default.
int SearchOptionsRow::OptionsOn() const {
  int on = 0;
  for (const QCheckBox* box : {MatchCase, Pattern, WholeWords, HiddenFolders, OneFileSystem})
    on += box->isChecked();
  on += ContextLines->value() != kDefaultContextLines;
  on += !SizeFrom->text().isEmpty() || !SizeTo->text().isEmpty();
  on += !SkipFolders->text().trimmed().isEmpty();
  return on;
}

// In the order in which Flow lays them out, without labels or the toggle.
QList<QWidget*> SearchOptionsRow::Controls() const {
  return {MatchCase,     Pattern,     WholeWords, ContextLines, HiddenFolders,
          OneFileSystem, SkipFolders, SizeFrom,   SizeTo,       SizeUnit};
}

void SearchOptionsRow::UpdateNote() {
  const int on = OptionsOn();
  if (IsOpen() || on == 0) {
    Note->hide();
    return;
  }
  Note->setText(on == 1 ? tr("1 option on") : tr("%1 options on").arg(on));
  Note->adjustSize();
  Note->move(Toggle->x() + 4, Toggle->y() + Toggle->height());
  Note->show();
}
