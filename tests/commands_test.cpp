/*
 * Tests which requests a handler accepts through InvokeCommand and what GetCommandString writes
 * for it. A request names its command by offset, by 8-bit verb or by wide verb, and the tests
 * compare both the result and the command line that was recorded. Handlers are given their
 * selection first, because the recorded arguments are built from it.
 */
#include "tests/support/host.h"

#include <strsafe.h>

namespace {

// One plain and one .vpx path, so that the record shows which operation ran: Encrypt takes only
// the first, Decrypt only the second.
const Paths kMixed{L"a", L"b.vpx"};
const std::wstring kEncrypts = LR"(-f"a" -e" ")";
const std::wstring kDecrypts = LR"(-f"b.vpx" -d" ")";
const std::wstring kRefused;

} // namespace

TEST_CASE_FIXTURE(RecordingHost, "a handler runs the requests that are its own, and no others") {
    constexpr DWORD kPlain = sizeof(CMINVOKECOMMANDINFO);
    constexpr DWORD kExtended = sizeof(CMINVOKECOMMANDINFOEX);
    constexpr DWORD kUnicode = CMIC_MASK_UNICODE;
    // A wide verb counts only if both the extended size and the Unicode flag are given. With
    // either missing, verb decides: "wide size only" names Decrypt in verbW and still runs
    // Encrypt. The offset is expected in verb in both forms, so "wide, offset 0" runs despite the
    // 1 in verbW. Another kind's verb is refused in 8 bits but carried out when wide.
    const struct {
        std::wstring what;
        DWORD size, mask;
        PCSTR verb;
        PCWSTR verbW;
        std::wstring started;
    } cases[] = {
        {L"offset 0", kPlain, 0, nullptr, nullptr, kEncrypts},
        {L"offset 1", kPlain, 0, MAKEINTRESOURCEA(1), nullptr, kRefused},
        {L"own verb", kPlain, 0, "VORPEX encrypt", nullptr, kEncrypts},
        {L"another kind's verb", kPlain, 0, "Vorpex Decrypt", nullptr, kRefused},
        {L"foreign verb", kPlain, 0, "open", nullptr, kRefused},
        {L"wide, offset 0", kExtended, kUnicode, nullptr, MAKEINTRESOURCEW(1), kEncrypts},
        {L"wide, offset 1", kExtended, kUnicode, MAKEINTRESOURCEA(1), nullptr, kRefused},
        {L"wide, own verb", kExtended, kUnicode, "open", L"vorpex ENCRYPT", kEncrypts},
        {L"wide, another kind's verb", kExtended, kUnicode, nullptr, L"Vorpex Decrypt", kDecrypts},
        {L"wide, foreign verb", kExtended, kUnicode, "Vorpex Encrypt", L"open", kRefused},
        {L"wide, 8-bit verb only", kExtended, kUnicode, "Vorpex Encrypt", nullptr, kRefused},
        {L"wide size only", kExtended, 0, "Vorpex Encrypt", L"Vorpex Decrypt", kEncrypts},
        {L"wide flag only", kPlain, kUnicode, "Vorpex Encrypt", L"Vorpex Decrypt", kEncrypts},
    };
    for (const auto& item : cases) {
        CAPTURE(item.what);
        // A new handler for each case, because a wide verb can change its kind and so spoil the
        // cases that follow.
        const auto handler = HandlerWith(CLSID_VorpexEncrypt, kMixed);
        CHECK(InvokeEx(handler, item.verb, item.verbW, item.mask, item.size) ==
              (item.started == kRefused ? E_FAIL : S_OK));
        CHECK(Started() == item.started);
    }
    CHECK(Handler(CLSID_VorpexEncrypt)->InvokeCommand(nullptr) == E_INVALIDARG);
}

TEST_CASE_FIXTURE(RecordingHost, "a wide verb changes the handler's kind for good") {
    const auto handler = HandlerWith(CLSID_VorpexEncrypt, kMixed);
    CHECK(InvokeEx(handler, nullptr, L"Vorpex Decrypt") == S_OK);
    CHECK(InvokeEx(handler, nullptr, L"open") == E_FAIL);
    CHECK(Invoke(handler, "Vorpex Encrypt") == E_FAIL);
    CHECK(Started() == kDecrypts);

    // From here on the handler's default command, verb and caption must all follow the new kind.
    CHECK(Picked(handler) == kDecrypts);
    CHECK(CommandString(handler, GCS_VERBW) == L"Vorpex Decrypt");
    Menu menu;
    menu.Ask(handler);
    CHECK(menu.Layout() == L"Open/-/Vorpex Decrypt/-/Properties");
}

TEST_CASE_FIXTURE(RecordingHost, "a verb is not taken for an offset because of where it lies") {
    // The lowest addresses with nothing in their low 32 bits, or with 32-bit pointers their low 16.
    constexpr ULONG_PTR kStep = ULONG_PTR{1} << (4 * sizeof(void*));
    void* page = nullptr;
    // A step is 4 GB with 64-bit pointers and 64 KB with 32-bit ones. The loop passes over
    // addresses already taken, and its bound keeps the highest, 0x6FFF steps, within user space.
    for (ULONG_PTR i = 1; !page && i < 0x7000; ++i) {
        page = VirtualAlloc(reinterpret_cast<void*>(i * kStep), 1, MEM_RESERVE | MEM_COMMIT,
                            PAGE_READWRITE);
    }
    REQUIRE(page != nullptr);
    auto* verb = static_cast<char*>(page);
    // Both views share the page, so each text is written just before the calls that read it and
    // replaces the one before.
    auto* verbW = static_cast<wchar_t*>(page);
    const auto handler = HandlerWith(CLSID_VorpexEncrypt, kMixed);

    // Cut to its low bits, this address reads as 0, the offset of the handler's own command. A
    // foreign verb lying there must still be refused and not run Encrypt.
    StringCchCopyA(verb, 32, "open");
    CHECK(Invoke(handler, verb) == E_FAIL);
    CHECK(InvokeEx(handler, verb, nullptr) == E_FAIL);
    StringCchCopyW(verbW, 32, L"open");
    CHECK(InvokeEx(handler, nullptr, verbW) == E_FAIL);
    CHECK(Started() == kRefused);

    StringCchCopyA(verb, 32, "Vorpex Encrypt");
    CHECK(Invoke(handler, verb) == S_OK);
    VirtualFree(page, 0, MEM_RELEASE);
}

TEST_CASE_FIXTURE(Host, "GetCommandString succeeds only for a text it wrote, or a validation") {
    const std::wstring untouched = L"?";
    // "Vorpex Share" has 12 characters, so a capacity of 13 just holds it with its terminator,
    // while 12 leaves room for 11 characters. 0x80000000 is more than the string functions accept.
    // Identifier 1 is refused even for a validation, as a handler has one command, at offset 0.
    const struct {
        UINT_PTR id;
        UINT type, capacity;
        HRESULT result;
        std::wstring buffer;
    } cases[] = {
        {0, GCS_VERBW, 13, S_OK, L"Vorpex Share"},
        {0, GCS_HELPTEXTW, 12, STRSAFE_E_INSUFFICIENT_BUFFER, L"Vorpex Shar"},
        {0, GCS_VERBW, 0, E_INVALIDARG, untouched},
        {0, GCS_VERBW, 0x80000000, E_INVALIDARG, untouched},
        {0, GCS_VALIDATEA, 32, S_OK, untouched},
        {0, GCS_VALIDATEW, 32, S_OK, untouched},
        {0, GCS_VERBA, 32, E_NOTIMPL, untouched},
        {0, GCS_HELPTEXTA, 32, E_NOTIMPL, untouched},
        {0, GCS_VERBICONW, 32, E_NOTIMPL, untouched},
        {1, GCS_VERBW, 32, E_INVALIDARG, untouched},
        {1, GCS_VALIDATEW, 32, E_INVALIDARG, untouched},
    };
    const auto handler = Handler(CLSID_VorpexShare);
    for (const auto& item : cases) {
        CAPTURE(item.type);
        wchar_t buffer[32] = L"?";
        // The interface takes a char pointer even for wide texts; the capacity still counts
        // characters.
        CHECK(handler->GetCommandString(item.id, item.type, nullptr,
                                        reinterpret_cast<char*>(buffer),
                                        item.capacity) == item.result);
        CHECK(std::wstring(buffer) == item.buffer);
    }
    CHECK(handler->GetCommandString(0, GCS_VERBW, nullptr, nullptr, 32) == E_INVALIDARG);
    // A validation writes nothing, so it needs no buffer.
    CHECK(handler->GetCommandString(0, GCS_VALIDATEW, nullptr, nullptr, 0) == S_OK);
}
