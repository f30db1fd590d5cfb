/*
 * Exports the class-object entry and the unload check. DllGetClassObject looks the CLSID up in a
 * table, makes a new factory, sets its kind and hands it out. The count that factories raise and
 * lower then decides DllCanUnloadNow.
 */
#include "server/class_factory.h"
#include "server/class_ids.h"
#include "server/hand_out.h"
#include "server/module_state.h"

#include <new>

namespace {

struct ServedClass {
    CLSID clsid;
    VpxType type;
};

constexpr ServedClass kServedClasses[] = {
    {CLSID_VorpexEncrypt, TypeEncrypt},
    {CLSID_VorpexShare, TypeShare},
    {CLSID_VorpexDecrypt, TypeDecrypt},
};

} // namespace

// Runs for thread notices too, but the handle is the same each time.
extern "C" BOOL WINAPI DllMain(HINSTANCE hInstance, DWORD /*reason*/, void* /*reserved*/) {
    g_moduleHandle = hInstance;
    return TRUE;
}

STDAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv) {
    for (const ServedClass& served : kServedClasses) {
        if (IsEqualGUID(rclsid, served.clsid)) {
            auto* factory = new (std::nothrow) ClassFactory;
            if (!factory) {
                return E_OUTOFMEMORY;
            }
            factory->SetType(served.type);
            return HandOut(factory, riid, ppv);
        }
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

STDAPI DllCanUnloadNow() {
    return g_liveObjectCount > 0 ? S_FALSE : S_OK;
}
