/*
 * Makes context-menu handlers for COM and counts the factory among the objects that keep the
 * library loaded. CreateInstance gives a new handler the factory's kind, and HandOut then trades
 * the creation reference for the requested interface.
 */
#include "server/class_factory.h"

#include "menu/file_context_menu_ext.h"
#include "server/hand_out.h"
#include "server/module_state.h"

#include <shlwapi.h>

#include <new>

ClassFactory::ClassFactory() noexcept {
    AddLiveObject();
}

ClassFactory::~ClassFactory() {
    RemoveLiveObject();
}

IFACEMETHODIMP ClassFactory::QueryInterface(REFIID riid, void** ppv) noexcept {
    static constexpr QITAB interfaces[] = {{&IID_IClassFactory, 0}, {}};
    return QISearch(this, interfaces, riid, ppv);
}

IFACEMETHODIMP_(ULONG) ClassFactory::AddRef() noexcept {
    return InterlockedIncrement(&m_refCount);
}

IFACEMETHODIMP_(ULONG) ClassFactory::Release() noexcept {
    const LONG count = InterlockedDecrement(&m_refCount);
    if (count == 0) {
        delete this;
    }
    // A local copy, since m_refCount is gone once the object has deleted itself.
    return count;
}

IFACEMETHODIMP ClassFactory::CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppv) noexcept {
    if (pUnkOuter) {
        return CLASS_E_NOAGGREGATION;
    }
    auto* handler = new (std::nothrow) FileContextMenuExt(m_type);
    return handler ? HandOut(handler, riid, ppv) : E_OUTOFMEMORY;
}

// Locks share the objects' count, so each TRUE needs its FALSE.
IFACEMETHODIMP ClassFactory::LockServer(BOOL fLock) noexcept {
    if (fLock) {
        AddLiveObject();
    } else {
        RemoveLiveObject();
    }
    return S_OK;
}
