// Decides whether an invoked command is this handler's, and answers questions about it.

#include "menu/file_context_menu_ext.h"

#include "server/results.h"

#include <shlwapi.h>
#include <strsafe.h>

#include <algorithm>
#include <string_view>

namespace {

// The extended form of a wide request; null for an 8-bit one.
const CMINVOKECOMMANDINFOEX* AsWideRequest(const CMINVOKECOMMANDINFO& request) {
    const bool wide =
        request.cbSize == sizeof(CMINVOKECOMMANDINFOEX) && (request.fMask & CMIC_MASK_UNICODE);
    return wide ? reinterpret_cast<const CMINVOKECOMMANDINFOEX*>(&request) : nullptr;
}

// Ignores the case of ASCII letters only. lstrcmpiA would decode the bytes in the system's code
// page, and where that is UTF-8 all three Chinese verbs decode to the same text.
bool IsSameVerb(std::string_view left, std::string_view right) {
    const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; };
    return std::ranges::equal(left, right, {}, upper, upper);
}

HRESULT CopyText(PCWSTR text, CHAR* buffer, UINT capacity) {
    return buffer ? StringCchCopyW(reinterpret_cast<PWSTR>(buffer), capacity, text) : E_INVALIDARG;
}

} // namespace

IFACEMETHODIMP FileContextMenuExt::InvokeCommand(CMINVOKECOMMANDINFO* pici) noexcept {
    if (!pici) {
        return E_INVALIDARG;
    }
    if (!AcceptCommand(*pici)) {
        return E_FAIL; // lets the host try the next handler
    }
    return CatchOutOfMemory([this] { return StartMainApplication(); });
}

// A verb member holds either a text or an offset. The whole pointer tells which: a 64-bit address
// can look like an offset in its low 32 bits.
bool FileContextMenuExt::AcceptCommand(const CMINVOKECOMMANDINFO& request) noexcept {
    const CMINVOKECOMMANDINFOEX* wide = AsWideRequest(request);
    if (wide && !IS_INTRESOURCE(wide->lpVerbW)) {
        return SwitchKind(wide->lpVerbW);
    }
    if (!wide && !IS_INTRESOURCE(request.lpVerb)) {
        // No switch of kind here, so another kind's verb would run the wrong operation.
        return IsSameVerb(request.lpVerb, this->*CurrentKind().verbA);
    }
    return request.lpVerb == MAKEINTRESOURCEA(kCommandOffset);
}

// Turns the handler, for good, into the kind that the verb names, if it names one.
bool FileContextMenuExt::SwitchKind(PCWSTR verb) noexcept {
    for (const Kind& kind : kKinds) {
        if (StrCmpIW(verb, this->*kind.verbW) == 0) {
            m_type = kind.type;
            return true;
        }
    }
    return false;
}

IFACEMETHODIMP FileContextMenuExt::GetCommandString(UINT_PTR idCmd, UINT uType, UINT* /*pReserved*/,
                                                    CHAR* pszName, UINT cchMax) noexcept {
    if (idCmd != kCommandOffset) {
        return E_INVALIDARG;
    }
    switch (uType) {
    case GCS_VERBW:
        return CopyText(this->*CurrentKind().nameW, pszName, cchMax);
    case GCS_HELPTEXTW:
        return CopyText(this->*CurrentKind().helpW, pszName, cchMax);
    case GCS_VALIDATEA:
    case GCS_VALIDATEW:
        return S_OK;
    default:
        return E_NOTIMPL; // success would have the caller read a buffer we never filled
    }
}
