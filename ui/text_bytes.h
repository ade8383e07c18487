// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the user typed, as the bytes the engine compares: UTF-8, as the file
// system's names and most files are.
#include <QByteArray>
#include <QString>

#include <cstddef>
#include <string>

inline std::string Utf8Bytes(const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  return std::string(utf8.constData(), static_cast<std::size_t>(utf8.size()));
}
