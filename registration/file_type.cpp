/*
 * Writes the registry entries that tie .vpx files to the Vorpex.exe in the library's own folder:
 * the extension's ProgID, its icon and its open command.
 */
#include "registration/file_type.h"

#include "registration/classes_root.h"
#include "server/results.h"

#include <string>

HRESULT RegisterEncryptedFileType(PCWSTR modulePath) noexcept {
    static constexpr wchar_t kProgId[] = L"Vorpex.vpx";

    FirstFailure outcome;
    // The lambda records the first three writes itself, so a failure among them is noted ahead of
    // whatever the lambda returns.
    outcome.Add(CatchOutOfMemory([&] {
        std::wstring exePath = modulePath;
        exePath = exePath.substr(0, exePath.rfind(L'\\')) + L"\\Vorpex.exe";

        outcome.Add(WriteClassesRootValue(kEncryptedFileType, nullptr, kProgId));
        outcome.Add(WriteClassesRootValue(kProgId, nullptr, nullptr));
        outcome.Add(WriteClassesRootValue(kDefaultIconKey, nullptr, exePath.c_str()));

        const std::wstring command = L'"' + exePath + L'"' + LR"( -f"%1" -o" ")";
        return WriteClassesRootValue(L"Vorpex.vpx\\Shell\\open\\Command", nullptr, command.c_str());
    }));
    return outcome.Result();
}
