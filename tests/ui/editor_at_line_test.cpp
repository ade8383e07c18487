// SPDX-License-Identifier: GPL-3.0-or-later
// Which program opens a file at a line, with which arguments: the desktop's
// default editor, $VISUAL, $EDITOR, each in its own way of taking a line,
// in a terminal where it needs one. The path holds quotes, a semicolon and
// a command substitution: it must come out as one argument, unchanged.
#include <QTest>

#include <optional>
#include <vector>

#include "ui/editor_at_line.h"

namespace {

// Checks which command line is built to open a file at a line, and how the launch command is read
// from a desktop entry. Both tests go through a table of inputs and expected results: the first
// hands ready-made choices to OpenAtLineCall, the second passes entry text through
// ReadDesktopLaunch and its Exec value on to ExecWords. What is compared is a program and its list
// of arguments, so the tests themselves launch no editor.
const QString kPath = QStringLiteral("/tmp/it's a \"file\"; $(touch x) `y`.txt");
const QString kTerminal = QStringLiteral("x-terminal-emulator");

// The separator shows where one argument ends and the next begins, which spaces could not do, as
// the path itself holds some.
QString Describe(const std::optional<ProgramCall>& call) {
  if (!call) return QStringLiteral("nothing");
  return call->Program + " | " + call->Arguments.join(" | ");
}

}  // namespace

// QTest runs each private slot as a test of its own, finding them through the meta-object. The
// class is defined in a .cpp file, so the moc output has to be included at the end.
class EditorAtLineTest : public QObject {
  Q_OBJECT

 private slots:
  void CallForEachEditor();
  void DesktopEntryLaunch();
};

void EditorAtLineTest::CallForEachEditor() {
  struct Case {
    const char* what;
    EditorChoices choices;
    std::optional<ProgramCall> expected;
  };
  // Also fills in $VISUAL and $EDITOR, so a row that expects nothing shows as well that neither is
  // used as a fallback.
  const auto desktop = [](const QString& exec, bool terminal = false) {
    return EditorChoices{exec, terminal, "vim", "nano", kTerminal};
  };
  const auto variables = [](const QString& visual, const QString& editor,
                            const QString& terminal = kTerminal) {
    return EditorChoices{{}, false, visual, editor, terminal};
  };
  const std::vector<Case> cases = {
      {"gedit from the desktop", desktop("gedit %U"), ProgramCall{"gedit", {"+7", kPath}}},
      {"kate keeps its own options", desktop("kate -b %U"),
       ProgramCall{"kate", {"-b", "--line", "7", kPath}}},
      {"code by its full path", desktop("/usr/share/code/code --unity-launch %F"),
       ProgramCall{"/usr/share/code/code", {"--unity-launch", "--goto", kPath + ":7"}}},
      {"mousepad", desktop("mousepad %F"), ProgramCall{"mousepad", {"--line=7", kPath}}},
      {"gnome-text-editor", desktop("gnome-text-editor %U"),
       ProgramCall{"gnome-text-editor", {"+7", kPath}}},
      {"icon and name codes stand for nothing", desktop("xed --new-window %i %c %F"),
       ProgramCall{"xed", {"--new-window", "+7", kPath}}},
      {"no field code: the file goes last", desktop("pluma"), ProgramCall{"pluma", {"+7", kPath}}},
      {"a literal percent sign", desktop("gedit --title=100%% %U"),
       ProgramCall{"gedit", {"--title=100%", "+7", kPath}}},
      {"started through env", desktop("env GDK_BACKEND=x11 gedit %U"),
       ProgramCall{"env", {"GDK_BACKEND=x11", "gedit", "+7", kPath}}},
      {"a quoted program path", desktop("\"/opt/My Editor/bin/kate\" %U"),
       ProgramCall{"/opt/My Editor/bin/kate", {"--line", "7", kPath}}},
      {"an entry that wants a terminal", desktop("vim %F", true),
       ProgramCall{kTerminal, {"-e", "vim", "+7", kPath}}},
      {"a terminal editor without a terminal", EditorChoices{"vim %F", true, {}, {}, {}},
       std::nullopt},
      {"a code inside a word", desktop("gedit --file=%f"), std::nullopt},
      {"an unknown default is not passed over for $VISUAL", desktop("libreoffice --writer %U"),
       std::nullopt},
      {"$VISUAL with an option", variables("gvim -f", "nano"),
       ProgramCall{"gvim", {"-f", "+7", kPath}}},
      {"$EDITOR in a terminal", variables("", "nano"),
       ProgramCall{kTerminal, {"-e", "nano", "+7", kPath}}},
      {"$EDITOR without a terminal", variables("", "nano", {}), std::nullopt},
      {"Debian's name of a vim", variables("/usr/bin/vim.basic", ""),
       ProgramCall{kTerminal, {"-e", "/usr/bin/vim.basic", "+7", kPath}}},
      {"emacs opens its own window", variables("", "emacs"), ProgramCall{"emacs", {"+7", kPath}}},
      {"emacs told to stay in the terminal", variables("", "emacs -nw"),
       ProgramCall{kTerminal, {"-e", "emacs", "-nw", "+7", kPath}}},
      {"subl takes path:line", variables("subl -w", ""), ProgramCall{"subl", {"-w", kPath + ":7"}}},
      {"an unknown $VISUAL is not passed over for $EDITOR", variables("ed", "nano"), std::nullopt},
      {"nothing chosen anywhere", variables("", ""), std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<ProgramCall> call = OpenAtLineCall(c.choices, kPath, 7);
    // QVERIFY2 returns from the function on a failure, so rows after the first wrong one are not
    // checked; the message names the row.
    QVERIFY2(call == c.expected,
             qPrintable(
                 QString("%1: %2, expected %3").arg(c.what, Describe(call), Describe(c.expected))));
  }
}

// The entry's own group only, its string escapes undone before its Exec
// quoting is.
void EditorAtLineTest::DesktopEntryLaunch() {
  struct Case {
    QString entry;
    QStringList words;
    bool terminal;
  };
  // Escapes are undone twice: the four backslashes that the third entry holds after /opt/a become
  // two as an entry string, then one inside the quotes. In the fourth row \s turns into a space at
  // the first step and so separates words at the second. The action group in the first row must
  // change neither Exec nor Terminal.
  const std::vector<Case> cases = {
      {"[Desktop Entry]\nName=Kate\nExec=kate -b %U\nTerminal=false\n"
       "[Desktop Action new]\nExec=kate -n\nTerminal=true\n",
       {"kate", "-b", "%U"},
       false},
      {"# comment\n[Desktop Entry]\nTerminal = true\nExec = vim %F\n", {"vim", "%F"}, true},
      {"[Desktop Entry]\nExec=\"/opt/a\\\\\\\\b/my ed\" \"--title=say \\\\\"hi\\\\\"\" %f\n",
       {"/opt/a\\b/my ed", "--title=say \"hi\"", "%f"},
       false},
      {"[Desktop Entry]\nExec=ed\\s-p\\s%f\n", {"ed", "-p", "%f"}, false},
      {"[Other]\nExec=gedit\n", {}, false},
  };
  for (const Case& c : cases) {
    const DesktopLaunch launch = ReadDesktopLaunch(c.entry);
    QCOMPARE(ExecWords(launch.Exec), c.words);
    QCOMPARE(launch.Terminal, c.terminal);
  }
}

// Runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(EditorAtLineTest)
#include "editor_at_line_test.moc"
