// SPDX-License-Identifier: GPL-3.0-or-later
// The form itself: geometry at every size, placement in the frame, the folder
// picker, the tab order, the pickers' stored value, and the texts it shows.
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QStatusBar>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>

#include <cerrno>
#include <ctime>
#include <string>
#include <tuple>

#include "engine/date_time.h"
#include "tests/support/hang_limit.h"
#include "tests/ui/window_test_support.h"
#include "ui/date_time_pickers.h"
#include "ui/error_display.h"
#include "ui/find_file_animation.h"
#include "ui/result_pane.h"
#include "ui/result_pane_text.h"
#include "ui/search_window.h"
#include "ui/search_window_placement.h"

using namespace quarrix::ui_testing;

// Checks the search form without running a search: its geometry and placement, its keyboard and
// accessibility behaviour, the values and texts it shows, and its read-error box. Size and
// placement are tested inside a QMdiArea; other form tests use a bare Tfrm_dax, or
// OpenSearchWindow() where focus or real key handling matters. The read-error test plays the
// worker's part by calling the window's port directly. Text conversions are plain functions, fed
// from tables: a slot with a _data twin runs once for each row.
class SearchWindowFormTest : public QObject {
  Q_OBJECT

 private slots:
  void TextBoxesEndShortOfOptionsAtEverySize_data();
  void TextBoxesEndShortOfOptionsAtEverySize();
  void InitialClientWidthGivesTheFormsWidths();
  void PlacedCentredButNeverAboveOrLeftOfTheArea_data();
  void PlacedCentredButNeverAboveOrLeftOfTheArea();
  void FolderGoesInFrontOfTheMask_data();
  void FolderGoesInFrontOfTheMask();
  void TabOrderFollowsTheForm();
  void TextBoxReachedByKeysOrOpeningSelectsItsText();
  void EveryControlHasItsAccessibleName();
  void AltDOpensTheFolderPicker();
  void PickersStartAtTheStoredValue();
  void PickersShowThePanesDateAndTimeForms();
  void DisplayFormatShowsWhatStrftimeShows_data();
  void DisplayFormatShowsWhatStrftimeShows();
  void AnimationLoopsOverItsFramesWhileActive();
  void ErrorMessageGetsFullStop_data();
  void ErrorMessageGetsFullStop();
  void ReadErrorsShareOneBoxThatHoldsNobody();
  void BytesShownAsUtf8OrLatin1_data();
  void BytesShownAsUtf8OrLatin1();
};

// The sizes are those of the whole child window, frame included. A request below 551 x 177 must be
// raised to it in both directions, so 300 x 100 ends up the same as the smallest row.
void SearchWindowFormTest::TextBoxesEndShortOfOptionsAtEverySize_data() {
  QTest::addColumn<QSize>("requested");
  QTest::addColumn<QSize>("expected");
  QTest::newRow("initial") << QSize(644, 421) << QSize(644, 421);
  QTest::newRow("smallest") << QSize(551, 177) << QSize(551, 177);
  QTest::newRow("below the smallest") << QSize(300, 100) << QSize(551, 177);
  QTest::newRow("large") << QSize(1200, 800) << QSize(1200, 800);
}

void SearchWindowFormTest::TextBoxesEndShortOfOptionsAtEverySize() {
  QFETCH(QSize, requested);
  QFETCH(QSize, expected);
  QMdiArea area;
  // Larger than the largest row, so that a child of 1200 x 800 fits inside.
  area.resize(1400, 1000);
  area.show();
  auto* window = new Tfrm_dax;
  QMdiSubWindow* child = AddSearchWindow(area, window);
  child->show();
  child->resize(requested);
  QCOMPARE(child->size(), expected);

  // The options panel must stay inside the top panel's frame, so it is measured against
  // contentsRect() and not against the panel's full width.
  const QRect inside = window->Panel1->contentsRect();
  QCOMPARE(window->PanelOptions->geometry().right(), inside.right());
  QCOMPARE(window->PanelOptions->width(), 154);
  for (QLineEdit* textBox : {window->EditSearch, window->EditTextSearch}) {
    // QRect::right() is the last pixel inside the box. Adding 1 gives the first pixel after it,
    // and 10 more is the gap that must remain before the options panel at every size.
    QCOMPARE(textBox->geometry().right() + 1 + 10, window->PanelOptions->x());
  }
  // bottom() is y + height - 1, so this holds only when the status bar lies flush with the lower
  // edge of the form.
  QCOMPARE(window->StatusBar1->geometry().bottom(), window->height() - 1);
}

void SearchWindowFormTest::InitialClientWidthGivesTheFormsWidths() {
  Tfrm_dax window;
  // Shown before the resize, because a hidden widget gets its resize event only when it is shown,
  // and the positions below depend on it.
  window.show();
  window.resize(636, 394);
  // The panel is 154 wide, so it ends at 481 + 154 = 635, one pixel short of the form's 636. Both
  // text boxes end 10 before 481, at 471; their widths differ because they start at 144 and 88.
  QCOMPARE(window.PanelOptions->x(), 481);
  QCOMPARE(window.EditSearch->width(), 327);
  QCOMPARE(window.EditTextSearch->width(), 383);
}

// In a viewport 1000 wide the child goes to (1000 - 644) / 2 = 178. In one 400 wide the same sum
// gives -122, which is raised to 0 so that the title bar and left edge stay within reach.
void SearchWindowFormTest::PlacedCentredButNeverAboveOrLeftOfTheArea_data() {
  QTest::addColumn<QSize>("areaSize");
  QTest::newRow("roomy") << QSize(1000, 800);
  QTest::newRow("too small") << QSize(400, 300);
}

void SearchWindowFormTest::PlacedCentredButNeverAboveOrLeftOfTheArea() {
  QFETCH(QSize, areaSize);
  QMdiArea area;
  area.resize(areaSize);
  area.show();
  QMdiSubWindow* child = AddSearchWindow(area, new Tfrm_dax);
  QCOMPARE(child->size(), QSize(644, 421));
  // Closing the child has to free it, or each closed search window would stay in memory as long as
  // the area.
  QVERIFY(child->testAttribute(Qt::WA_DeleteOnClose));
  // Children are placed in viewport coordinates, and a frame can make the viewport smaller than
  // the area itself.
  const QSize client = area.viewport()->size();
  QCOMPARE(child->x(), std::max(0, (client.width() - 644) / 2));
  QCOMPARE(child->y(), std::max(0, (client.height() - 421) / 2));
}

// The mask is whatever follows the last slash of the old text; the chosen folder replaces
// everything before it, with one slash between the two.
void SearchWindowFormTest::FolderGoesInFrontOfTheMask_data() {
  QTest::addColumn<QString>("before");
  QTest::addColumn<QString>("chosen");
  QTest::addColumn<QString>("after");
  QTest::newRow("mask only") << "*.*"
                             << "/usr/share"
                             << "/usr/share/*.*";
  QTest::newRow("root") << "/src/*.cpp"
                        << "/"
                        << "/*.cpp";
  QTest::newRow("other folder") << "/tmp/*.txt"
                                << "/var/log"
                                << "/var/log/*.txt";
  // With nothing after the last slash there is no mask to keep, but the slash itself stays.
  QTest::newRow("empty mask") << "/tmp/"
                              << "/var/log"
                              << "/var/log/";
  // The text alone decides: tmp is taken as the mask although a folder of that name may exist.
  QTest::newRow("last name as mask") << "/tmp"
                                     << "/var/log"
                                     << "/var/log/tmp";
  // An empty answer is how the picker reports that nothing was chosen, and it must leave the text
  // untouched.
  QTest::newRow("nothing chosen") << "/tmp/*.txt"
                                  << ""
                                  << "/tmp/*.txt";
}

void SearchWindowFormTest::FolderGoesInFrontOfTheMask() {
  QFETCH(QString, before);
  QFETCH(QString, chosen);
  QFETCH(QString, after);
  Tfrm_dax window;
  int asked = 0;
  // Replacing the hook keeps a real folder dialog from opening, which would wait for a user. The
  // counter proves that one click asks once.
  window.ChooseFolder = [&](QWidget*) {
    ++asked;
    return chosen;
  };
  window.EditSearch->setText(before);
  QTest::mouseClick(window.SpeedButtonDir, Qt::LeftButton);
  QCOMPARE(asked, 1);
  QCOMPARE(window.EditSearch->text(), after);
}

void SearchWindowFormTest::TabOrderFollowsTheForm() {
  Tfrm_dax window;
  const QList<QWidget*> expected = {window.EditSearch,
                                    window.EditTextSearch,
                                    window.cb_subdir,
                                    window.CheckBoxDateTimeSearch,
                                    window.DateTimePickerBeg,
                                    window.DateTimePickerEnd,
                                    window.DateTimePickerTimeBeg,
                                    window.DateTimePickerTimeEnd,
                                    window.RichEditSearch};
  // The focus chain also holds the controls' inner parts; keep the controls.
  QList<QWidget*> chain;
  // nextInFocusChain() goes round through all the widgets of the window, so the walk meets each
  // expected control. Adding a control at its first sighting keeps the real order, and the walk
  // stops when all have been met.
  for (QWidget* w = window.EditSearch; chain.size() < expected.size(); w = w->nextInFocusChain()) {
    if (expected.contains(w) && !chain.contains(w)) chain << w;
  }
  QCOMPARE(chain, expected);
  // Using one of these with the mouse must not take the focus away from the box being typed in.
  QWidget* const untouchable[] = {window.SpeedButtonSearch, window.SpeedButtonDir,
                                  window.StatusBar1, window.Animate1};
  for (QWidget* control : untouchable) QCOMPARE(control->focusPolicy(), Qt::NoFocus);
}

// What a screen reader says for each control: its label's text.
// Typing into the box that the focus has just reached replaces its text, as
// after Ctrl+N, where "*.*" would otherwise stay in front of what is typed;
// a click, or coming back to the window, leaves the caret where it was.
void SearchWindowFormTest::TextBoxReachedByKeysOrOpeningSelectsItsText() {
  auto window = OpenSearchWindow();
  QLineEdit* spec = window->EditSearch;
  QLineEdit* text = window->EditTextSearch;
  QCOMPARE(QApplication::focusWidget(), spec);
  // Opening the window puts the focus in the first box with its text selected, so the keys typed
  // next replace "*.*" and do not add to it.
  QCOMPARE(spec->selectedText(), "*.*");
  QTest::keyClicks(spec, "/srv/data/*.txt");
  QCOMPARE(spec->text(), "/srv/data/*.txt");

  text->setText("needle");
  // The key goes to the box that has the focus, so the change is made by Tab itself, as for a
  // user; Backtab then checks the way back.
  QTest::keyClick(spec, Qt::Key_Tab);
  QCOMPARE(QApplication::focusWidget(), text);
  QCOMPARE(text->selectedText(), "needle");
  QTest::keyClick(text, Qt::Key_Backtab);
  QCOMPARE(QApplication::focusWidget(), spec);
  QCOMPARE(spec->selectedText(), "/srv/data/*.txt");

  // A click in the other box: the caret goes where the click is.
  QTest::mouseClick(text, Qt::LeftButton, {}, QPoint(2, text->height() / 2));
  QCOMPARE(QApplication::focusWidget(), text);
  QVERIFY(!text->hasSelectedText());
  // Two pixels from the left edge is before the first letter, so the click puts the caret at 0. A
  // selection here would mean that a click is treated like Tab.
  QCOMPARE(text->cursorPosition(), 0);

  // Away to another window and back: the caret is where it was.
  text->setCursorPosition(3);
  auto other = OpenSearchWindow();
  QCOMPARE(QApplication::focusWidget(), other->EditSearch);
  // Coming back restores the focus as well, but for another reason than Tab, and must not select.
  // Activation is asynchronous, so the focus is read only after the wait; the caret at 3 differs
  // from both the start and the end of the text.
  QApplication::setActiveWindow(window.get());
  QVERIFY(QTest::qWaitForWindowActive(window.get(), kHang));
  QCOMPARE(QApplication::focusWidget(), text);
  QVERIFY(!text->hasSelectedText());
  QCOMPARE(text->cursorPosition(), 3);
}

void SearchWindowFormTest::EveryControlHasItsAccessibleName() {
  Tfrm_dax window;
  // A null label marks a control that has no label of its own in the form; for the others the
  // label must also be the control's buddy, so that name and label stay tied together.
  const std::tuple<QWidget*, QLabel*, QString> controls[] = {
      {window.SpeedButtonSearch, nullptr, "Search"},
      {window.SpeedButtonDir, nullptr, "Dir.."},
      {window.EditSearch, window.Label1, "Enter the file specification for the files to search"},
      {window.EditTextSearch, window.Label2, "Enter specific text to search for"},
      {window.cb_subdir, nullptr, "Search SubDirectories"},
      {window.CheckBoxDateTimeSearch, nullptr, "Use date/time search"},
      {window.DateTimePickerBeg, window.Label3, "Start Date"},
      {window.DateTimePickerEnd, window.Label4, "End Date"},
      {window.DateTimePickerTimeBeg, window.Label5, "Start Time"},
      {window.DateTimePickerTimeEnd, window.Label6, "End Time"},
      {window.RichEditSearch, nullptr, "Result pane"}};
  for (const auto& [control, label, name] : controls) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
    // Checked before use, since the query returns null for an object without an accessible
    // interface.
    QVERIFY(accessible);
    QCOMPARE(accessible->text(QAccessible::Name), name);
    if (label) QCOMPARE(label->buddy(), control);
  }
}

// Dir.. takes no focus, so the keyboard reaches it by its accelerator.
void SearchWindowFormTest::AltDOpensTheFolderPicker() {
  auto window = OpenSearchWindow();
  int asked = 0;
  window->ChooseFolder = [&](QWidget*) {
    ++asked;
    return QString("/data");
  };
  window->EditSearch->setText("*.txt");
  window->EditTextSearch->setFocus();
  // The key is sent to the text box, not to the button, to prove that the accelerator works from
  // wherever the focus is. The box must stay empty afterwards: Alt+D is not typed into it.
  QTest::keyClick(window->EditTextSearch, Qt::Key_D, Qt::AltModifier);
  QVERIFY(WaitUntil([&] { return asked == 1; }, 5000));
  QCOMPARE(window->EditSearch->text(), "/data/*.txt");
  QCOMPARE(window->EditTextSearch->text(), QString());
  // The ampersand marks the accelerator letter and is not shown, so it is removed before
  // comparing.
  QCOMPARE(window->SpeedButtonDir->text().remove('&'), "Dir..");
}

void SearchWindowFormTest::PickersStartAtTheStoredValue() {
  Tfrm_dax window;
  for (QDateEdit* picker : {window.DateTimePickerBeg, window.DateTimePickerEnd}) {
    // The date pickers hold the day alone and the time pickers the time alone; both pairs start
    // equal, so the range they give at first has no length.
    QCOMPARE(picker->date(), QDate(2000, 9, 10));
    QVERIFY(picker->calendarPopup());
  }
  for (QTimeEdit* picker : {window.DateTimePickerTimeBeg, window.DateTimePickerTimeEnd}) {
    QCOMPARE(picker->time(), QTime(20, 8, 7));
  }
}

// The pickers show the stored value as the pane shows a file's date and
// time: here in the C library's own locale, which the tests run in.
void SearchWindowFormTest::PickersShowThePanesDateAndTimeForms() {
  Tfrm_dax window;
  // At midnight the text is the date without a time, which gives the part that the date pickers
  // must show.
  const std::string paneDate = quarrix::DateTimeText(quarrix::EncodeDateTime(2000, 9, 10, 0, 0, 0));
  // The fraction is the time of day: 0.83897125 * 86400 is about 72487 seconds, which is 20 hours,
  // 8 minutes and 7 seconds. Date, a space and the time picker's text must together give this same
  // string.
  const std::string paneDateTime = quarrix::DateTimeText(36779.83897125);
  QCOMPARE(paneDate, "09/10/00");
  for (QDateEdit* picker : {window.DateTimePickerBeg, window.DateTimePickerEnd})
    QCOMPARE(picker->text().toStdString(), paneDate);
  for (QTimeEdit* picker : {window.DateTimePickerTimeBeg, window.DateTimePickerTimeEnd})
    QCOMPARE(paneDate + ' ' + picker->text().toStdString(), paneDateTime);
}

// What a picker shows through the display format is what strftime shows for
// the locale's format, 10 September 2000, 20:08:07 in the C locale.
void SearchWindowFormTest::DisplayFormatShowsWhatStrftimeShows_data() {
  // An empty second column means that strftime works out the expected text in the test itself, so
  // a new format needs no hand-written answer.
  QTest::addColumn<QString>("format");
  QTest::addColumn<QString>("shown");  // when strftime's own differs
  // Beyond the usual fields, the list has literal text that a Qt format would read as fields, such
  // as the d in "de" or the h in "%Hh%M", as well as an apostrophe, which is Qt's quoting sign, a
  // doubled percent sign and text outside ASCII.
  for (const char* format :
       {"%m/%d/%y", "%d.%m.%Y", "%Y-%m-%d", "%D", "%F", "%Om/%Od/%Ey", "%T", "%r", "%R",
        "%I:%M:%S %p", "%a %d %b %Y", "%A, %B %d, %Y", "%d de %B de %Y", "%Hh%M",
        "%Y\xe5\xb9\xb4%m\xe6\x9c\x88%d\xe6\x97\xa5", "'%y", "100%%"})
    QTest::newRow(format) << QString::fromUtf8(format) << QString();
  // A picker has no time zone to show.
  QTest::newRow("zone left out") << "%H:%M:%S %Z"
                                 << "20:08:07";
}

void SearchWindowFormTest::DisplayFormatShowsWhatStrftimeShows() {
  QFETCH(QString, format);
  QFETCH(QString, shown);
  if (shown.isEmpty()) {
    std::tm fields{};
    // tm_year counts from 1900 and tm_mon from 0, so 100 and 8 mean September 2000. strftime does
    // not work out the weekday from the date; %a and %A take tm_wday as it is given.
    fields.tm_year = 100;
    fields.tm_mon = 8;
    fields.tm_mday = 10;
    fields.tm_hour = 20;
    fields.tm_min = 8;
    fields.tm_sec = 7;
    fields.tm_wday = 0;  // a Sunday
    char text[128] = {};
    // strftime returns 0 when the result does not fit, and the buffer must not be read then.
    QVERIFY(std::strftime(text, sizeof text, format.toUtf8().constData(), &fields) > 0);
    shown = QString::fromUtf8(text);
  }
  const QDateTime value(kPickerStartDate, kPickerStartTime);
  // The C locale gives the English day and month names that strftime gives in the tests' locale.
  QCOMPARE(QLocale::c().toString(value, DisplayFormatOf(format)), shown);
}

void SearchWindowFormTest::AnimationLoopsOverItsFramesWhileActive() {
  FindFileAnimation animation;
  animation.resize(152, 134);
  animation.show();
  QCOMPARE(animation.CurrentFrame(), 0);
  animation.SetActive(true);
  // Starts with the frame already showing; a frame is added whenever the number changes. Waiting
  // for more than kFrameCount + 1 entries makes sure that the list holds the return to frame 0 and
  // the step after it, so a loop that sticks at its first frame fails.
  QList<int> frames{0};
  QVERIFY(WaitUntil([&] {
    if (frames.last() != animation.CurrentFrame()) frames << animation.CurrentFrame();
    return frames.size() > FindFileAnimation::kFrameCount + 1;
  }));
  // Every frame in turn, then round again from the first.
  for (int i = 0; i < frames.size(); ++i)
    QCOMPARE(frames.at(i), i % FindFileAnimation::kFrameCount);
  // Stopping goes back to the first frame, so the next start does not begin in the middle.
  animation.SetActive(false);
  QVERIFY(!animation.IsActive());
  QCOMPARE(animation.CurrentFrame(), 0);
}

// The rule compares the last character with the full stop, code 46, and adds one only after a
// character that sorts higher. A slash (47) and a question mark (63) get one; an exclamation mark
// (33) and a closing bracket (41) do not. An empty message has no last character and stays empty.
void SearchWindowFormTest::ErrorMessageGetsFullStop_data() {
  QTest::addColumn<QString>("message");
  QTest::addColumn<QString>("shown");
  QTest::newRow("letter") << "The result pane is full"
                          << "The result pane is full.";
  QTest::newRow("full stop already") << "Done."
                                     << "Done.";
  QTest::newRow("question mark sorts after") << "Why?"
                                             << "Why?.";
  QTest::newRow("closing bracket sorts before") << "bad (x)"
                                                << "bad (x)";
  QTest::newRow("exclamation sorts before") << "Stop!"
                                            << "Stop!";
  QTest::newRow("slash sorts after") << "cannot open /tmp/"
                                     << "cannot open /tmp/.";
  QTest::newRow("empty") << ""
                         << "";
}

void SearchWindowFormTest::ErrorMessageGetsFullStop() {
  QFETCH(QString, message);
  QFETCH(QString, shown);
  QCOMPARE(MessageWithFullStop(message), shown);
}

// Read errors come from the worker in the middle of a run: the first opens a
// box that returns at once, so the run goes on; later ones are counted in it.
void SearchWindowFormTest::ReadErrorsShareOneBoxThatHoldsNobody() {
  auto window = OpenSearchWindow();
  quarrix::WindowPort& port = window->Port();
  // The boxes are looked up afresh at each call, so that the count follows boxes that open and
  // close.
  const auto boxes = [&] { return window->findChildren<QMessageBox*>(); };
  // Marks the start of a run, from which read failures are counted anew.
  port.SetAnimationActive(true);
  port.ReportReadFailure("/disk/bad.txt", EIO);
  // The box is there as soon as the call returns, without events being processed in between. A
  // modal box would stop the run until somebody answered it.
  QCOMPARE(boxes().size(), 1);
  QMessageBox* box = boxes().front();
  QVERIFY(box->isVisible());
  QCOMPARE(box->windowModality(), Qt::NonModal);
  QCOMPARE(QApplication::activeModalWidget(), nullptr);
  QCOMPARE(box->text(), "Cannot read /disk/bad.txt: Input/output error.");
  port.ReportReadFailure("/disk/dead.txt", EIO);
  port.ReportReadFailure("/disk/gone.txt", EIO);
  QCOMPARE(boxes().size(), 1);
  // Three failures so far: the first is named and the other two are counted. The box's text
  // changes in place, so the user has one window to close however many files fail.
  QCOMPARE(box->text(),
           "Cannot read /disk/bad.txt: Input/output error.\n\n2 more file(s) could not be read.");
  port.SetAnimationActive(false);

  // The next run counts its own; its first error takes the box still open.
  port.SetAnimationActive(true);
  port.ReportReadFailure("/disk/other.txt", EIO);
  QCOMPARE(boxes().size(), 1);
  // The old name and the "2 more" are both gone: the count started again with the run, although
  // the box is the same object.
  QCOMPARE(box->text(), "Cannot read /disk/other.txt: Input/output error.");
  box->close();
  // The box leaves the window some time after close() and not necessarily within it, so the count
  // is polled. The pointer must not be used from here on.
  QTRY_COMPARE_WITH_TIMEOUT(boxes().size(), 0, kHang);
  port.SetAnimationActive(false);
}

// Bytes that are valid UTF-8 are read as such; otherwise the whole text is read as Latin-1, so
// that no byte is lost. The lone byte c3 in the cut-short row therefore shows as the letter
// U+00C3, which is c3 83 in UTF-8. Markup stays as typed, since file names and contents are not
// HTML.
void SearchWindowFormTest::BytesShownAsUtf8OrLatin1_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<QString>("shown");
  QTest::newRow("ascii") << QByteArray("  File : a.txt 3 Bytes") << "  File : a.txt 3 Bytes";
  QTest::newRow("utf-8") << QByteArray("caf\xc3\xa9") << QString::fromUtf8("caf\xc3\xa9");
  QTest::newRow("latin-1") << QByteArray("caf\xe9") << QString::fromUtf8("caf\xc3\xa9");
  QTest::newRow("utf-8 cut short") << QByteArray("caf\xc3") << QString::fromUtf8("caf\xc3\x83");
  QTest::newRow("markup") << QByteArray("<b>x</b>&amp;") << "<b>x</b>&amp;";
  // A file name may contain a newline. It becomes a line separator, which breaks the line on
  // screen without starting a new paragraph.
  QTest::newRow("newline in a name")
      << QByteArray("two\nlines") << QString("two") + QChar::LineSeparator + "lines";
  QTest::newRow("tab") << QByteArray("\t\tline") << "\t\tline";
}

void SearchWindowFormTest::BytesShownAsUtf8OrLatin1() {
  QFETCH(QByteArray, bytes);
  QFETCH(QString, shown);
  // The length is passed along with the pointer, so the view covers exactly the row's bytes.
  QCOMPARE(ShownText(std::string_view(bytes.constData(), bytes.size())), shown);
}

QTEST_MAIN(SearchWindowFormTest)
#include "search_window_form_test.moc"
