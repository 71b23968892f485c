#pragma once
// The decoding module (decoding/DecodingModule.h), opened on the first video opened or clip
// decoded and kept for the process.

#include "platform/base/Result.h"

namespace brisklet {

class Log;
struct DecodingModule;

// The module, opened on the first call, or why it cannot be (every later call then fails the
// same way).
Result<const DecodingModule*> decodingModule();

// FFmpeg's messages to `log` (nullptr: back to FFmpeg's own printing), from now on if the
// module is open, else from when it opens. LibraryLogRoute's work.
void routeDecodingLog(Log* log);

}  // namespace brisklet
