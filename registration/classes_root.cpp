/*
 * Reads, writes, deletes and lists keys below HKEY_CLASSES_ROOT, turning each registry status into
 * an HRESULT. A read also passes through Terminate, so that callers can use the buffer as a string
 * whatever was stored.
 */
#include "registration/classes_root.h"

#include "server/handles.h"

#include <algorithm>

namespace {

// The registry hands back whatever bytes another writer stored, even half a character.
LSTATUS Terminate(PWSTR buffer, DWORD bytesRead, DWORD byteCount) {
    // Rounds up, so half a character counts as one. Five bytes give a length of 3 but are not
    // whole; six also give 3 and are whole.
    const size_t length = (bytesRead + 1) / sizeof(wchar_t);
    const bool whole = bytesRead % sizeof(wchar_t) == 0;
    if (whole && length > 0 && buffer[length - 1] == L'\0') {
        return ERROR_SUCCESS;
    }
    // No room is left for a terminator. A 520-byte buffer takes 260 characters only if the last is
    // already null, which the check above has accepted.
    if (length >= byteCount / sizeof(wchar_t)) {
        return ERROR_MORE_DATA;
    }
    // Zeros the missing half character, if any, and one more character as the terminator. After
    // five bytes this clears bytes 5 to 7; after none it leaves an empty text.
    std::fill(reinterpret_cast<BYTE*>(buffer) + bytesRead,
              reinterpret_cast<BYTE*>(buffer + length + 1), BYTE{0});
    return ERROR_SUCCESS;
}

} // namespace

HRESULT WriteClassesRootValue(PCWSTR subKey, PCWSTR valueName, PCWSTR data) noexcept {
    HKEY hKey = nullptr;
    LSTATUS status = RegCreateKeyExW(HKEY_CLASSES_ROOT, subKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                     KEY_WRITE, nullptr, &hKey, nullptr);
    if (status != ERROR_SUCCESS) {
        return HRESULT_FROM_WIN32(status);
    }
    const UniqueKey key(hKey);

    if (data) {
        const auto byteCount = static_cast<DWORD>((lstrlenW(data) + 1) * sizeof(wchar_t));
        status = RegSetValueExW(hKey, valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(data),
                                byteCount);
    }
    return HRESULT_FROM_WIN32(status);
}

HRESULT ReadClassesRootValue(PCWSTR subKey, PCWSTR valueName, PWSTR buffer,
                             DWORD byteCount) noexcept {
    HKEY hKey = nullptr;
    LSTATUS status = RegOpenKeyExW(HKEY_CLASSES_ROOT, subKey, 0, KEY_READ, &hKey);
    if (status != ERROR_SUCCESS) {
        return HRESULT_FROM_WIN32(status);
    }
    const UniqueKey key(hKey);

    DWORD bytesRead = byteCount;
    status = RegQueryValueExW(hKey, valueName, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer),
                              &bytesRead);
    if (status == ERROR_SUCCESS) {
        status = Terminate(buffer, bytesRead, byteCount);
    }
    return HRESULT_FROM_WIN32(status);
}

HRESULT DeleteClassesRootKey(PCWSTR subKey) noexcept {
    const LSTATUS status = RegDeleteTreeW(HKEY_CLASSES_ROOT, subKey);
    return status == ERROR_FILE_NOT_FOUND ? S_OK : HRESULT_FROM_WIN32(status);
}

HRESULT EnumClassesRootKey(DWORD index, wchar_t (&name)[MAX_PATH]) noexcept {
    DWORD length = MAX_PATH; // a key's name has at most 255 characters
    const LSTATUS status =
        RegEnumKeyExW(HKEY_CLASSES_ROOT, index, name, &length, nullptr, nullptr, nullptr, nullptr);
    // S_FALSE passes SUCCEEDED, so a loop over the keys must compare with S_OK to stop.
    return status == ERROR_NO_MORE_ITEMS ? S_FALSE : HRESULT_FROM_WIN32(status);
}
