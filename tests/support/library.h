/*
 * Gives tests two ways into the loaded library: through its exports, for class objects, handlers
 * and the unload answer, and through its mapped image, for the headers and data directories.
 */
#pragma once

#include "server/class_ids.h"

#include <shlobj.h>
#include <wrl/client.h>

#include <filesystem>

using Microsoft::WRL::ComPtr;

// The built library, loaded the way a host loads it.
class Library {
public:
    static std::filesystem::path BuiltPath();

    explicit Library(const std::filesystem::path& path = BuiltPath());
    ~Library();
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    HMODULE Module() const { return m_module; }

    // The module handle is the address the image is mapped at, so a relative address of 0x1000 in
    // a library loaded at 0x10000000 gives 0x10001000.
    template <class T>
    T* At(DWORD_PTR relativeAddress) const {
        return reinterpret_cast<T*>(reinterpret_cast<BYTE*>(m_module) + relativeAddress);
    }
    const IMAGE_NT_HEADERS& Headers() const;
    template <class T>
    T* Directory(int index) const {
        return At<T>(Headers().OptionalHeader.DataDirectory[index].VirtualAddress);
    }

    HRESULT GetClassObject(REFCLSID clsid, REFIID iid, void** result) const;
    // Calls one of the exports that take no arguments.
    HRESULT Call(const char* name) const;
    bool CanUnload() const { return Call("DllCanUnloadNow") == S_OK; }

    ComPtr<IClassFactory> Factory(REFCLSID clsid) const;
    ComPtr<IContextMenu> Handler(REFCLSID clsid) const;

private:
    HMODULE m_module;
};
