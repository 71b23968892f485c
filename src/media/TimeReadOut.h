#pragma once
// The players' time read-out: "mm:ss / mm:ss" from float seconds, truncated, no hours field
// (100 minutes read "100:00").

#include <string>

namespace brisklet {

std::string timeReadOut(float positionSeconds, float durationSeconds);

}  // namespace brisklet
