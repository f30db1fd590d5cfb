#pragma once

#include <windows.h>

#include <memory>
#include <type_traits>

template <class Handle, auto Close>
struct HandleCloser {
    void operator()(Handle handle) const noexcept { Close(handle); }
};

// Owns a handle and passes it to Close when it goes out of scope.
template <class Handle, auto Close>
using Unique = std::unique_ptr<std::remove_pointer_t<Handle>, HandleCloser<Handle, Close>>;

using UniqueBitmap = Unique<HBITMAP, DeleteObject>;
using UniqueHandle = Unique<HANDLE, CloseHandle>;
using UniqueKey = Unique<HKEY, RegCloseKey>;
