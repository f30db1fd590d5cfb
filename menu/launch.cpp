// Starts Vorpex.exe on the handler's paths.

#include "menu/file_context_menu_ext.h"

#include "registration/file_type.h"
#include "server/results.h"

#include <algorithm>
#include <string>

namespace {

using ApplicationPath = wchar_t[1024];

// The application is whichever program supplies the icon of encrypted files.
HRESULT FindApplication(ApplicationPath& l_strVorpexPath) {
    HKEY hKey = nullptr;
    LSTATUS status = RegOpenKeyExW(HKEY_CLASSES_ROOT, kDefaultIconKey, 0, KEY_READ, &hKey);
    if (status != ERROR_SUCCESS) {
        return HRESULT_FROM_WIN32(status);
    }
    const UniqueKey key(hKey);

    // Only half of the buffer is offered, so its zeros end even a value stored without one.
    std::ranges::fill(l_strVorpexPath, L'\0');
    DWORD l_strPathLen = sizeof l_strVorpexPath / 2;
    status = RegQueryValueExW(hKey, nullptr, nullptr, nullptr,
                              reinterpret_cast<BYTE*>(l_strVorpexPath), &l_strPathLen);
    if (status == ERROR_SUCCESS && l_strVorpexPath[0] == L'\0') {
        status = ERROR_FILE_NOT_FOUND;
    }
    return HRESULT_FROM_WIN32(status);
}

// The application's format has no escapes: such a path could add files or switches of its own.
bool BreaksCommandLine(std::wstring_view path) {
    return path.find_first_of(L"\"|") != std::wstring_view::npos;
}

// The application expects no program name in front.
std::wstring CommandLine(const PathList& paths, PCWSTR operationSwitch) {
    std::wstring l_strFiles = L"\"";
    for (auto ite = paths.begin(); ite != paths.end(); ++ite) {
        if (ite != paths.begin()) {
            l_strFiles += L'|';
        }
        l_strFiles += *ite;
    }
    l_strFiles += L'"';
    return L"-f" + l_strFiles + operationSwitch;
}

} // namespace

HRESULT FileContextMenuExt::StartMainApplication() const {
    const Kind& kind = CurrentKind();
    const PathList& paths = this->*kind.paths;
    if (std::ranges::any_of(paths, BreaksCommandLine)) {
        return E_INVALIDARG;
    }

    ApplicationPath l_strVorpexPath;
    if (const HRESULT hr = FindApplication(l_strVorpexPath); FAILED(hr)) {
        return hr;
    }

    std::wstring l_strParameters = CommandLine(paths, kind.operationSwitch);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(l_strVorpexPath, l_strParameters.data(), nullptr, nullptr, FALSE,
                        NORMAL_PRIORITY_CLASS, nullptr, nullptr, &si, &pi)) {
        return LastErrorResult();
    }
    const UniqueHandle process(pi.hProcess);
    const UniqueHandle thread(pi.hThread);
    return S_OK;
}
