// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// FileReadAhead: while the worker searches one file, the files it comes to
// next are already being read in, so that the disk is kept busy with several
// requests instead of one file at a time.
//
// A helper thread follows the worker's walk plan with a walk of its own
// (walk.h), in the same order: it reads each folder's entries before the
// worker does, and has each file the search will open read into the page
// cache (file_warmer.h) by a few threads, a bounded way ahead of the worker:
// so many entries, so many bytes asked for and not yet reached, so many
// folders (read_ahead_limits.h). It reports nothing and the worker never
// waits for it: what the worker shows, and in what order, is what it shows
// without it.
//
// It opens only what the plan has the search open, and never through a link.
// It stops at once on the worker's stop or quit request, and when the
// worker's run is over. Files already in the cache are soon noticed; then
// only one file in a while is looked at, and after a long run of cached ones
// the helper ends, so that a run over cached files pays next to nothing (and
// a run that comes from a cached part of the tree into a cold one goes on
// without it).
//
// The worker's side (the constructor, the two progress calls and Stop) is
// called on the worker's thread only, and never blocks on the helpers: one
// held in a system call by a hung file system is left behind and ends when
// the call does.
#include <atomic>
#include <memory>

#include "engine/read_ahead/ahead_walk.h"
#include "engine/read_ahead/file_warmer.h"
#include "engine/read_ahead/read_ahead_limits.h"
#include "engine/walk/walk_plan.h"

namespace quarrix {

class FileReadAhead : public HelpersAhead {
 public:
  // Starts the helpers. stop and quit are the worker's requests; they are
  // read only until Stop() returns. Throws std::system_error when no thread
  // can be started.
  // sightings: shared with whatever else sees the cache (the look-ahead),
  // so that the helpers end the sooner on a cached tree.
  FileReadAhead(const WalkPlan& plan, std::shared_ptr<FileWarmer> warmer,
                const std::atomic<bool>& stop, const std::atomic<bool>& quit,
                ReadAheadLimits limits = {},
                std::shared_ptr<CacheSightings> sightings = std::make_shared<CacheSightings>());

  // What the helpers share with the worker's side (file_read_ahead.cpp).
  class Shared;
};

}  // namespace quarrix
