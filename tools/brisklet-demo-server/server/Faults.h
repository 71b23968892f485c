#pragma once
// Ways the content servers can be told to misbehave, so tests can watch the app cope.

#include <cstdint>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/base/Result.h"

namespace brisklet {

struct Faults {
    std::uint64_t slowBytesPerSecond =
        0;                          // 0: full speed; else package bodies trickle at this rate
    bool dropHalfway = false;       // close the connection after half of a package body
    std::int64_t lengthOffset = 0;  // announce Content-Length this many bytes off the file's
    bool notFound = false;          // answer 404 to every request but the control ones

    bool operator==(const Faults&) const = default;
};

nlohmann::json toJson(const Faults& faults);
// Reads the keys above (missing ones stay off); refuses other input, saying why.
Result<Faults> faultsFromJson(const nlohmann::json& json);

// The switches in force, shared by the worker threads.
class FaultSwitch {
public:
    explicit FaultSwitch(Faults faults) : m_faults(faults) {}

    Faults get() const {
        const std::lock_guard lock(m_mutex);
        return m_faults;
    }
    void set(const Faults& faults) {
        const std::lock_guard lock(m_mutex);
        m_faults = faults;
    }

private:
    mutable std::mutex m_mutex;
    Faults m_faults;
};

}  // namespace brisklet
