// The matcher in one call, from a message's stream to the answer: what the tests and the fuzz
// target drive it by. The search itself prepares a QueryMatcher once for many messages
// (search/matcher.h).
#pragma once

#include "cabinet/message_file.h"
#include "search/query.h"

namespace search {

enum class MatchMode {
  WholeFile,      // the stream holds a message file; its position does not matter
  ThreadMessage,  // the stream stands at a message record of a thread file
};

// True when the message satisfies the query, as a QueryMatcher of it answers. In
// thread-message mode the stream is left at the next message record, whatever the answer; in
// whole-file mode its position afterwards is not specified.
bool MatchRecord(const QueryList& query, cabinet::MessageStream& stream, MatchMode mode);

}  // namespace search
