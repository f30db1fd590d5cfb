#pragma once

// Watches or fails the library's platform calls by rewriting its import table. The test program's
// own calls are not affected, so a replacement can pass the call on to the real function.

#include "tests/support/library.h"

#include <optional>
#include <string>
#include <vector>

struct Import {
    std::string dll;
    std::string name; // "#219" for an import by ordinal
    ULONG_PTR* slot;
};

std::vector<Import> Imports(const Library& library);

// Points one import somewhere else for as long as it lives.
class Redirection {
public:
    Redirection(const Library& library, const std::string& name, ULONG_PTR replacement);
    ~Redirection();
    Redirection(const Redirection&) = delete;
    Redirection& operator=(const Redirection&) = delete;

private:
    ULONG_PTR* m_slot;
    ULONG_PTR m_original;
};

template <class Body, class Result, class... Arguments>
Redirection Redirect(const Library& library, const char* name, Result(WINAPI*)(Arguments...),
                     Body body) {
    static std::optional<Body> current;
    struct Thunk {
        static Result WINAPI Call(Arguments... arguments) { return (*current)(arguments...); }
    };
    current.emplace(body);
    return {library, name, reinterpret_cast<ULONG_PTR>(&Thunk::Call)};
}

#define REDIRECT(library, function, ...) Redirect(library, #function, function, __VA_ARGS__)

// Grants the library so many allocations and refuses every later one, as an exhausted heap does.
class ExhaustedHeap {
public:
    explicit ExhaustedHeap(const Library& library, int granted = 0);

private:
    Redirection m_malloc;
    Redirection m_calloc;
    Redirection m_realloc;
};
