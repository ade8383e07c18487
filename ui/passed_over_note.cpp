// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/passed_over_note.h"

#include <QPainter>
#include <QStatusBar>
#include <QStringList>
#include <QStyle>

#include <cstddef>

PassedOverNote::PassedOverNote(QStatusBar& statusBar) : QLabel(&statusBar), statusBar_(statusBar) {
  // As wide as the bar gives, never wider: a long note must not push the
  // bar, or the window, wider than the form.
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  // An ordinary widget of the bar, not a permanent one: a status text hides
  // it, and emptying the bar brings it back.
  statusBar.addWidget(this, 1);
}

QString PassedOverNote::Text(const quarrix::PassedOverCounts& counts) {
  QStringList reasons;
  for (std::size_t i = 0; i < quarrix::kPassedOverReasons; ++i) {
    if (counts.ByReason[i] != 0)
      reasons << Reason(static_cast<quarrix::PassedOver>(i), counts.ByReason[i]);
  }
  if (reasons.isEmpty()) return {};
  return tr("Passed over: %1").arg(reasons.join(QStringLiteral(", ")));
}

QString PassedOverNote::Reason(quarrix::PassedOver reason, std::uint64_t count) {
  using quarrix::PassedOver;
  const bool one = count == 1;
  const QString n = QString::number(count);
  switch (reason) {
    case PassedOver::HiddenFolder:
      return one ? tr("1 hidden folder") : tr("%1 hidden folders").arg(n);
    case PassedOver::SkippedFolder:
      return one ? tr("1 skipped folder") : tr("%1 skipped folders").arg(n);
    case PassedOver::FolderLink:
      return one ? tr("1 link to a folder") : tr("%1 links to folders").arg(n);
    case PassedOver::SpecialFile: return one ? tr("1 special file") : tr("%1 special files").arg(n);
    case PassedOver::OtherFileSystem:
      return one ? tr("1 folder on another file system")
                 : tr("%1 folders on other file systems").arg(n);
    case PassedOver::OutsideSizeRange:
      return one ? tr("1 entry outside the size range")
                 : tr("%1 entries outside the size range").arg(n);
    case PassedOver::Unreadable:
      return one ? tr("1 unreadable entry") : tr("%1 unreadable entries").arg(n);
  }
  return {};
}

void PassedOverNote::Show(const quarrix::PassedOverCounts& counts) { SetNote(Text(counts)); }

void PassedOverNote::Clear() { SetNote({}); }

void PassedOverNote::SetNote(const QString& text) {
  setText(text);
  statusBar_.setToolTip(text);
  statusBar_.setAccessibleDescription(text);
}

void PassedOverNote::paintEvent(QPaintEvent* /*event*/) {
  // The whole text stays the label's, for assistive tools; only what is
  // painted is cut short.
  QPainter painter(this);
  const QRect area = contentsRect();
  const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, area.width());
  const auto flags = static_cast<int>(QStyle::visualAlignment(layoutDirection(), alignment()));
  style()->drawItemText(&painter, area, flags, palette(), isEnabled(), shown, foregroundRole());
}
