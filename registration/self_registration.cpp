// The two exports that regsvr32 calls. Both go on after a failure and return the first one.

#include "registration/file_type.h"
#include "registration/handler_keys.h"
#include "server/class_ids.h"
#include "server/module_state.h"
#include "server/results.h"

#include <olectl.h>

#include <span>

namespace {

struct HandlerClass {
    CLSID clsid;
    PCWSTR friendlyName;
    PCWSTR handlerName;
    std::span<const PCWSTR> fileTypes;
};

constexpr PCWSTR kFilesAndFolders[] = {L"*", L"Directory"};
constexpr PCWSTR kFiles[] = {L"*"};
constexpr PCWSTR kEncryptedFiles[] = {kEncryptedFileType};

constexpr HandlerClass kHandlerClasses[] = {
    {CLSID_VorpexEncrypt, L"VorpexFileEncryptMenuHandler", L"VorpexFileEncryptMenuHandler",
     kFilesAndFolders},
    // "Sharet" is the class's published name; do not correct it.
    {CLSID_VorpexShare, L"VorpexFileSharetMenuHandler", L"VorpexFileShareMenuHandler", kFiles},
    {CLSID_VorpexDecrypt, L"VorpexFileDecryptMenuHandler", L"VorpexFileDecryptMenuHandler",
     kEncryptedFiles},
};

HRESULT GetLibraryPath(wchar_t (&szModule)[MAX_PATH]) {
    const DWORD length = GetModuleFileNameW(g_moduleHandle, szModule, MAX_PATH);
    if (length == 0) {
        return LastErrorResult();
    }
    // A full buffer means that the path was cut short.
    return length < MAX_PATH ? S_OK : HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER);
}

} // namespace

STDAPI DllRegisterServer() {
    wchar_t szModule[MAX_PATH];
    if (const HRESULT hr = GetLibraryPath(szModule); FAILED(hr)) {
        return hr;
    }

    FirstFailure outcome;
    // First, so that the Decrypt handler lands under our ProgID.
    outcome.Add(RegisterEncryptedFileType(szModule));
    for (const HandlerClass& handler : kHandlerClasses) {
        const HRESULT hr =
            RegisterHandlerClass(szModule, handler.clsid, handler.friendlyName, L"Apartment");
        outcome.Add(hr);
        if (FAILED(hr)) {
            continue; // the shell must not be sent to a class that COM cannot create
        }
        for (const PCWSTR fileType : handler.fileTypes) {
            outcome.Add(RegisterMenuHandlerKey(fileType, handler.clsid, handler.handlerName));
        }
    }
    return outcome.Result();
}

// The file type stays: stored files open through it for as long as the application is installed.
STDAPI DllUnregisterServer() {
    // A copy that could not have registered itself leaves the installed one alone.
    wchar_t szModule[MAX_PATH];
    if (const HRESULT hr = GetLibraryPath(szModule); FAILED(hr)) {
        return hr;
    }

    FirstFailure outcome;
    for (const HandlerClass& handler : kHandlerClasses) {
        for (const PCWSTR fileType : handler.fileTypes) {
            outcome.Add(UnregisterMenuHandlerKey(fileType, handler.clsid));
        }
    }
    for (const HandlerClass& handler : kHandlerClasses) {
        outcome.Add(UnregisterHandlerClass(handler.clsid));
    }
    return outcome.Result();
}
