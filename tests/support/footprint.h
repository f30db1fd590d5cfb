#pragma once

#include <windows.h>

#include <array>

// What a library can leave behind in the process that hosts it.

inline size_t HeapBytesInUse() {
    std::array<HANDLE, 64> heaps{};
    const DWORD count = GetProcessHeaps(heaps.size(), heaps.data());
    size_t bytes = 0;
    for (DWORD i = 0; i < count; ++i) {
        for (PROCESS_HEAP_ENTRY entry{}; HeapWalk(heaps.at(i), &entry);) {
            bytes += entry.wFlags & PROCESS_HEAP_ENTRY_BUSY ? entry.cbData : 0;
        }
    }
    return bytes;
}

inline size_t FreeTlsSlots() {
    std::array<DWORD, 2048> slots{};
    size_t count = 0;
    while ((slots.at(count) = TlsAlloc()) != TLS_OUT_OF_INDEXES) {
        ++count;
    }
    for (size_t i = 0; i < count; ++i) {
        TlsFree(slots[i]);
    }
    return count;
}

// Tries every likely handle value, since Wine's GetProcessHandleCount always answers 0.
inline size_t OpenHandles() {
    size_t count = 0;
    for (ULONG_PTR value = 4; value < 0x2000; value += 4) {
        DWORD flags = 0;
        count += GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags) ? 1 : 0;
    }
    return count;
}
