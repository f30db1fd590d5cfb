#pragma once

#include "server/vpx_type.h"

#include <unknwn.h>

// The class object of all three handler classes; only the kind it carries tells them apart.
class ClassFactory final : public IClassFactory {
public:
    ClassFactory() noexcept;
    ClassFactory(const ClassFactory&) = delete;
    ClassFactory& operator=(const ClassFactory&) = delete;

    void SetType(VpxType type) noexcept { m_type = type; }

    // IUnknown
    IFACEMETHODIMP QueryInterface(REFIID riid, void** ppv) noexcept override;
    IFACEMETHODIMP_(ULONG) AddRef() noexcept override;
    IFACEMETHODIMP_(ULONG) Release() noexcept override;

    // IClassFactory
    IFACEMETHODIMP CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppv) noexcept override;
    IFACEMETHODIMP LockServer(BOOL fLock) noexcept override;

private:
    ~ClassFactory();

    LONG m_refCount = 1;
    VpxType m_type = TypeEncrypt;
};
