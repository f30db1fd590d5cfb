// The texts, the paths and the command-line switch of each handler kind.

#include "menu/file_context_menu_ext.h"

#include <algorithm>

// The Chinese 8-bit verbs are spelled as bytes: they are code page 936 on every system.
constinit const FileContextMenuExt::Kind FileContextMenuExt::kKinds[] = {
    {
        .type = TypeEncrypt,
        .paths = &FileContextMenuExt::m_plainPaths,
        .operationSwitch = LR"( -e" ")",
        .chinese = {L"&Vorpex加密", "Vorpex\xBC\xD3\xC3\xDC", L"Vorpex加密"},
        .english = {L"Vorpex Encrypt", "Vorpex Encrypt", L"Vorpex Encrypt"},
        .caption = &FileContextMenuExt::m_encryptCaption,
        .verbA = &FileContextMenuExt::m_encryptVerbA,
        .verbW = &FileContextMenuExt::m_encryptVerbW,
        .nameW = &FileContextMenuExt::m_encryptNameW,
        .helpW = &FileContextMenuExt::m_encryptHelpW,
    },
    {
        .type = TypeShare,
        .paths = &FileContextMenuExt::m_allPaths,
        .operationSwitch = LR"( -s" ")",
        .chinese = {L"&Vorpex密享", "Vorpex\xC3\xDC\xCF\xED", L"Vorpex密享"},
        .english = {L"Vorpex Share", "Vorpex Share", L"Vorpex Share"},
        .caption = &FileContextMenuExt::m_shareCaption,
        .verbA = &FileContextMenuExt::m_shareVerbA,
        .verbW = &FileContextMenuExt::m_shareVerbW,
        .nameW = &FileContextMenuExt::m_shareNameW,
        .helpW = &FileContextMenuExt::m_shareHelpW,
    },
    {
        .type = TypeDecrypt,
        .paths = &FileContextMenuExt::m_encryptedPaths,
        .operationSwitch = LR"( -d" ")",
        .chinese = {L"&Vorpex解密", "Vorpex\xBD\xE2\xC3\xDC", L"Vorpex解密"},
        .english = {L"Vorpex Decrypt", "Vorpex Decrypt", L"Vorpex Decrypt"},
        .caption = &FileContextMenuExt::m_decryptCaption,
        .verbA = &FileContextMenuExt::m_decryptVerbA,
        .verbW = &FileContextMenuExt::m_decryptVerbW,
        .nameW = &FileContextMenuExt::m_decryptNameW,
        .helpW = &FileContextMenuExt::m_decryptHelpW,
    },
};

// Fills the text members of all three kinds, not just the handler's own, because SwitchKind
// compares a verb with each kind's and may change m_type later. The members point at string
// literals, so nothing is copied or freed.
void FileContextMenuExt::ChooseTexts() noexcept {
    constexpr LCID kEnglishUnitedStates = 1033;
    // Only the exact locale 1033 gets the English texts. British English, 2057, gets the Chinese
    // ones like every other locale.
    const bool english = GetUserDefaultLCID() == kEnglishUnitedStates;
    for (const Kind& kind : kKinds) {
        const Texts& texts = english ? kind.english : kind.chinese;
        // Each row names its target members: for the Encrypt row, this->*kind.caption is
        // m_encryptCaption, so the loop needs no branch by kind.
        this->*kind.caption = texts.caption;
        this->*kind.verbA = texts.verbA;
        this->*kind.verbW = texts.verbW;
        this->*kind.nameW = texts.verbW;
        this->*kind.helpW = texts.verbW;
    }
}

// Looks the row up by m_type on every call, so once SwitchKind has changed m_type, the next call
// gives the new kind's paths, switch and texts. A Share handler invoked with the wide verb "Vorpex
// Encrypt" on an English system therefore runs with m_plainPaths and the -e switch.
const FileContextMenuExt::Kind& FileContextMenuExt::CurrentKind() const noexcept {
    // Every enumerator of VpxType has a row.
    return *std::ranges::find(kKinds, m_type, &Kind::type);
}
