// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The search window's top panel, fitted to its texts.
//
// The form gives every control of the top panel a place and a size in
// pixels at 96 dots per inch, for its English texts in an 8-point font. A
// longer translation, a larger font or a scaled screen may need more: then
// the control grows to its text, what stands to its right or below it moves
// along, the panel grows taller, and the window will not become narrower
// than its widest line needs. Where nothing needs more, every place and size
// is the form's own.
//
// The end date and time pickers are the exception the other way: at the
// smallest width of the window the form's pickers would reach under the
// options panel, so they narrow to end short of it, never narrower than
// their text.
class Tfrm_dax;

struct TopPanelFit {
  int Height = 0;         // of the top panel
  int OptionsWidth = 0;   // of the options panel
  int SmallestWidth = 0;  // of the window's client area
  int OptionsBottom = 0;  // of the controls that lie over the animation, shown
  int StatusBarHeight = 0;
};

// Measures the controls' texts at their current fonts.
TopPanelFit MeasureTopPanel(const Tfrm_dax& form);

// Places the controls of the top panel, whose own place and that of the
// options panel are set already.
void PlaceTopPanel(Tfrm_dax& form, const TopPanelFit& fit);
