// The content key by one way of taking its stripes, whatever the processor would choose: what the
// tests hold the vector code against, so that every build and processor gives one key.
#pragma once

#include <string_view>

#include "cabinet/message_file.h"

namespace cabinet {

// Whether this build on this processor has `path`.
bool HasHasherPath(HasherPath path);
// KeyOfContent of `bytes` by `path`, which it must have.
ContentKey KeyOfContentBy(HasherPath path, std::string_view bytes);

}  // namespace cabinet
