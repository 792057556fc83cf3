#pragma once

#include <memory>
#include <mutex>

// A parser's buffers for a 2 MB page come to megabytes; made afresh for every
// answer, the system hands them over page by page, and those page faults
// cost more than the reading itself. The parser of the last text is kept for
// the next one, unless it has grown for an unusually large answer, so what
// stays in memory is bounded.
template <typename Parser> class SpareParser
{
public:
    std::unique_ptr<Parser> take()
    {
        const std::lock_guard lock(mutex_);
        return spare_ ? std::move(spare_) : std::make_unique<Parser>();
    }

    void giveBack(std::unique_ptr<Parser> parser)
    {
        if (!parser || parser->capacity() > largestKeptCapacity)
            return;
        const std::lock_guard lock(mutex_);
        if (!spare_)
            spare_ = std::move(parser);
    }

private:
    static constexpr size_t largestKeptCapacity = size_t(8) << 20;
    std::mutex mutex_;
    std::unique_ptr<Parser> spare_;
};
