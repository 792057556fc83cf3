#include "app/console_output.h"

#include <cstdio>
#include <windows.h>

namespace {

bool isUsable(DWORD which)
{
    const HANDLE handle = GetStdHandle(which);
    return handle && handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

// The stream to write to, or null when there is no console to write on.
FILE *streamFor(FILE *stream, DWORD which)
{
    if (isUsable(which)) // redirected to a file or a pipe
        return stream;
    static const bool attached = AttachConsole(ATTACH_PARENT_PROCESS);
    if (!attached)
        return nullptr;
    return freopen("CONOUT$", "w", stream);
}

void print(const QString &text, FILE *stream, DWORD which, UINT icon)
{
    if (FILE *out = streamFor(stream, which)) {
        std::fputs(text.toLocal8Bit().constData(), out);
        std::fflush(out);
        return;
    }
    MessageBoxW(nullptr, reinterpret_cast<const wchar_t *>(text.trimmed().utf16()), L"VELMORA",
        MB_OK | icon);
}

} // namespace

void printToConsole(const QString &text)
{
    print(text, stdout, STD_OUTPUT_HANDLE, MB_ICONINFORMATION);
}

void printErrorToConsole(const QString &text)
{
    print(text, stderr, STD_ERROR_HANDLE, MB_ICONERROR);
}
