// SPDX-License-Identifier: GPL-3.0-or-later
// The search window's form in English and German, in its own font and in a
// half as large one, at its smallest width and at its first size, with the
// options row closed and open: every text has the room it needs, no control
// runs into another or under the options panel, every control of the row
// shows inside it, the note of options set stays clear of the picture, and
// the longest note of what a search passed over stays inside the status
// bar. In English in the form's own font, every control stands where the
// form puts it.
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QStatusBar>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>
#include <QTranslator>

#include <algorithm>
#include <cstdint>
#include <memory>

#include "app_test_main.h"
#include "engine/walk/passed_over.h"
#include "running_frame.h"
#include "ui/find_file_animation.h"
#include "ui/passed_over_note.h"
#include "ui/search_options_row.h"
#include "ui/search_window.h"

namespace {

QString Name(const QWidget* w) {
  if (const auto* label = qobject_cast<const QLabel*>(w)) return label->text();
  if (const auto* button = qobject_cast<const QAbstractButton*>(w)) return button->text();
  return w->metaObject()->className() + (" " + w->accessibleName());
}

QString Box(const QRect& r) {
  return QString("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Controls that share a parent: none overlaps another (the form lets a label
// and the box below it share a pixel), each lies inside area, and each is
// as wide as its text needs.
QStringList Faults(const QList<QWidget*>& controls, const QRect& area) {
  QStringList faults;
  for (qsizetype i = 0; i < controls.size(); ++i) {
    const QWidget* a = controls[i];
    if (!area.contains(a->geometry()))
      faults << Name(a) + " at " + Box(a->geometry()) + " outside " + Box(area);
    if (!qobject_cast<const QLineEdit*>(a) && a->width() < a->sizeHint().width() &&
        !qobject_cast<const QToolButton*>(a))
      faults << Name(a) + QString(" %1 wide, needs %2").arg(a->width()).arg(a->sizeHint().width());
    if (const auto* button = qobject_cast<const QToolButton*>(a)) {
      const int caption =
          button->fontMetrics().horizontalAdvance(QString(button->text()).remove('&'));
      if (button->width() < button->iconSize().width() + caption)
        faults << Name(a) + " too narrow for its caption";
    }
    for (qsizetype j = i + 1; j < controls.size(); ++j) {
      const QWidget* b = controls[j];
      if (a->geometry().adjusted(1, 1, -1, -1).intersects(b->geometry().adjusted(1, 1, -1, -1)))
        faults << Name(a) + " over " + Name(b);
    }
  }
  return faults;
}

}  // namespace

class FormFitTest : public QObject {
  Q_OBJECT

 private slots:
  void FormsPlacesInItsOwnFont();
  void EveryTextFits_data();
  void EveryTextFits();
};

// The places and sizes of the stored form, at the window's first size.
void FormFitTest::FormsPlacesInItsOwnFont() {
  RunningFrame running;
  Tfrm_dax& w = *running.OpenWindow();
  const std::pair<QWidget*, QRect> places[] = {
      {w.SpeedButtonSearch, {8, 8, 73, 65}},
      {w.SpeedButtonDir, {88, 20, 53, 17}},
      {w.DateTimePickerBeg, {88, 88, 121, 21}},
      {w.DateTimePickerEnd, {280, 88, 121, 21}},
      {w.DateTimePickerTimeBeg, {88, 112, 121, 21}},
      {w.DateTimePickerTimeEnd, {280, 112, 121, 21}},
      {w.Panel1, {0, 0, w.width(), 138}},
  };
  for (const auto& [control, place] : places) QCOMPARE(control->geometry(), place);
  // The start labels stand at 32 unless their text reaches into the
  // pickers, as it does in some fonts; then they end 4 pixels short of them.
  const std::pair<QWidget*, QPoint> corners[] = {
      {w.Label1, {88, 4}},
      {w.Label2, {88, 40}},
      {w.EditSearch, {144, 17}},
      {w.EditTextSearch, {88, 52}},
      {w.Label3, {std::min(32, 84 - w.Label3->width()), 91}},
      {w.Label5, {std::min(32, 84 - w.Label5->width()), 115}},
      {w.Label4, {224, 91}},
      {w.Label6, {224, 115}},
      {w.cb_subdir, {4, 0}},
      {w.CheckBoxDateTimeSearch, {5, 16}},
  };
  for (const auto& [control, corner] : corners) QCOMPARE(control->pos(), corner);
  QCOMPARE(w.StatusBar1->height(), 19);
}

void FormFitTest::EveryTextFits_data() {
  QTest::addColumn<QString>("catalogue");
  QTest::addColumn<int>("pointSize");
  QTest::addColumn<bool>("rowOpen");
  for (const char* language : {"en", "de"}) {
    for (const int points : {8, 12}) {
      for (const bool open : {false, true}) {
        QTest::addRow("%s, %d points, row %s", language, points, open ? "open" : "closed")
            << (QString(language) == "de" ? QStringLiteral(":/i18n/quarrix_de.qm") : QString())
            << points << open;
      }
    }
  }
}

void FormFitTest::EveryTextFits() {
  QFETCH(QString, catalogue);
  QFETCH(int, pointSize);
  QFETCH(bool, rowOpen);
  auto translator = std::make_unique<QTranslator>();
  if (!catalogue.isEmpty()) {
    QVERIFY(translator->load(catalogue));
    QCoreApplication::installTranslator(translator.get());
  }
  RunningFrame running;
  Tfrm_dax& w = *running.OpenWindow();
  QCoreApplication::removeTranslator(translator.get());
  w.setFont(QFont(w.font().family(), pointSize));
  w.MoreOptions->MatchCase->setChecked(true);  // so the note shows while the row is closed
  w.MoreOptions->SetOpen(rowOpen);
  // Every reason, with counts as long as they get.
  quarrix::PassedOverCounts passedOver;
  passedOver.ByReason.fill(UINT64_MAX);
  w.LabelPassedOver->Show(passedOver);
  auto* child = qobject_cast<QMdiSubWindow*>(w.parentWidget());
  QVERIFY(child);

  for (const QSize requested : {QSize(300, 100), QSize(644, 421)}) {
    child->resize(requested);
    QVERIFY(child->width() >= 551);
    const QRect options = w.PanelOptions->geometry();
    // Left of the options panel; the boxes and pickers 10 pixels short of it.
    QRect left = w.Panel1->contentsRect();
    left.setRight(options.x() - 1);
    QStringList faults =
        Faults({w.SpeedButtonSearch, w.Label1, w.SpeedButtonDir, w.EditSearch, w.Label2,
                w.EditTextSearch, w.Label3, w.DateTimePickerBeg, w.Label4, w.DateTimePickerEnd,
                w.Label5, w.DateTimePickerTimeBeg, w.Label6, w.DateTimePickerTimeEnd},
               left);
    for (const QWidget* box : {static_cast<QWidget*>(w.DateTimePickerEnd),
                               static_cast<QWidget*>(w.DateTimePickerTimeEnd)})
      if (box->geometry().right() + 1 + 10 > options.x()) faults << Name(box) + " at the divider";
    QList<QWidget*> overAnimation = {w.cb_subdir, w.CheckBoxDateTimeSearch, w.MoreOptions->Toggle};
    if (w.MoreOptions->Note->isVisible()) overAnimation << w.MoreOptions->Note;
    faults << Faults(overAnimation, w.PanelOptions->rect());
    for (const QWidget* control : overAnimation)
      if (control->geometry().bottom() >= w.Animate1->TopReserved())
        faults << Name(control) + " over the picture";
    if (rowOpen) {
      faults << Faults(w.MoreOptions->Row->findChildren<QWidget*>(Qt::FindDirectChildrenOnly),
                       w.MoreOptions->Row->contentsRect());
      if (w.MoreOptions->Row->geometry().bottom() >= w.StatusBar1->y())
        faults << "the row cut off by the status bar";
      for (const QWidget* control : w.MoreOptions->Controls())
        if (!control->isVisible()) faults << Name(control) + " not shown";
    }
    if (w.StatusBar1->geometry() !=
        QRect(0, w.height() - w.StatusBar1->height(), w.width(), w.StatusBar1->height()))
      faults << "the status bar at " + Box(w.StatusBar1->geometry());
    if (!w.LabelPassedOver->isVisible() ||
        !w.StatusBar1->rect().contains(w.LabelPassedOver->geometry()))
      faults << "the passed-over note at " + Box(w.LabelPassedOver->geometry());
    QVERIFY2(faults.isEmpty(),
             qPrintable(QString("at %1 wide: ").arg(child->width()) + faults.join("; ")));
  }
}

QUARRIX_APP_TEST_MAIN(FormFitTest)
#include "form_fit_test.moc"
