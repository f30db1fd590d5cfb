// Puts the handler's entry into the host's menu.

#include "menu/file_context_menu_ext.h"

#include "server/results.h"

#include <algorithm>
#include <span>

namespace {

HRESULT InsertAllOrNone(HMENU hmenu, UINT indexMenu, std::span<const MENUITEMINFOW> items) {
    // A position past the end appends, and taking items out again needs their real place.
    const UINT first = std::min(indexMenu, static_cast<UINT>(GetMenuItemCount(hmenu)));

    for (UINT inserted = 0; inserted < items.size(); ++inserted) {
        if (!InsertMenuItemW(hmenu, first + inserted, TRUE, &items[inserted])) {
            const HRESULT hr = LastErrorResult();
            // After a failure our identifier goes to the next handler, whose command a leftover
            // entry would then run.
            for (UINT i = 0; i < inserted; ++i) {
                RemoveMenu(hmenu, first, MF_BYPOSITION);
            }
            return hr;
        }
    }
    return S_OK;
}

} // namespace

IFACEMETHODIMP FileContextMenuExt::QueryContextMenu(HMENU hmenu, UINT indexMenu, UINT idCmdFirst,
                                                    UINT /*idCmdLast*/, UINT uFlags) noexcept {
    const Kind& kind = CurrentKind();
    if ((this->*kind.paths).empty() || (uFlags & CMF_DEFAULTONLY)) {
        return S_OK;
    }

    MENUITEMINFOW sep1{};
    sep1.cbSize = sizeof sep1;
    sep1.fMask = MIIM_TYPE;
    sep1.fType = MFT_SEPARATOR;
    const MENUITEMINFOW sep = sep1;

    MENUITEMINFOW mii{};
    mii.cbSize = sizeof mii;
    mii.fMask = MIIM_FTYPE | MIIM_BITMAP | MIIM_STRING | MIIM_ID | MIIM_STATE;
    mii.fType = MFT_STRING;
    mii.fState = MFS_ENABLED;
    mii.wID = idCmdFirst + kCommandOffset;
    mii.dwTypeData = const_cast<PWSTR>(this->*kind.caption);
    mii.hbmpItem = m_menuBitmap.get();

    const MENUITEMINFOW items[] = {sep1, mii, sep};
    const HRESULT hr = InsertAllOrNone(hmenu, indexMenu, items);
    return FAILED(hr) ? hr : MAKE_HRESULT(SEVERITY_SUCCESS, 0, kCommandOffset + 1);
}
