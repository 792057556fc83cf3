// uninstall.exe, beside velmora.exe: starts VELMORA's uninstaller
// (uninstaller.bin, an NSIS program) from a copy in a temporary folder and
// waits for it, returning its exit code. The uninstaller cannot remove a
// file it is run from (it keeps its own file open), so it runs from
// elsewhere; and deployment tools read the exit code of what they started,
// so this waits until the files are gone. The arguments (/S,
// /RemoveUserData) are passed on.
#include <windows.h>
// After windows.h, whose types it uses.
#include <shellapi.h>

#include <string>

namespace {

std::wstring folderOf(const std::wstring &path)
{
    return path.substr(0, path.find_last_of(L"\\/"));
}

// The arguments this was started with, without the program's own name.
std::wstring ownArguments()
{
    const wchar_t *line = GetCommandLineW();
    bool quoted = false;
    for (; *line != L'\0'; ++line) {
        if (*line == L'"')
            quoted = !quoted;
        else if ((*line == L' ' || *line == L'\t') && !quoted)
            break;
    }
    while (*line == L' ' || *line == L'\t')
        ++line;
    return line;
}

int fail(const wchar_t *what)
{
    if (!wcsstr(GetCommandLineW(), L"/S"))
        MessageBoxW(nullptr, what, L"Remove VELMORA", MB_OK | MB_ICONSTOP);
    return 2; // as the uninstaller's own "could not remove"
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    std::wstring self(MAX_PATH, L'\0');
    self.resize(GetModuleFileNameW(nullptr, self.data(), DWORD(self.size())));
    const std::wstring installFolder = folderOf(self);

    std::wstring temp(MAX_PATH, L'\0');
    temp.resize(GetTempPathW(DWORD(temp.size()), temp.data()));
    const std::wstring parking
        = temp + L"velmora-uninstall-" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(parking.c_str(), nullptr);
    const std::wstring copy = parking + L"\\uninstall.exe";
    if (!CopyFileW((installFolder + L"\\uninstaller.bin").c_str(), copy.c_str(), FALSE))
        return fail(L"VELMORA's uninstaller (uninstaller.bin) is missing or cannot be read.");

    std::wstring parameters
        = ownArguments() + L" /PARKING=\"" + parking + L"\" /FROM=\"" + installFolder + L"\"";
    SHELLEXECUTEINFOW run = {};
    run.cbSize = sizeof(run);
    // The uninstaller asks for an administrator's rights when it removes an
    // install made for everyone: the shell shows the consent prompt.
    run.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    run.lpFile = copy.c_str();
    run.lpParameters = parameters.c_str();
    run.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExW(&run) || !run.hProcess) {
        DeleteFileW(copy.c_str());
        RemoveDirectoryW(parking.c_str());
        return fail(L"VELMORA's uninstaller could not be started.");
    }
    WaitForSingleObject(run.hProcess, INFINITE);
    DWORD code = 2;
    GetExitCodeProcess(run.hProcess, &code);
    CloseHandle(run.hProcess);
    DeleteFileW(copy.c_str());
    // Holds this program's own file when the uninstaller moved it here; the
    // uninstaller had it removed at the next start of Windows then.
    RemoveDirectoryW(parking.c_str());
    return int(code);
}
