// Plays Explorer, since Wine's own file menu loads no handlers. It knows nothing of Vorpex: it
// finds its handlers in the registry.

#include "server/handles.h"
#include "tools/windows_text.h"

#include <shlobj.h>
#include <wrl/client.h>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <stdexcept>
#include <vector>

using Microsoft::WRL::ComPtr;

namespace {

constexpr char kUsage[] = R"(usage: menu_host list PATH...      print the entries, one on a line
       menu_host choose N PATH...  invoke the Nth entry, counting from 1
       menu_host popup PATH...     show the menu, and invoke what is picked
       menu_host open PATH         open a file, as a double-click does
)";

using Paths = std::vector<std::filesystem::path>;

// Turns a failure into an exception, which wmain reports before it returns 1. Success codes other
// than S_OK pass, which Add relies on, as QueryContextMenu returns a number in its result. E_FAIL
// reads 0x80004005 in the message.
void Check(HRESULT hr, const std::string& step) {
    if (FAILED(hr)) {
        char code[16];
        std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(hr));
        throw std::runtime_error(step + " failed with " + code);
    }
}

// The keys below HKEY_CLASSES_ROOT whose handlers apply to one item.
std::vector<std::wstring> TypesOf(const std::filesystem::path& path) {
    if (is_directory(path)) {
        return {L"Directory"};
    }
    std::vector<std::wstring> types{L"*"};
    wchar_t progId[MAX_PATH];
    DWORD size = sizeof progId;
    // The default value of the extension's key names the file type. If there is none, or it does
    // not fit the buffer, only the "*" handlers apply.
    if (path.has_extension() &&
        RegGetValueW(HKEY_CLASSES_ROOT, path.extension().c_str(), nullptr, RRF_RT_REG_SZ, nullptr,
                     progId, &size) == ERROR_SUCCESS) {
        types.emplace_back(progId);
    }
    return types;
}

// A type without handlers adds nothing. A class already found under another type or path is not
// added again, so its entries appear once.
void AddHandlersOf(const std::wstring& type, std::vector<CLSID>& classes) {
    HKEY handlers = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, (type + L"\\shellex\\ContextMenuHandlers").c_str(), 0,
                      KEY_READ, &handlers) != ERROR_SUCCESS) {
        return;
    }
    const UniqueKey key(handlers);
    wchar_t name[MAX_PATH];
    for (DWORD i = 0; RegEnumKeyW(handlers, i, name, MAX_PATH) == ERROR_SUCCESS; ++i) {
        CLSID clsid;
        if (SUCCEEDED(IIDFromString(name, &clsid)) && std::ranges::count(classes, clsid) == 0) {
            classes.push_back(clsid);
        }
    }
}

// The shell describes a selection as items of one folder, as an Explorer window shows them.
ComPtr<IDataObject> ShellDataObject(const Paths& paths) {
    // Each child identifier in items points into the absolute list it was cut from, so the lists
    // must stay alive until GetUIObjectOf returns.
    std::vector<Unique<PIDLIST_ABSOLUTE, CoTaskMemFree>> owners;
    std::vector<PCUITEMID_CHILD> items;
    for (const auto& path : paths) {
        if (path.parent_path() != paths.front().parent_path()) {
            throw std::runtime_error("the items of a selection must lie in one folder");
        }
        PIDLIST_ABSOLUTE item = nullptr;
        Check(SHParseDisplayName(path.c_str(), nullptr, &item, 0, nullptr),
              "finding " + Narrow(path));
        items.push_back(ILFindLastID(owners.emplace_back(item).get()));
    }
    ComPtr<IShellFolder> folder;
    Check(SHBindToParent(owners.front().get(), IID_PPV_ARGS(&folder), nullptr), "SHBindToParent");
    ComPtr<IDataObject> data;
    Check(folder->GetUIObjectOf(nullptr, static_cast<UINT>(items.size()), items.data(),
                                IID_IDataObject, nullptr, &data),
          "GetUIObjectOf");
    return data;
}

// One menu, filled by the handlers of every item in the selection.
class ContextMenu {
public:
    // Gathers the classes of all paths first, so that each handler is created once and gets the
    // whole selection. Handlers are asked in the order their classes were found.
    explicit ContextMenu(const Paths& paths) {
        std::vector<CLSID> classes;
        for (const auto& path : paths) {
            for (const std::wstring& type : TypesOf(path)) {
                AddHandlersOf(type, classes);
            }
        }
        const ComPtr<IDataObject> data = ShellDataObject(paths);
        for (const CLSID& clsid : classes) {
            Add(clsid, data.Get());
        }
        DropSpareSeparators();
    }

    void List() const {
        for (int i = 0; i < Count(); ++i) {
            if (!IsSeparator(i)) {
                std::puts(Narrow(MenuCaption(m_menu.get(), i)).c_str());
            }
        }
    }

    // Separators do not count: with entry, separator, entry, number 2 picks position 2. A number
    // below 1, such as the 0 that _wtoi gives for text, matches no entry and ends in the
    // exception.
    void Choose(int number) const {
        for (int i = 0; i < Count(); ++i) {
            if (!IsSeparator(i) && --number == 0) {
                return Invoke(GetMenuItemID(m_menu.get(), i));
            }
        }
        throw std::runtime_error("the menu has no such entry");
    }

    void Popup() const {
        const Unique<HWND, DestroyWindow> owner(CreateWindowW(L"STATIC", L"", WS_POPUP, 0, 0, 0, 0,
                                                              nullptr, nullptr, nullptr, nullptr));
        // TPM_RETURNCMD makes the call return the picked identifier instead of posting a message;
        // 0 means that nothing was picked.
        if (const UINT id =
                TrackPopupMenu(m_menu.get(), TPM_RETURNCMD, 20, 20, 0, owner.get(), nullptr)) {
            Invoke(id);
        }
    }

private:
    // Ties a menu identifier to its handler and to the number that handler knows it by, and keeps
    // the handler alive until the menu is gone.
    struct Command {
        ComPtr<IContextMenu> handler;
        UINT offset;
    };

    // Identifiers start at 1 because Popup takes 0 for no choice.
    static constexpr UINT kFirstId = 1;
    static constexpr UINT kLastId = 0x7FFF;

    void Add(REFCLSID clsid, IDataObject* data) {
        ComPtr<IShellExtInit> init;
        Check(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&init)),
              "CoCreateInstance");
        Check(init->Initialize(nullptr, data, nullptr), "Initialize");
        ComPtr<IContextMenu> handler;
        Check(init.As(&handler), "QueryInterface");

        // After 3 commands the next handler starts at 4. If it reports 2, indexes 3 and 4 get its
        // offsets 0 and 1, and Invoke(5) finds index 4.
        const UINT firstId = kFirstId + static_cast<UINT>(m_commands.size());
        const HRESULT hr =
            handler->QueryContextMenu(m_menu.get(), Count(), firstId, kLastId, CMF_NORMAL);
        Check(hr, "QueryContextMenu");
        // The code is the highest offset used plus one, so offsets the handler skipped get a place
        // too and later indexes still match.
        for (UINT offset = 0; offset < static_cast<UINT>(HRESULT_CODE(hr)); ++offset) {
            m_commands.push_back({handler, offset});
        }
    }

    // Those at either end, and all but one of a run.
    void DropSpareSeparators() const {
        // Going backwards keeps the positions still to visit valid after a removal. From
        // separator, A, separator, separator, B, separator, positions 5, 3 and 0 go, leaving A,
        // separator, B.
        for (int i = Count() - 1; i >= 0; --i) {
            if (IsSeparator(i) && (i == 0 || i == Count() - 1 || IsSeparator(i - 1))) {
                RemoveMenu(m_menu.get(), i, MF_BYPOSITION);
            }
        }
    }

    void Invoke(UINT id) const {
        // at() throws for an identifier outside the table, such as the -1 that GetMenuItemID gives
        // for a submenu.
        const Command& command = m_commands.at(id - kFirstId);
        CMINVOKECOMMANDINFOEX request{};
        request.cbSize = sizeof request;
        request.fMask = CMIC_MASK_UNICODE;
        request.lpVerb = MAKEINTRESOURCEA(command.offset);
        request.lpVerbW = MAKEINTRESOURCEW(command.offset);
        request.nShow = SW_SHOWNORMAL;
        Check(command.handler->InvokeCommand(reinterpret_cast<CMINVOKECOMMANDINFO*>(&request)),
              "InvokeCommand");
    }

    int Count() const { return GetMenuItemCount(m_menu.get()); }
    bool IsSeparator(int position) const {
        return GetMenuState(m_menu.get(), position, MF_BYPOSITION) & MF_SEPARATOR;
    }

    std::vector<Command> m_commands; // in the order of their identifiers
    Unique<HMENU, DestroyMenu> m_menu{CreatePopupMenu()};
};

void Open(PCWSTR path) {
    SHELLEXECUTEINFOW request{};
    request.cbSize = sizeof request;
    // Errors come back as a result instead of a dialog, and the call finishes its work before the
    // process exits.
    request.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
    request.lpFile = path;
    request.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExW(&request)) {
        throw std::runtime_error("the shell cannot open " + Narrow(path));
    }
}

} // namespace

int wmain(int argc, wchar_t** argv) try {
    // Binary mode keeps line feeds from becoming CR LF in the output.
    _setmode(_fileno(stdout), _O_BINARY);
    Check(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), "CoInitializeEx");

    const std::wstring action = argc > 2 ? argv[1] : L"";
    if (action == L"list") {
        // The temporary menu, with its handlers, is destroyed at the end of the statement, before
        // CoUninitialize.
        ContextMenu(Paths(argv + 2, argv + argc)).List();
    } else if (action == L"choose" && argc > 3) {
        ContextMenu(Paths(argv + 3, argv + argc)).Choose(_wtoi(argv[2]));
    } else if (action == L"popup") {
        ContextMenu(Paths(argv + 2, argv + argc)).Popup();
    } else if (action == L"open" && argc == 3) {
        Open(argv[2]);
    } else {
        std::fputs(kUsage, stderr);
        return 2;
    }
    CoUninitialize();
    return 0;
} catch (const std::exception& error) {
    std::fprintf(stderr, "menu_host: %s\n", error.what());
    return 1;
}
