/*
 * Builds the registry paths of a handler class and of its entries under file types, then writes or
 * deletes them through the classes_root functions. ResolveType first turns an extension into the
 * ProgID it names at that moment. So the extension's ProgID must be set before a handler is
 * registered under it, and unregistering for an extension also goes through every type below the
 * root.
 */
#include "registration/handler_keys.h"

#include "registration/classes_root.h"
#include "server/results.h"

#include <objbase.h>
#include <strsafe.h>

namespace {

using KeyName = wchar_t[MAX_PATH];

constexpr wchar_t kClassKey[] = L"CLSID\\%s";
constexpr wchar_t kServerKey[] = L"CLSID\\%s\\InprocServer32";
constexpr wchar_t kHandlerKey[] = L"%s\\shellex\\ContextMenuHandlers\\%s";

// The class identifier fills the format's last place.
template <class... Prefix>
HRESULT FormKeyName(KeyName& szSubkey, PCWSTR format, REFCLSID clsid, Prefix... prefix) {
    wchar_t szCLSID[MAX_PATH];
    // An identifier takes 39 characters with its braces and terminator, so it always fits here.
    // Only the finished key name can be too long, and then the next call fails.
    StringFromGUID2(clsid, szCLSID, MAX_PATH);
    return StringCchPrintfW(szSubkey, MAX_PATH, format, prefix..., szCLSID);
}

bool IsExtension(PCWSTR fileType) {
    return fileType[0] == L'.';
}

// The ProgID that an extension names, read into the buffer; failing that, the type itself.
PCWSTR ResolveType(PCWSTR fileType, KeyName& szDefaultVal) {
    // If the default value of ".vpx" is "Vorpex.vpx", the result is "Vorpex.vpx"; "*" comes back
    // as it is. The result may point into szDefaultVal, so the caller's buffer must outlive it.
    const bool named =
        IsExtension(fileType) &&
        SUCCEEDED(ReadClassesRootValue(fileType, nullptr, szDefaultVal, sizeof szDefaultVal)) &&
        szDefaultVal[0] != L'\0';
    return named ? szDefaultVal : fileType;
}

HRESULT DeleteHandlerKey(PCWSTR type, REFCLSID clsid) {
    KeyName szSubkey;
    // A name that does not fit was never written, and cut short it could be a parent key's.
    if (FAILED(FormKeyName(szSubkey, kHandlerKey, clsid, type))) {
        return S_OK;
    }
    return DeleteClassesRootKey(szSubkey);
}

HRESULT DeleteHandlerKeyOfEveryType(REFCLSID clsid) {
    FirstFailure outcome;
    KeyName type;
    HRESULT hr = S_OK;
    // The deleted keys lie deep below each type, never directly below the root, so the deletions
    // do not shift the indexes being walked.
    for (DWORD index = 0; (hr = EnumClassesRootKey(index, type)) == S_OK; ++index) {
        outcome.Add(DeleteHandlerKey(type, clsid));
    }
    // Either S_FALSE from the normal end of the list or the failure that cut the walk short.
    outcome.Add(hr);
    return outcome.Result();
}

} // namespace

HRESULT RegisterHandlerClass(PCWSTR modulePath, REFCLSID clsid, PCWSTR friendlyName,
                             PCWSTR threadingModel) noexcept {
    if (!modulePath || !threadingModel) {
        return E_INVALIDARG;
    }
    const struct {
        PCWSTR key;
        PCWSTR valueName;
        PCWSTR data;
    } entries[] = {
        {kClassKey, nullptr, friendlyName},
        {kServerKey, nullptr, modulePath},
        {kServerKey, L"ThreadingModel", threadingModel},
    };
    // Writes made before a failure stay in place; nothing is rolled back.
    for (const auto& entry : entries) {
        KeyName szSubkey;
        HRESULT hr = FormKeyName(szSubkey, entry.key, clsid);
        if (SUCCEEDED(hr)) {
            hr = WriteClassesRootValue(szSubkey, entry.valueName, entry.data);
        }
        if (FAILED(hr)) {
            return hr;
        }
    }
    return S_OK;
}

HRESULT UnregisterHandlerClass(REFCLSID clsid) noexcept {
    KeyName szSubkey;
    // The server key lies below the class key, so deleting the class key removes both.
    const HRESULT hr = FormKeyName(szSubkey, kClassKey, clsid);
    return FAILED(hr) ? hr : DeleteClassesRootKey(szSubkey);
}

HRESULT RegisterMenuHandlerKey(PCWSTR fileType, REFCLSID clsid, PCWSTR handlerName) noexcept {
    if (!fileType) {
        return E_INVALIDARG;
    }
    KeyName szDefaultVal;
    KeyName szSubkey;
    const HRESULT hr =
        FormKeyName(szSubkey, kHandlerKey, clsid, ResolveType(fileType, szDefaultVal));
    return FAILED(hr) ? hr : WriteClassesRootValue(szSubkey, nullptr, handlerName);
}

HRESULT UnregisterMenuHandlerKey(PCWSTR fileType, REFCLSID clsid) noexcept {
    KeyName szDefaultVal;
    FirstFailure outcome;
    outcome.Add(DeleteHandlerKey(ResolveType(fileType, szDefaultVal), clsid));
    // An extension may have named any ProgID, or none, when we registered, and nothing records
    // which.
    if (IsExtension(fileType)) {
        outcome.Add(DeleteHandlerKeyOfEveryType(clsid));
    }
    return outcome.Result();
}
