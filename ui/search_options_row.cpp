// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/search_options_row.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QToolButton>

#include <algorithm>
#include <cstdint>
#include <optional>

#include "engine/exception.h"
#include "engine/text/text_matcher.h"
#include "ui/accessible_controls.h"
#include "ui/text_bytes.h"

namespace {

constexpr int kRowHeight = 54;
constexpr int kLineHeight = 21;
constexpr int kMargin = 8;
constexpr int kGap = 12;
constexpr int kSizeBoxWidth = 72;

// Below the two option boxes of the options panel.
constexpr int kToggleTop = 33;

// Places widget at left on the line at top, as wide as it needs (or width),
// and returns where the next one may start.
int PlaceInLine(QWidget* widget, int left, int top, int width = 0) {
  const int wanted = width > 0 ? width : widget->sizeHint().width();
  widget->setGeometry(left, top, wanted, kLineHeight);
  return left + wanted;
}

}  // namespace

SearchOptionsRow::SearchOptionsRow(QWidget* window, QWidget* togglePanel) : QObject(window) {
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
  Row->hide();
  MatchCase = new QCheckBox(tr("Match case"), Row);
  Pattern = new QCheckBox(tr("Pattern"), Row);
  Pattern->setToolTip(tr("The text is a regular expression"));
  WholeWords = new QCheckBox(tr("Whole words"), Row);
  HiddenFolders = new QCheckBox(tr("Search hidden folders"), Row);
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
  for (QLineEdit* box : {SizeFrom, SizeTo}) box->setValidator(digits);
  for (auto [label, box] : {std::pair{SizeFromLabel, SizeFrom}, std::pair{SizeToLabel, SizeTo},
                            std::pair{SkipFoldersLabel, SkipFolders}}) {
    label->setBuddy(box);
    box->setAccessibleName(label->text());
  }
  // The labels read as one phrase on screen ("Size from _ to _ KB"); heard
  // one box at a time, each box needs a name of its own.
  SizeFrom->setAccessibleName(tr("Smallest size"));
  SizeTo->setAccessibleName(tr("Largest size"));
  SizeUnit->setAccessibleName(tr("Size unit"));
  for (QCheckBox* box : {MatchCase, Pattern, WholeWords, HiddenFolders}) {
    box->setAccessibleName(box->text());
    connect(box, &QCheckBox::toggled, this, &SearchOptionsRow::UpdateNote);
  }
  for (QLineEdit* box : {SizeFrom, SizeTo, SkipFolders}) {
    connect(box, &QLineEdit::textChanged, this, &SearchOptionsRow::UpdateNote);
  }
  connect(Toggle, &QToolButton::toggled, this, &SearchOptionsRow::SetOpen);
}

bool SearchOptionsRow::IsOpen() const { return Toggle->isChecked(); }

void SearchOptionsRow::SetOpen(bool open) {
  if (Toggle->isChecked() != open) {
    Toggle->setChecked(open);  // its toggled signal comes back here
    return;
  }
  if (Row->isHidden() != open) return;
  Toggle->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
  Row->setVisible(open);
  UpdateNote();
  emit HeightChanged();
}

int SearchOptionsRow::Height() const { return IsOpen() ? kRowHeight : 0; }

void SearchOptionsRow::Place(int top, int width) {
  Row->setGeometry(0, top, width, kRowHeight);
  const int first = 4, second = first + kLineHeight + 4;
  int x = kMargin;
  for (QCheckBox* box : {MatchCase, Pattern, WholeWords, HiddenFolders}) {
    x = PlaceInLine(box, x, first) + kGap;
  }
  x = PlaceInLine(SizeFromLabel, kMargin, second) + 4;
  x = PlaceInLine(SizeFrom, x, second, kSizeBoxWidth) + 4;
  x = PlaceInLine(SizeToLabel, x, second) + 4;
  x = PlaceInLine(SizeTo, x, second, kSizeBoxWidth) + 4;
  x = PlaceInLine(SizeUnit, x, second) + kGap;
  x = PlaceInLine(SkipFoldersLabel, x, second) + 4;
  PlaceInLine(SkipFolders, x, second, std::max(60, width - kMargin - x));
}

void SearchOptionsRow::ApplyTo(quarrix::SearchCriteria& criteria) const {
  criteria.Matching.MatchCase = MatchCase->isChecked();
  criteria.Matching.Pattern = Pattern->isChecked();
  criteria.Matching.WholeWords = WholeWords->isChecked();
  criteria.HiddenFolders = HiddenFolders->isChecked();
  const std::int64_t unit = std::int64_t{1} << (10 * SizeUnit->currentIndex());
  const auto bound = [unit](const QLineEdit* box) -> std::optional<std::int64_t> {
    bool number = false;
    const qlonglong value = box->text().toLongLong(&number);
    if (!number) return std::nullopt;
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

int SearchOptionsRow::OptionsOn() const {
  int on = 0;
  for (const QCheckBox* box : {MatchCase, Pattern, WholeWords, HiddenFolders})
    on += box->isChecked();
  on += !SizeFrom->text().isEmpty() || !SizeTo->text().isEmpty();
  on += !SkipFolders->text().trimmed().isEmpty();
  return on;
}

QList<QWidget*> SearchOptionsRow::Controls() const {
  return {MatchCase, Pattern, WholeWords, HiddenFolders, SizeFrom, SizeTo, SizeUnit, SkipFolders};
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
