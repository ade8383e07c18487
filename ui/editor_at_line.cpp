// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/editor_at_line.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <array>
#include <string_view>

namespace {

// How an editor takes the line: the words that stand where the file goes.
enum class LineStyle {
  Plus,        // +N path
  LineWord,    // --line N path
  LineEquals,  // --line=N path
  Goto,        // --goto path:N
  Suffix,      // path:N
};

struct KnownEditor {
  std::string_view Name;
  LineStyle Style;
  bool NeedsTerminal;
};

constexpr std::array kKnownEditors = {
    KnownEditor{"code", LineStyle::Goto, false},
    KnownEditor{"code-oss", LineStyle::Goto, false},
    KnownEditor{"codium", LineStyle::Goto, false},
    KnownEditor{"emacs", LineStyle::Plus, false},
    KnownEditor{"emacsclient", LineStyle::Plus, false},
    KnownEditor{"geany", LineStyle::LineEquals, false},
    KnownEditor{"gedit", LineStyle::Plus, false},
    KnownEditor{"gnome-text-editor", LineStyle::Plus, false},
    KnownEditor{"gvim", LineStyle::Plus, false},
    KnownEditor{"joe", LineStyle::Plus, true},
    KnownEditor{"kate", LineStyle::LineWord, false},
    KnownEditor{"kwrite", LineStyle::LineWord, false},
    KnownEditor{"mcedit", LineStyle::Plus, true},
    KnownEditor{"micro", LineStyle::Plus, true},
    KnownEditor{"mousepad", LineStyle::LineEquals, false},
    KnownEditor{"nano", LineStyle::Plus, true},
    KnownEditor{"nvim", LineStyle::Plus, true},
    KnownEditor{"pluma", LineStyle::Plus, false},
    KnownEditor{"subl", LineStyle::Suffix, false},
    KnownEditor{"vi", LineStyle::Plus, true},
    KnownEditor{"vim", LineStyle::Plus, true},
    KnownEditor{"xed", LineStyle::Plus, false},
};

// Debian names some editors' variants vim.basic, vim.gtk3 and the like.
const KnownEditor* KnownEditorOf(const QString& program) {
  const QString name = QFileInfo(program).fileName().section(u'.', 0, 0);
  const auto known =
      std::find_if(kKnownEditors.begin(), kKnownEditors.end(), [&](const KnownEditor& e) {
        return name == QLatin1StringView(e.Name.data(), static_cast<qsizetype>(e.Name.size()));
      });
  return known == kKnownEditors.end() ? nullptr : &*known;
}

QStringList FileAtLine(LineStyle style, const QString& path, std::uint64_t line) {
  const QString number = QString::number(line);
  switch (style) {
    case LineStyle::Plus: return {u'+' + number, path};
    case LineStyle::LineWord: return {QStringLiteral("--line"), number, path};
    case LineStyle::LineEquals: return {QStringLiteral("--line=") + number, path};
    case LineStyle::Goto: return {QStringLiteral("--goto"), path + u':' + number};
    case LineStyle::Suffix: return {path + u':' + number};
  }
  return {};
}

// An emacs told to stay in its terminal.
bool AsksForTerminal(const QStringList& words) {
  return words.contains(QStringLiteral("-nw")) ||
         words.contains(QStringLiteral("--no-window-system")) ||
         words.contains(QStringLiteral("-t")) || words.contains(QStringLiteral("--tty"));
}

// The index of the word that names the program: past "env" and the
// variables it sets. -1 when the words name none.
qsizetype ProgramWord(const QStringList& words) {
  qsizetype at = 0;
  if (!words.isEmpty() && QFileInfo(words[0]).fileName() == u"env") {
    for (at = 1; at < words.size() && words[at].contains(u'=') && !words[at].startsWith(u'-');)
      ++at;
  }
  return at < words.size() ? at : -1;
}

// words is a command whose file goes where fileWords gives its place (or at
// the end); runs it in terminal when the editor or the entry needs one.
std::optional<ProgramCall> Call(
    QStringList words, bool entryWantsTerminal, const QString& terminal, const QString& path,
    std::uint64_t line,
    const std::function<std::optional<QStringList>(QStringList&, const QStringList&)>& placeFile) {
  const qsizetype program = ProgramWord(words);
  if (program < 0) return std::nullopt;
  const KnownEditor* editor = KnownEditorOf(words[program]);
  if (!editor) return std::nullopt;
  std::optional<QStringList> command = placeFile(words, FileAtLine(editor->Style, path, line));
  if (!command) return std::nullopt;
  const bool inTerminal = entryWantsTerminal || editor->NeedsTerminal || AsksForTerminal(words);
  if (!inTerminal) {
    const QString first = command->takeFirst();
    return ProgramCall{first, *command};
  }
  if (terminal.isEmpty()) return std::nullopt;
  command->prepend(QStringLiteral("-e"));
  return ProgramCall{terminal, *command};
}

// The desktop entry's field codes: the file's words stand for the first
// file or URL code; the others stand for nothing here.
std::optional<QStringList> PlaceInExec(QStringList& words, const QStringList& fileWords) {
  static const QStringList kFileCodes = {"%f", "%F", "%u", "%U"};
  QStringList command;
  bool placed = false;
  for (const QString& word : words) {
    if (kFileCodes.contains(word)) {
      if (!placed) command += fileWords;
      placed = true;
    } else if (word.size() == 2 && word[0] == u'%' && word[1] != u'%') {
      continue;  // %i, %c, %k and the deprecated codes
    } else {
      QString literal = word;
      literal.replace(QStringLiteral("%%"), QStringLiteral("\x01"));
      // A code inside a word (--file=%f) is not one this can keep apart.
      if (literal.contains(u'%')) return std::nullopt;
      command += literal.replace(u'\x01', u'%');
    }
  }
  if (!placed) command += fileWords;
  return command;
}

std::optional<QStringList> AppendFile(QStringList& words, const QStringList& fileWords) {
  return words + fileWords;
}

}  // namespace

std::optional<ProgramCall> OpenAtLineCall(const EditorChoices& choices, const QString& path,
                                          std::uint64_t line) {
  // The desktop's choice holds when it names one, known here or not: an
  // unknown one still opens the file, only not at the line.
  if (!choices.DesktopExec.isEmpty()) {
    return Call(ExecWords(choices.DesktopExec), choices.DesktopTerminal, choices.Terminal, path,
                line, PlaceInExec);
  }
  for (const QString& variable : {choices.Visual, choices.Editor}) {
    if (variable.trimmed().isEmpty()) continue;
    return Call(QProcess::splitCommand(variable), false, choices.Terminal, path, line, AppendFile);
  }
  return std::nullopt;
}

QStringList ExecWords(const QString& exec) {
  QStringList words;
  QString word;
  bool inWord = false;
  bool quoted = false;
  for (qsizetype i = 0; i < exec.size(); ++i) {
    const QChar c = exec[i];
    if (quoted) {
      if (c == u'\\' && i + 1 < exec.size()) {
        word += exec[++i];
      } else if (c == u'"') {
        quoted = false;
      } else {
        word += c;
      }
    } else if (c == u'"') {
      quoted = inWord = true;
    } else if (c == u' ' || c == u'\t') {
      if (inWord) words += std::exchange(word, QString());
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (inWord) words += word;
  return words;
}

DesktopLaunch ReadDesktopLaunch(const QString& entryText) {
  // The escapes of a string value: \s \n \t \r and \\.
  const auto unescaped = [](const QString& value) {
    QString text;
    for (qsizetype i = 0; i < value.size(); ++i) {
      if (value[i] != u'\\' || i + 1 == value.size()) {
        text += value[i];
        continue;
      }
      const QChar next = value[++i];
      text += next == u's'   ? u' '
              : next == u'n' ? u'\n'
              : next == u't' ? u'\t'
              : next == u'r' ? u'\r'
                             : next;
    }
    return text;
  };
  DesktopLaunch launch;
  bool inEntry = false;
  for (const QString& rawLine : entryText.split(u'\n')) {
    const QString line = rawLine.trimmed();
    if (line.startsWith(u'[')) {
      inEntry = line == u"[Desktop Entry]";
      continue;
    }
    const qsizetype equals = line.indexOf(u'=');
    if (!inEntry || equals < 0) continue;
    const QString key = line.left(equals).trimmed();
    const QString value = line.mid(equals + 1).trimmed();
    if (key == u"Exec") launch.Exec = unescaped(value);
    if (key == u"Terminal") launch.Terminal = value == u"true";
  }
  return launch;
}

EditorChoices EditorChoicesOfThisSystem() {
  EditorChoices choices;
  QProcess query;
  query.start(QStringLiteral("xdg-mime"), {"query", "default", "text/plain"});
  // A desktop that does not answer within moments is taken to name nothing.
  constexpr int kQueryLimitMs = 3000;
  if (query.waitForFinished(kQueryLimitMs) && query.exitStatus() == QProcess::NormalExit &&
      query.exitCode() == 0) {
    const QString id =
        QString::fromLocal8Bit(query.readAllStandardOutput()).section(u'\n', 0, 0).trimmed();
    const QString entry =
        id.isEmpty() ? QString() : QStandardPaths::locate(QStandardPaths::ApplicationsLocation, id);
    QFile file(entry);
    if (!entry.isEmpty() && file.open(QIODevice::ReadOnly)) {
      const DesktopLaunch launch = ReadDesktopLaunch(QString::fromUtf8(file.readAll()));
      choices.DesktopExec = launch.Exec;
      choices.DesktopTerminal = launch.Terminal;
    }
  } else if (query.state() != QProcess::NotRunning) {
    query.kill();
    query.waitForFinished();
  }
  choices.Visual = qEnvironmentVariable("VISUAL");
  choices.Editor = qEnvironmentVariable("EDITOR");
  // The user's own terminal, then the one the system chose.
  for (const QString& terminal :
       {qEnvironmentVariable("TERMINAL"), QStringLiteral("x-terminal-emulator")}) {
    if (!terminal.isEmpty() && !QStandardPaths::findExecutable(terminal).isEmpty()) {
      choices.Terminal = terminal;
      break;
    }
  }
  return choices;
}

bool StartDetached(const ProgramCall& call) {
  return QProcess::startDetached(call.Program, call.Arguments);
}
