/*
 * Checks the library as a COM server: how long its objects and locks keep it loaded, what a
 * refused request returns, and what it leaves behind in the host. Objects are made through the
 * exported entry point and counted by hand where the count matters. The tests at the end load the
 * library repeatedly, beside another runtime and from a second thread, with its heap exhausted.
 */
#include "tests/support/footprint.h"
#include "tests/support/redirect.h"
#include "tests/support/selection.h"

#include <doctest/doctest.h>

namespace {

// Neither null nor a real object, so an output that was left alone can be told from one that was
// cleared. It is only compared.
void* const kUntouched = reinterpret_cast<void*>(0x1234);

template <class Interface>
ComPtr<Interface> Query(IUnknown* object) {
    ComPtr<Interface> result;
    REQUIRE(object->QueryInterface(IID_PPV_ARGS(&result)) == S_OK);
    return result;
}

} // namespace

TEST_CASE_FIXTURE(Library, "every class object and handler keeps the library loaded") {
    for (const CLSID& clsid : {CLSID_VorpexEncrypt, CLSID_VorpexShare, CLSID_VorpexDecrypt}) {
        REQUIRE(CanUnload());
        auto factory = Factory(clsid);
        CHECK(Factory(clsid).Get() != factory.Get());
        CHECK(Call("DllCanUnloadNow") == S_FALSE);

        ComPtr<IShellExtInit> first, second;
        REQUIRE(factory->CreateInstance(nullptr, IID_PPV_ARGS(&first)) == S_OK);
        REQUIRE(factory->CreateInstance(nullptr, IID_PPV_ARGS(&second)) == S_OK);
        CHECK(first.Get() != second.Get());

        // Detach hands over each reference without releasing it, so the loop owns all three and
        // its last Release destroys the object. The library must stay loaded until the third one
        // is gone.
        for (IUnknown* object :
             std::initializer_list<IUnknown*>{factory.Detach(), first.Detach(), second.Detach()}) {
            CHECK_FALSE(CanUnload());
            CHECK(object->AddRef() == 2);
            CHECK(object->Release() == 1);
            CHECK(object->Release() == 0);
        }
        CHECK(CanUnload());
    }
}

TEST_CASE_FIXTURE(Library, "server locks belong to the module, nest, and are not clamped") {
    // Each class object is a temporary that dies at the end of its statement, yet the lock
    // remains. The count goes 1, 2, 1, 0, and -7 locks once like any other nonzero value.
    CHECK(Factory(CLSID_VorpexEncrypt)->LockServer(TRUE) == S_OK);
    CHECK(Factory(CLSID_VorpexEncrypt)->LockServer(-7) == S_OK);
    CHECK(Factory(CLSID_VorpexShare)->LockServer(FALSE) == S_OK);
    CHECK_FALSE(CanUnload());
    CHECK(Factory(CLSID_VorpexShare)->LockServer(FALSE) == S_OK);
    CHECK(CanUnload());

    CHECK(Factory(CLSID_VorpexShare)->LockServer(FALSE) == S_OK);
    CHECK(CanUnload());
    // The unmatched unlock has left the count at -1, and this live object only brings it back to
    // 0, so the library still reports that it can be unloaded.
    const auto offsetByTheUnmatchedUnlock = Factory(CLSID_VorpexShare);
    CHECK(CanUnload());
}

TEST_CASE_FIXTURE(Library, "an object has one identity through all of its interfaces") {
    const auto factory = Factory(CLSID_VorpexEncrypt);
    CHECK(Query<IUnknown>(factory.Get()).Get() == factory.Get());

    const auto menu = Handler(CLSID_VorpexEncrypt);
    const auto init = Query<IShellExtInit>(menu.Get());
    CHECK(Query<IUnknown>(init.Get()).Get() == menu.Get());
    CHECK(Query<IUnknown>(menu.Get()).Get() == menu.Get());
    CHECK(Query<IContextMenu>(init.Get()).Get() == menu.Get());
    // The two pointers held here make 2 references, as the temporaries above are already released.
    // AddRef through one interface and Release through the other act on the same count.
    CHECK(init->AddRef() == 3);
    CHECK(menu->Release() == 2);
}

TEST_CASE_FIXTURE(Library, "a refused request leaves no object behind") {
    // Requests refused before an object is queried leave this value alone, while a failed
    // interface query sets it to null.
    void* result = kUntouched;
    auto factory = Factory(CLSID_VorpexDecrypt);

    SUBCASE("a class that is not ours") {
        CHECK(GetClassObject(CLSID_ShellLink, IID_IClassFactory, &result) ==
              CLASS_E_CLASSNOTAVAILABLE);
        CHECK(result == kUntouched);
    }
    SUBCASE("aggregation") {
        CHECK(factory->CreateInstance(factory.Get(), IID_IUnknown, &result) ==
              CLASS_E_NOAGGREGATION);
        CHECK(result == kUntouched);
    }
    SUBCASE("an interface that the class object lacks") {
        CHECK(GetClassObject(CLSID_VorpexShare, IID_IShellExtInit, &result) == E_NOINTERFACE);
        CHECK(result == nullptr);
    }
    SUBCASE("an interface that the handler lacks") {
        CHECK(factory->CreateInstance(nullptr, IID_IContextMenu2, &result) == E_NOINTERFACE);
        CHECK(result == nullptr);
    }
    SUBCASE("no memory, not even for the first exception") {
        const ExhaustedHeap heap(*this);
        CHECK(GetClassObject(CLSID_VorpexShare, IID_IClassFactory, &result) == E_OUTOFMEMORY);
        CHECK(factory->CreateInstance(nullptr, IID_IContextMenu, &result) == E_OUTOFMEMORY);
        CHECK(result == kUntouched);
    }

    // This reference alone would keep the library loaded. Once it is gone, a refused object that
    // was still alive would show.
    factory.Reset();
    CHECK(CanUnload());
}

TEST_CASE_FIXTURE(Library, "a handler loads the menu bitmap and deletes it when released") {
    HANDLE loaded = nullptr;
    const auto spy = REDIRECT(*this, LoadImageW,
                              [&](auto... arguments) { return loaded = LoadImageW(arguments...); });
    auto handler = Handler(CLSID_VorpexShare);
    BITMAP bitmap{};
    REQUIRE(GetObjectW(loaded, sizeof bitmap, &bitmap) != 0);
    CHECK(bitmap.bmWidth == 16);
    CHECK(bitmap.bmHeight == 16);

    handler.Reset();
    CHECK(GetObjectW(loaded, sizeof bitmap, &bitmap) == 0);
}

TEST_CASE("loading and unloading costs the host no memory, TLS slot or handle") {
    const auto round = [] {
        const Library library;
        Selection({L"C:\\a.txt", L"C:\\b.vpx"}).GiveTo(library.Handler(CLSID_VorpexEncrypt));

        // Throwing wakes parts of the C++ runtime that otherwise stay unused.
        const ExhaustedHeap heap(library);
        void* factory = nullptr;
        library.GetClassObject(CLSID_VorpexEncrypt, IID_IClassFactory, &factory);
    };
    round(); // lets the platform fill its caches
    // If the first round had left the library loaded, later rounds would merely raise its load
    // count and measure nothing.
    REQUIRE(GetModuleHandleW(LIBRARY_FILE_NAME) == nullptr);

    const size_t slots = FreeTlsSlots();
    const size_t handles = OpenHandles();
    const size_t bytes = HeapBytesInUse();
    for (int i = 0; i < 200; ++i) {
        round();
    }
    // Read before the first CHECK and before the other two measurements, so that what they
    // allocate is not counted. The total may shrink, but not grow.
    const size_t bytesAfter = HeapBytesInUse();
    CHECK(bytesAfter <= bytes);
    CHECK(FreeTlsSlots() == slots);
    CHECK(OpenHandles() == handles);
}

TEST_CASE("running out of memory is survived in a host that has a GCC runtime of its own") {
    // Loaded first, so that this runtime is already in the process when the library arrives, and
    // unloaded last.
    const Library hostRuntime(LIBGCC_FILE_NAME);
    const Library library;
    const ExhaustedHeap heap(library);
    void* factory = nullptr;
    CHECK(library.GetClassObject(CLSID_VorpexShare, IID_IClassFactory, &factory) == E_OUTOFMEMORY);
}

TEST_CASE("running out of memory is survived on a thread that did not load the library") {
    struct Worker {
        static DWORD WINAPI Run(void* library) {
            void* factory = nullptr;
            return static_cast<const Library*>(library)->GetClassObject(
                CLSID_VorpexShare, IID_IClassFactory, &factory);
        }
    };
    Library library;
    const ExhaustedHeap heap(library);
    const HANDLE thread = CreateThread(nullptr, 0, Worker::Run, &library, 0, nullptr);
    // The thread borrows the library and runs under the exhausted heap, so both must outlive it.
    // Its exit code carries the HRESULT back, and the check is made on this thread.
    WaitForSingleObject(thread, INFINITE);
    DWORD result = 0;
    GetExitCodeThread(thread, &result);
    CloseHandle(thread);
    CHECK(static_cast<HRESULT>(result) == E_OUTOFMEMORY);
}
