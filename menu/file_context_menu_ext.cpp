/*
 * Builds, identifies and destroys the menu handler object. The constructor counts it as live,
 * picks the texts of every kind and loads the menu bitmap. The reference count starts at one, so
 * the creator owns the first reference, and the Release that brings it to zero deletes the object.
 */
#include "menu/file_context_menu_ext.h"

#include "resources/resource_ids.h"
#include "server/module_state.h"

#include <shlwapi.h>

FileContextMenuExt::FileContextMenuExt(VpxType type) noexcept : m_type(type) {
    AddLiveObject();
    ChooseTexts();
    m_menuBitmap.reset(
        static_cast<HBITMAP>(LoadImageW(g_moduleHandle, MAKEINTRESOURCEW(IDB_MENU), IMAGE_BITMAP, 0,
                                        0, LR_DEFAULTSIZE | LR_LOADTRANSPARENT)));
}

FileContextMenuExt::~FileContextMenuExt() {
    m_menuBitmap.reset();
    RemoveLiveObject();
}

IFACEMETHODIMP FileContextMenuExt::QueryInterface(REFIID riid, void** ppv) noexcept {
    // The first entry also answers for IUnknown, and so is the object's identity.
    static const QITAB interfaces[] = {
        {&IID_IContextMenu, static_cast<int>(OFFSETOFCLASS(IContextMenu, FileContextMenuExt))},
        {&IID_IShellExtInit, 0},
        {},
    };
    return QISearch(this, interfaces, riid, ppv);
}

IFACEMETHODIMP_(ULONG) FileContextMenuExt::AddRef() noexcept {
    return InterlockedIncrement(&m_refCount);
}

IFACEMETHODIMP_(ULONG) FileContextMenuExt::Release() noexcept {
    const LONG count = InterlockedDecrement(&m_refCount);
    if (count == 0) {
        delete this;
    }
    // Returned from the local copy, since m_refCount is gone once the object has been deleted.
    return count;
}
