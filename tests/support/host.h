#pragma once

// What the tests of a handler's operations share.

#include "tests/support/printing.h"
#include "tests/support/redirect.h"
#include "tests/support/scratch_classes.h"
#include "tests/support/selection.h"

#include <utility>

using HandlerPtr = ComPtr<IContextMenu>;

// A real menu, which starts with two entries of the host's own.
class Menu {
public:
    Menu() {
        AppendMenuW(handle, MF_STRING, 1, L"Open");
        AppendMenuW(handle, MF_STRING, 2, L"Properties");
    }
    ~Menu() { DestroyMenu(handle); }
    Menu(const Menu&) = delete;
    Menu& operator=(const Menu&) = delete;

    HRESULT Ask(const HandlerPtr& handler, UINT position = 1, UINT flags = CMF_NORMAL) {
        return handler->QueryContextMenu(handle, position, kFirstId, kFirstId + 10, flags);
    }

    // Such as "Open/-/Properties", with a dash for a separator.
    std::wstring Layout() const {
        std::wstring layout;
        for (int i = 0; i < GetMenuItemCount(handle); ++i) {
            layout += i > 0 ? L"/" : L"";
            layout += GetMenuState(handle, i, MF_BYPOSITION) & MF_SEPARATOR
                          ? L"-"
                          : MenuCaption(handle, i);
        }
        return layout;
    }

    static constexpr UINT kFirstId = 100;
    const HMENU handle = CreatePopupMenu();
};

// An 8-bit request; without a verb, what a host sends when the user picks the entry.
inline HRESULT Invoke(const HandlerPtr& handler, PCSTR verb = nullptr) {
    CMINVOKECOMMANDINFO request{};
    request.cbSize = sizeof request;
    request.lpVerb = verb;
    return handler->InvokeCommand(&request);
}

inline HRESULT InvokeEx(const HandlerPtr& handler, PCSTR verb, PCWSTR verbW,
                        DWORD mask = CMIC_MASK_UNICODE,
                        DWORD size = sizeof(CMINVOKECOMMANDINFOEX)) {
    CMINVOKECOMMANDINFOEX request{};
    request.cbSize = size;
    request.fMask = mask;
    request.lpVerb = verb;
    request.lpVerbW = verbW;
    return handler->InvokeCommand(reinterpret_cast<CMINVOKECOMMANDINFO*>(&request));
}

inline std::wstring CommandString(const HandlerPtr& handler, UINT type) {
    wchar_t text[64] = {};
    CHECK(handler->GetCommandString(0, type, nullptr, reinterpret_cast<char*>(text), 64) == S_OK);
    return text;
}

struct Host : Library {
    HandlerPtr HandlerWith(REFCLSID clsid, const Paths& paths) const {
        HandlerPtr handler = Handler(clsid);
        REQUIRE(Selection(paths).GiveTo(handler) == S_OK);
        return handler;
    }

    void SetApplication(const std::wstring& path) const {
        classes.SetDefault(kApplicationKey, path);
    }

    static constexpr wchar_t kApplicationKey[] = L"Vorpex.vpx\\DefaultIcon";
    ScratchClasses classes;
};

// A host in which starts are recorded instead of made, so that "nothing started" needs no waiting.
struct RecordingHost : Host {
    RecordingHost() { SetApplication(L"C:\\Vorpex.exe"); }

    // The command lines of the starts since the last call; empty if there was none.
    std::wstring Started() { return std::exchange(commandLines, {}); }

    std::wstring Picked(const HandlerPtr& handler) {
        CHECK(Invoke(handler) == S_OK);
        return Started();
    }

    std::wstring application;
    std::wstring commandLines;
    Redirection recorder =
        REDIRECT(*this, CreateProcessW, [this](PCWSTR name, PWSTR line, auto...) {
            application = name;
            commandLines += line;
            return TRUE;
        });
};
