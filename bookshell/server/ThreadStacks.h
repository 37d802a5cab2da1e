#pragma once
// Stacks for the listener's short-lived connection threads, reused from one thread to the
// next. At each thread's end the C library hands the unused part of its own cached stacks back
// to the kernel (an madvise that flushes the TLB on every CPU the process runs on); stacks
// given by the caller are left alone, so a thread per connection stays cheap.

#include <pthread.h>

#include <cstddef>
#include <vector>

// Not thread-safe: the owner serialises Start and Release.
class TThreadStacks {
public:
    TThreadStacks(size_t stackSize, size_t keep) : StackSize(stackSize), Keep(keep) {}
    ~TThreadStacks();
    TThreadStacks(const TThreadStacks&) = delete;
    TThreadStacks& operator=(const TThreadStacks&) = delete;

    // Starts routine(argument) on a pooled stack, which stays the thread's until Release
    // (null when the thread had to take a stack of the C library's). False when no thread
    // could be started.
    bool Start(pthread_t& thread, void* (*routine)(void*), void* argument, void*& stack);
    // Takes back the stack of a thread that has been joined (or never started).
    void Release(void* stack);

private:
    size_t StackSize;
    size_t Keep;  // free stacks kept mapped; more are unmapped
    std::vector<void*> Free;
    bool OwnStacks = true;
};
