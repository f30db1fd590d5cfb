/*
 * Loads a library for as long as an object lives and reaches its exports by name, looking them up
 * on each call. A failed load, a missing export or a refused object throws, so callers get a
 * usable result or an exception.
 */
#include "tests/support/library.h"

#include "tools/windows_text.h"

#include <stdexcept>

namespace {

void Require(bool condition, const char* failure) {
    if (!condition) {
        throw std::runtime_error(failure);
    }
}

template <class Function>
Function Export(HMODULE module, const char* name) {
    const FARPROC address = GetProcAddress(module, name);
    Require(address, "an export is missing");
    // The detour through void (*)() keeps GCC from warning about a cast between unlike function
    // types.
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(address));
}

} // namespace

std::filesystem::path Library::BuiltPath() {
    return ProgramFolder() / LIBRARY_FILE_NAME;
}

Library::Library(const std::filesystem::path& path) : m_module(LoadLibraryW(path.c_str())) {
    // When this throws, the destructor does not run, so FreeLibrary never sees a null module.
    Require(m_module, "the library does not load");
}

Library::~Library() {
    FreeLibrary(m_module);
}

const IMAGE_NT_HEADERS& Library::Headers() const {
    return *At<IMAGE_NT_HEADERS>(At<IMAGE_DOS_HEADER>(0)->e_lfanew);
}

HRESULT Library::GetClassObject(REFCLSID clsid, REFIID iid, void** result) const {
    return Export<LPFNGETCLASSOBJECT>(m_module, "DllGetClassObject")(clsid, iid, result);
}

HRESULT Library::Call(const char* name) const {
    return Export<HRESULT(WINAPI*)()>(m_module, name)();
}

ComPtr<IClassFactory> Library::Factory(REFCLSID clsid) const {
    ComPtr<IClassFactory> factory;
    Require(GetClassObject(clsid, IID_PPV_ARGS(&factory)) == S_OK, "no class object");
    return factory;
}

ComPtr<IContextMenu> Library::Handler(REFCLSID clsid) const {
    ComPtr<IContextMenu> handler;
    Require(Factory(clsid)->CreateInstance(nullptr, IID_PPV_ARGS(&handler)) == S_OK, "no handler");
    return handler;
}
