#pragma once

#include <windows.h>

inline HINSTANCE g_moduleHandle = nullptr;

// Class objects, handler objects and server locks: whatever must keep the library loaded.
inline volatile LONG g_liveObjectCount = 0;

inline void AddLiveObject() noexcept {
    InterlockedIncrement(&g_liveObjectCount);
}

inline void RemoveLiveObject() noexcept {
    InterlockedDecrement(&g_liveObjectCount);
}
