// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How the bytes of a result line or a status text become characters on screen.
#include <QString>

#include <string_view>

// A line that is valid UTF-8 shows as UTF-8; any other line shows byte by
// byte as Latin-1, so no byte is ever dropped or turned into a replacement
// mark. Characters that would split the line into several paragraphs of a
// text view (a newline inside a file name, say) become line breaks within it,
// so that one result line stays one paragraph.
QString ShownText(std::string_view bytes);

// The characters of the line as ShownText reads them, line breaks and all:
// ShownText differs from it only in those, character for character.
QString DecodedText(std::string_view bytes);

// Whether the line's bytes are its own UTF-8 text; if not, each byte is a
// Latin-1 character.
bool IsUtf8(std::string_view bytes);
