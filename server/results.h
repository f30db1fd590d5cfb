#pragma once

#include <windows.h>

#include <exception>

// The reason a Windows call has just failed. Never a success code, even if the call gave none.
inline HRESULT LastErrorResult() noexcept {
    const DWORD error = GetLastError();
    return error == ERROR_SUCCESS ? E_FAIL : HRESULT_FROM_WIN32(error);
}

// Runs code that allocates, and keeps its exceptions from the host. Strings and vectors are all
// that throw here, and only when they cannot grow.
template <class Operation>
HRESULT CatchOutOfMemory(Operation operation) noexcept {
    try {
        return operation();
    } catch (const std::exception&) {
        return E_OUTOFMEMORY;
    }
}

// The result of a series of steps that goes on after a failure: the first failure, if any.
class FirstFailure {
public:
    void Add(HRESULT hr) noexcept {
        if (SUCCEEDED(m_result) && FAILED(hr)) {
            m_result = hr;
        }
    }
    HRESULT Result() const noexcept { return m_result; }

private:
    HRESULT m_result = S_OK;
};
