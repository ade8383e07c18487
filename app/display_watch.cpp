// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/display_watch.h"

#include <unistd.h>

#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

// Holds back Qt's messages while a DisplayWatch lives. The constructor installs Hold, which stores
// each message that is not fatal; the destructor restores the former handler and sends the stored
// ones through it in order. A fatal message ends the process inside Hold. The list and the former
// handler are shared at file scope, so watches must not overlap.
struct HeldMessage {
  QtMsgType Type;
  int Line;
  // Copied bytes, since the context's pointers need not outlive the handler call.
  QByteArray File;
  QByteArray Function;
  QByteArray Category;
  QString Text;
};

QtMessageHandler previousHandler = nullptr;
std::vector<HeldMessage>* heldMessages = nullptr;

// A variable that is set but empty counts as not set.
bool Named(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

const char* OrNull(const QByteArray& bytes) { return bytes.isNull() ? nullptr : bytes.constData(); }

void PassOn(const HeldMessage& message) {
  const QMessageLogContext context(OrNull(message.File), message.Line, OrNull(message.Function),
                                   OrNull(message.Category));
  if (previousHandler != nullptr) {
    previousHandler(message.Type, context, message.Text);
  } else {
    std::fprintf(stderr, "%s\n", qPrintable(message.Text));
  }
}

void Hold(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type != QtFatalMsg) {
    heldMessages->push_back({type, context.line, QByteArray(context.file),
                             QByteArray(context.function), QByteArray(context.category), text});
    return;
  }
  // No window can ever open: end as a program that was misused ends, not
  // as one that crashed.
  const std::string line = NoDisplayLine();
  if (line.empty()) {
    // Passed on here because _exit below runs no destructor that would do it.
    for (const HeldMessage& message : *heldMessages) PassOn(message);
    std::fprintf(
        stderr,
        "quarrix: cannot open a window on the display that DISPLAY or WAYLAND_DISPLAY names\n");
  } else {
    std::fprintf(stderr, "%s\n", line.c_str());
  }
  std::fflush(stderr);
  // Returning would let Qt abort the process. _exit does not flush stdio, hence the fflush before
  // it.
  _exit(1);
}

}  // namespace

std::string NoDisplayLine() {
  if (Named("DISPLAY") || Named("WAYLAND_DISPLAY")) return {};
  return "quarrix: no display: set DISPLAY or WAYLAND_DISPLAY, or run it under xvfb-run";
}

DisplayWatch::DisplayWatch() {
  heldMessages = new std::vector<HeldMessage>;
  previousHandler = qInstallMessageHandler(Hold);
}

DisplayWatch::~DisplayWatch() {
  // Restored before the loop, so a message raised during it cannot grow the list being walked.
  qInstallMessageHandler(previousHandler);
  for (const HeldMessage& message : *heldMessages) PassOn(message);
  delete std::exchange(heldMessages, nullptr);
}
