// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The application-wide busy cursor. Every run's start shows it and every
// run's end takes it away, without counting: with two searches under way the
// first to end already restores the normal cursor. Qt stacks override
// cursors, so this sets one only when none is set and removes one only when
// one is set.
void SetApplicationBusyCursor(bool busy);
