#pragma once

#include <unknwn.h>

// Trades the reference that a new object was made with for the interface the caller asked for.
// If the object lacks that interface, this destroys it.
template <class Object>
HRESULT HandOut(Object* object, REFIID riid, void** ppv) noexcept {
    const HRESULT hr = object->QueryInterface(riid, ppv);
    object->Release();
    return hr;
}
