#pragma once

// The keys through which COM finds a handler class, and the shell its menu handler.

#include <windows.h>

// Stops at the first write that fails. A null name leaves the class unnamed.
HRESULT RegisterHandlerClass(PCWSTR modulePath, REFCLSID clsid, PCWSTR friendlyName,
                             PCWSTR threadingModel) noexcept;
HRESULT UnregisterHandlerClass(REFCLSID clsid) noexcept;

// The type is a key below the root, such as "*" or "Directory". For an extension, the handler goes
// under the ProgID that it names, if it names one.
HRESULT RegisterMenuHandlerKey(PCWSTR fileType, REFCLSID clsid, PCWSTR handlerName) noexcept;
HRESULT UnregisterMenuHandlerKey(PCWSTR fileType, REFCLSID clsid) noexcept;
