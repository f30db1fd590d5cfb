// Everything peculiar to GCC. Its runtime is linked into the library and expects to last as long as
// the process; this file makes it fit to be loaded and unloaded in someone else's.

// GCC 12 takes NtCurrentTeb's segment-relative read for an access through a null pointer.
#pragma GCC diagnostic ignored "-Warray-bounds"

#include "server/handles.h"

#include <winternl.h>

#include <cxxabi.h>
#include <string_view>
#include <utility>

namespace __gnu_cxx {
void __freeres() noexcept;
}

namespace {

// The runtime reserves memory for throwing std::bad_alloc at every load and never gives it back.
const struct EmergencyPoolReleaser {
    ~EmergencyPoolReleaser() { __gnu_cxx::__freeres(); }
} g_emergencyPoolReleaser;

} // namespace

// The runtime keeps each thread's exception state in emulated thread-local storage. That allocates
// at the first throw, aborts the host if it cannot (just when std::bad_alloc is thrown), and never
// returns its TLS slot. The state lives in the image's own TLS section instead, which the loader
// copies for each thread and takes back at unload.

struct __cxxabiv1::__cxa_eh_globals {
    void* caughtExceptions;
    unsigned uncaughtExceptions;
};

extern "C" const IMAGE_TLS_DIRECTORY _tls_used;

[[gnu::section(".tls$")]] static abi::__cxa_eh_globals g_exceptionStateTemplate;

abi::__cxa_eh_globals* abi::__cxa_get_globals() noexcept {
    constexpr int kThreadLocalStoragePointer = 11;
    auto* blocks = static_cast<BYTE**>(NtCurrentTeb()->Reserved1[kThreadLocalStoragePointer]);
    const DWORD index = *reinterpret_cast<const DWORD*>(_tls_used.AddressOfIndex);
    const ULONG_PTR offset =
        reinterpret_cast<ULONG_PTR>(&g_exceptionStateTemplate) - _tls_used.StartAddressOfRawData;
    return reinterpret_cast<__cxa_eh_globals*>(blocks[index] + offset);
}

abi::__cxa_eh_globals* abi::__cxa_get_globals_fast() noexcept {
    return __cxa_get_globals();
}

#ifndef _WIN64

// The 32-bit runtime brings an unwinder of its own, whose start-up needs two corrections. The
// linker's --wrap option routes the calls concerned through here.

namespace {

// Finding the host's libgcc, it would register our frames there, out of its own sight, and our
// first exception would end the host.
HMODULE WINAPI HideHostRuntime(LPCSTR name) {
    HMODULE module = nullptr;
    if (!name || !std::string_view(name).starts_with("libgcc_s")) {
        GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT, name, &module);
    }
    return module;
}

// It never closes the semaphore behind its lock, which is the first that the runtime creates. Only
// a contended lock touches the semaphore, so it can go before the unwinder's own clean-up.
constinit UniqueHandle g_unwinderSemaphore;

HANDLE WINAPI AdoptFirstSemaphore(SECURITY_ATTRIBUTES* security, LONG initial, LONG maximum,
                                  LPCWSTR name) {
    static bool first = true;
    const HANDLE semaphore =
        CreateSemaphoreExW(security, initial, maximum, name, 0, SEMAPHORE_ALL_ACCESS);
    if (std::exchange(first, false)) {
        g_unwinderSemaphore.reset(semaphore);
    }
    return semaphore;
}

} // namespace

auto* g_getModuleHandle asm("___wrap__imp__GetModuleHandleA@4") = HideHostRuntime;
auto* g_createSemaphore asm("___wrap__imp__CreateSemaphoreW@16") = AdoptFirstSemaphore;

#endif
