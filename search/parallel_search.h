// The search run on several threads, for the command line: folders, and the files of a folder in
// chunks, are searched at once, and the observer sees the same run as with one thread.
//
// Every callback is made on the calling thread, in the order and with the values of
// SearchEngine::Run, with one exception: EnterDirectory is called when a folder is listed, which
// may be before the rows of the folders ahead of it have been delivered. A folder after one that
// cannot be entered is neither listed nor searched, and none of its callbacks is made. The stop
// flag is read after every callback; once it is set (by a callback, a refused row or an open
// error answered with stop) every worker stops at its next file and nothing more is delivered.
//
// An observer with a Formatter has each message formatted on the worker that found it and gets
// AddFormatted in place of AddRow, in the same order.
//
// Memory: the chunks listed ahead of the one being delivered form a window of a few chunks per
// thread (at most 64 files each), and a worker takes a chunk only once it lies within that
// window; a chunk holds the rows (or formatted bytes) of its files until they are delivered. So
// memory is bounded by the threads times (their reading slots and the largest file, and with a
// pack the records of one chunk, which the worker writes into the pack itself) plus the window's
// chunks, however large a folder is.
//
// Threads: no more are started than the descriptors allow (each holds a few) or the system
// starts; the run goes on with those, without a word. A worker out of memory ends the run
// (OutOfMemory) after the rows already delivered.
#pragma once

#include <cstdint>

#include "search/search_engine.h"

namespace search {

// `threads` below 2 runs SearchEngine::Run itself.
SearchOutcome RunInParallel(const SearchRequest& request, int threads, std::int16_t& stopRequested,
                            SearchObserver& observer);

// The number of processors this process may run on (at least 1).
int UsableProcessors();

}  // namespace search
