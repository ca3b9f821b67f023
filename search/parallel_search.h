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
// Memory: a worker holds only the rows (or formatted bytes) of the chunk in hand until they are
// delivered, and only a few chunks per thread are listed ahead of the one being delivered.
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
