#pragma once
// Something a routine can wait on until it completes (a fetch, for one). The engine polls
// isDone() once per frame after the frame hooks; it never completes a wait inline.

namespace brisklet {

class Completion {
public:
    virtual ~Completion() = default;
    virtual bool isDone() const = 0;  // true once the work has finished, successfully or not
};

}  // namespace brisklet
