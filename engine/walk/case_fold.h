// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Unicode's simple case folding: one code point to one code point, without
// regard to language (no Turkic dotless i), so "É" and "é", "Σ", "σ" and "ς",
// "K" and the Kelvin sign fold alike. The table is generated from Unicode's
// CaseFolding.txt by scripts/generate-case-fold-table.

#include <vector>

namespace quarrix {

char32_t SimpleCaseFold(char32_t c);

// Every character whose folding is `folded` (itself a folding), `folded`
// first; at most four.
std::vector<char32_t> CharactersFoldingTo(char32_t folded);

}  // namespace quarrix
