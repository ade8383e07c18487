// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Gives the memory that the program has freed back to the system.
//
// A big search leaves hundreds of megabytes of freed lines behind when its
// pane is emptied or its window closes. The C library keeps freed memory for
// reuse, and it returns only a free stretch at the very top of its heap, so
// one small block allocated after the lines (another window's, say) keeps
// the whole stretch below it resident. This hands every free page back.
void GiveFreedMemoryBack();
