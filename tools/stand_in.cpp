// Takes the place of Vorpex.exe in tests and the demo. It writes its command line, in UTF-8, to
// command-line.txt in its own folder.

#include "tools/windows_text.h"

#include <fstream>

int main() {
    // Renamed once complete, so that whoever waits for the file never reads half of it.
    const std::filesystem::path draft = ProgramFolder() / "command-line.tmp";
    std::ofstream(draft, std::ios::binary) << Narrow(GetCommandLineW());
    std::filesystem::rename(draft, ProgramFolder() / "command-line.txt");
}
