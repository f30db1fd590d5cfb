#pragma once

#include "menu/drop_list.h"
#include "server/handles.h"
#include "server/vpx_type.h"

#include <shlobj.h>

#include <string_view>
#include <vector>

using PathList = std::vector<std::wstring_view>;

// The object behind one menu entry. The host hands it the selection, asks it for its entry and,
// if the user picks that, invokes it.
class FileContextMenuExt final : public IShellExtInit, public IContextMenu {
public:
    explicit FileContextMenuExt(VpxType type) noexcept;
    FileContextMenuExt(const FileContextMenuExt&) = delete;
    FileContextMenuExt& operator=(const FileContextMenuExt&) = delete;

    // IUnknown
    IFACEMETHODIMP QueryInterface(REFIID riid, void** ppv) noexcept override;
    IFACEMETHODIMP_(ULONG) AddRef() noexcept override;
    IFACEMETHODIMP_(ULONG) Release() noexcept override;

    // IShellExtInit
    IFACEMETHODIMP Initialize(PCIDLIST_ABSOLUTE pidlFolder, IDataObject* pdtobj,
                              HKEY hkeyProgID) noexcept override;

    // IContextMenu
    IFACEMETHODIMP QueryContextMenu(HMENU hmenu, UINT indexMenu, UINT idCmdFirst, UINT idCmdLast,
                                    UINT uFlags) noexcept override;
    IFACEMETHODIMP InvokeCommand(CMINVOKECOMMANDINFO* pici) noexcept override;
    IFACEMETHODIMP GetCommandString(UINT_PTR idCmd, UINT uType, UINT* pReserved, CHAR* pszName,
                                    UINT cchMax) noexcept override;

private:
    struct Texts {
        PCWSTR caption;
        PCSTR verbA;
        PCWSTR verbW; // doubles as the verb name and the help text
    };

    // All that differs between Encrypt, Share and Decrypt.
    struct Kind {
        VpxType type;
        PathList FileContextMenuExt::*paths;
        PCWSTR operationSwitch;
        Texts chinese;
        Texts english;
        PCWSTR FileContextMenuExt::*caption;
        PCSTR FileContextMenuExt::*verbA;
        PCWSTR FileContextMenuExt::*verbW;
        PCWSTR FileContextMenuExt::*nameW;
        PCWSTR FileContextMenuExt::*helpW;
    };
    static const Kind kKinds[3];

    // The handler's only command, counted from the first identifier that the host allots it.
    static constexpr UINT kCommandOffset = 0;

    ~FileContextMenuExt();

    void ChooseTexts() noexcept;
    const Kind& CurrentKind() const noexcept;
    void AppendPaths(PathText paths);
    bool AcceptCommand(const CMINVOKECOMMANDINFO& request) noexcept;
    bool SwitchKind(PCWSTR verb) noexcept;
    HRESULT StartMainApplication() const;

    LONG m_refCount = 1;

    // The lists point into these, one for each selection read. A string for every entry would
    // cost the host two allocations and two copies for each path of a large selection.
    std::vector<PathText> m_pathTexts;
    PathList m_allPaths;
    PathList m_encryptedPaths;
    PathList m_plainPaths;

    PCWSTR m_encryptCaption = nullptr;
    UniqueBitmap m_menuBitmap; // shown by every kind; null if it could not be loaded
    PCSTR m_encryptVerbA = nullptr;
    PCWSTR m_encryptVerbW = nullptr;
    PCWSTR m_encryptNameW = nullptr;
    PCWSTR m_encryptHelpW = nullptr;

    PCWSTR m_shareCaption = nullptr;
    PCSTR m_shareVerbA = nullptr;
    PCWSTR m_shareVerbW = nullptr;
    PCWSTR m_shareNameW = nullptr;
    PCWSTR m_shareHelpW = nullptr;

    PCWSTR m_decryptCaption = nullptr;
    PCSTR m_decryptVerbA = nullptr;
    PCWSTR m_decryptVerbW = nullptr;
    PCWSTR m_decryptNameW = nullptr;
    PCWSTR m_decryptHelpW = nullptr;

    VpxType m_type;
};
