/*
 * Starts threads on stacks it maps itself and reuses, and turns to the C library's stacks for good
 * once a thread cannot be created on one of its own. A mapping is a guard page followed by the
 * usable stack. It leaves the free list in Start and comes back through Release.
 */
#include "bookshell/server/ThreadStacks.h"

#include <sys/mman.h>
#include <unistd.h>

namespace {

size_t GuardSize() { return size_t(::sysconf(_SC_PAGESIZE)); }

}  // namespace

TThreadStacks::~TThreadStacks() {
    // Stacks still out with threads are not tracked here, so they must be released first.
    for (void* stack : Free) ::munmap(stack, GuardSize() + StackSize);
}

bool TThreadStacks::Start(pthread_t& thread, void* (*routine)(void*), void* argument, void*& stack) {
    stack = nullptr;
    pthread_attr_t attributes;
    if (OwnStacks) {
        const size_t guard = GuardSize();
        if (!Free.empty()) {
            stack = Free.back();
            Free.pop_back();
        } else {
            stack = ::mmap(nullptr, guard + StackSize, PROT_READ | PROT_WRITE,
                           MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
            if (stack == MAP_FAILED) return false;
            ::mprotect(stack, guard, PROT_NONE);  // an overflow faults instead of writing below
        }
        pthread_attr_init(&attributes);
        // The thread gets the address above the guard page, while stack keeps the start of the
        // mapping, which munmap needs.
        pthread_attr_setstack(&attributes, static_cast<char*>(stack) + guard, StackSize);
        const bool started = pthread_create(&thread, &attributes, routine, argument) == 0;
        pthread_attr_destroy(&attributes);
        if (started) return true;
        // Refused (a static TLS too large for the stack, say): from now on the library's stacks.
        Release(stack);
        stack = nullptr;
        OwnStacks = false;
    }
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, StackSize);
    const bool started = pthread_create(&thread, &attributes, routine, argument) == 0;
    pthread_attr_destroy(&attributes);
    return started;
}

void TThreadStacks::Release(void* stack) {
    if (!stack) return;
    if (Free.size() < Keep) Free.push_back(stack);
    else ::munmap(stack, GuardSize() + StackSize);
}
