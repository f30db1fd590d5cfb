/*
 * Finds entries in the library's import table and swaps the addresses they hold, so that calls the
 * library makes through them reach a replacement. A Redirection looks up its slot by name, keeps
 * the address it found there and writes it back on destruction. ExhaustedHeap holds three of
 * these, whose replacements draw on one shared allowance.
 */
#include "tests/support/redirect.h"

#include <cstdlib>
#include <stdexcept>
#include <utility>

namespace {

ULONG_PTR* SlotOf(const Library& library, const std::string& name) {
    for (const Import& entry : Imports(library)) {
        if (entry.name == name) {
            return entry.slot;
        }
    }
    throw std::runtime_error("the library does not import " + name);
}

// A loaded import table is often read-only, so the page is opened for the write and then gets its
// former protection back.
ULONG_PTR Exchange(ULONG_PTR* slot, ULONG_PTR value) {
    DWORD protection = 0;
    VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &protection);
    const ULONG_PTR previous = std::exchange(*slot, value);
    VirtualProtect(slot, sizeof *slot, protection, &protection);
    return previous;
}

int g_granted = 0;

void* Malloc(size_t size) {
    // With 1 granted, the first call sees 1 and allocates; the next sees 0 and gets null.
    return g_granted-- > 0 ? std::malloc(size) : nullptr;
}

void* Calloc(size_t count, size_t size) {
    return g_granted-- > 0 ? std::calloc(count, size) : nullptr;
}

void* Realloc(void* block, size_t size) {
    return g_granted-- > 0 ? std::realloc(block, size) : nullptr;
}

} // namespace

std::vector<Import> Imports(const Library& library) {
    std::vector<Import> imports;
    auto* dll = library.Directory<IMAGE_IMPORT_DESCRIPTOR>(IMAGE_DIRECTORY_ENTRY_IMPORT);
    for (; dll->Name; ++dll) {
        auto* slot = library.At<ULONG_PTR>(dll->FirstThunk);
        // The loader fills the slots with addresses, so names come from this parallel table, read
        // in step with them.
        for (auto* entry = library.At<ULONG_PTR>(dll->OriginalFirstThunk); *entry; ++entry) {
            const std::string name =
                IMAGE_SNAP_BY_ORDINAL(*entry)
                    ? "#" + std::to_string(IMAGE_ORDINAL(*entry))
                    : library.At<char>(*entry + offsetof(IMAGE_IMPORT_BY_NAME, Name));
            imports.push_back({library.At<char>(dll->Name), name, slot++});
        }
    }
    return imports;
}

Redirection::Redirection(const Library& library, const std::string& name, ULONG_PTR replacement)
    : m_slot(SlotOf(library, name)), m_original(Exchange(m_slot, replacement)) {}

Redirection::~Redirection() {
    Exchange(m_slot, m_original);
}

ExhaustedHeap::ExhaustedHeap(const Library& library, int granted)
    : m_malloc(library, "malloc", reinterpret_cast<ULONG_PTR>(Malloc)),
      m_calloc(library, "calloc", reinterpret_cast<ULONG_PTR>(Calloc)),
      m_realloc(library, "realloc", reinterpret_cast<ULONG_PTR>(Realloc)) {
    g_granted = granted;
}
