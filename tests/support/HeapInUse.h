#pragma once
// The bytes the heap holds now, as the allocator in use counts them: with AddressSanitizer that is its
// own allocator, not the C library's.
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace testfiles {

inline std::size_t HeapInUse() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

// The most the heap held while this lives, above what it held at the start: a thread looks every
// fraction of a millisecond, for code that gives the test no place of its own to look from. A peak
// shorter than that may pass unseen; what a program holds for a while does not.
class HeapPeak {
public:
    HeapPeak() : start_(HeapInUse()), most_(start_), watcher_([this] {
        while (!stop_.load()) {
            Take();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }) {}
    ~HeapPeak() { Stop(); }
    HeapPeak(const HeapPeak&) = delete;
    HeapPeak& operator=(const HeapPeak&) = delete;

    // The peak's growth over the start, the watch ended (with one last look).
    std::size_t Added() {
        Stop();
        return most_ > start_ ? most_ - start_ : 0;
    }

private:
    void Take() { most_ = std::max(most_, HeapInUse()); }
    void Stop() {
        if (watcher_.joinable()) {
            stop_ = true;
            watcher_.join();
            Take();
        }
    }

    std::size_t start_;
    std::size_t most_;
    std::atomic<bool> stop_{false};
    std::thread watcher_;
};

} // namespace testfiles
