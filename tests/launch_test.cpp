/*
 * Tests how a command starts the application: the arguments it passes, the registry value that
 * names the program, and the result when no start succeeds. Tests on Host go through the real
 * process creation, and the first reads back what the started program received. Those on
 * RecordingHost only compare what was to be started.
 */
#include "tests/support/footprint.h"
#include "tests/support/host.h"

#include <fstream>

namespace {

// Waits for the stand-in's record of its command line, and consumes it.
std::string ReceivedByStandIn() {
    const std::filesystem::path record = ProgramFolder() / "command-line.txt";
    // Waits up to 60 seconds in steps of 20 ms. If no record appears, the line stays empty and the
    // caller's comparison fails.
    for (int waited = 0; waited < 60'000 && !exists(record); waited += 20) {
        Sleep(20);
    }
    std::string line;
    // The stream is a temporary and closes at the end of this statement, before the file is
    // removed.
    std::getline(std::ifstream(record), line);
    remove(record);
    return line;
}

} // namespace

TEST_CASE_FIXTURE(Host, "the application receives exactly its paths and the operation's switch") {
    // A record left by an earlier run would be taken for the first answer.
    remove(ProgramFolder() / "command-line.txt");
    SetApplication(ProgramFolder() / "Vorpex.exe");
    // Encrypt must leave out the middle path and Decrypt must take it alone. The last shows that
    // spaces, percent signs, ampersands and Chinese characters arrive unchanged.
    const Paths selection{L"C:\\plan.docx", L"C:\\old\\sums.xlsx.vpx", L"D:\\照片\\a %b% & c.jpg"};
    const struct {
        CLSID clsid;
        std::string received;
    } cases[] = {
        {CLSID_VorpexEncrypt, R"(-f"C:\plan.docx|D:\照片\a %b% & c.jpg" -e" ")"},
        {CLSID_VorpexShare, R"(-f"C:\plan.docx|C:\old\sums.xlsx.vpx|D:\照片\a %b% & c.jpg" -s" ")"},
        {CLSID_VorpexDecrypt, R"(-f"C:\old\sums.xlsx.vpx" -d" ")"},
    };
    // Empty in the first round, where the count is compared with itself. Later rounds must match
    // the one before, so a handle left open by a start would show.
    std::optional<size_t> handles;
    for (const auto& item : cases) {
        REQUIRE(Invoke(HandlerWith(item.clsid, selection)) == S_OK);
        CHECK(ReceivedByStandIn() == item.received);
        // Counted from after the first start, for which the platform opens handles of its own.
        CHECK(OpenHandles() == handles.value_or(OpenHandles()));
        handles = OpenHandles();
    }
}

TEST_CASE_FIXTURE(RecordingHost, "the application's path is read anew and used as it stands") {
    // One handler serves both paths, so a path remembered from the first start would fail the
    // second.
    const auto handler = HandlerWith(CLSID_VorpexShare, {L"a"});
    for (const std::wstring& path : Paths{LR"("%Home%\Vorpex.exe",0)", std::wstring(512, L'p')}) {
        // The size leaves out the terminator: 512 characters make exactly 1024 bytes, which must
        // still be accepted.
        classes.SetDefaultBytes(kApplicationKey, path.data(), 2 * path.size());
        CHECK(Invoke(handler) == S_OK);
        CHECK(application == path);
    }
}

TEST_CASE_FIXTURE(RecordingHost, "without a readable application path no start is attempted") {
    DWORD error = ERROR_FILE_NOT_FOUND;
    SUBCASE("no key") {
        RegDeleteKeyW(HKEY_CLASSES_ROOT, kApplicationKey);
    }
    SUBCASE("no value") {
        RegDeleteKeyValueW(HKEY_CLASSES_ROOT, kApplicationKey, nullptr);
    }
    SUBCASE("an empty value") {
        SetApplication(L"");
    }
    SUBCASE("a value of more than 1024 bytes") {
        // With its terminator this value takes 1026 bytes.
        SetApplication(std::wstring(512, L'p'));
        error = ERROR_MORE_DATA;
    }
    CHECK(Invoke(HandlerWith(CLSID_VorpexShare, {L"a"})) == HRESULT_FROM_WIN32(error));
    CHECK(Started() == L"");
}

TEST_CASE_FIXTURE(Host, "a start that fails is reported") {
    const auto handler = HandlerWith(CLSID_VorpexEncrypt, {L"a"});
    SetApplication(ProgramFolder() / "Missing.exe");
    CHECK(Invoke(handler) == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));

    const auto failingSilently = REDIRECT(*this, CreateProcessW, [](auto...) {
        // A failure that leaves no error code must still not be reported as success.
        SetLastError(ERROR_SUCCESS);
        return FALSE;
    });
    CHECK(Invoke(handler) == E_FAIL);
}

TEST_CASE_FIXTURE(RecordingHost, "a path that could add files or switches stops the start") {
    // A bar separates paths and a quote ends the list, so either one inside a path would change
    // what the application reads.
    for (const PCWSTR hostile : {LR"(C:\a|C:\secret)", LR"(C:\a" -d" )"}) {
        const Paths selection{L"a", hostile, L"b.vpx"};
        CHECK(Invoke(HandlerWith(CLSID_VorpexEncrypt, selection)) == E_INVALIDARG);
        CHECK(Started() == L"");
        // Decrypt passes only the .vpx path, so the other does not stop it.
        CHECK(Picked(HandlerWith(CLSID_VorpexDecrypt, selection)) == LR"(-f"b.vpx" -d" ")");
    }
}

TEST_CASE_FIXTURE(RecordingHost, "memory running out starts nothing") {
    // Made while memory is still available, so that the failure falls in the invocation.
    const auto handler = HandlerWith(CLSID_VorpexShare, {L"C:\\docs\\plain.txt"});
    const ExhaustedHeap heap(*this);
    CHECK(Invoke(handler) == E_OUTOFMEMORY);
    CHECK(Started() == L"");
}
