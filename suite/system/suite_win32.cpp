// The suite on 32-bit Windows, from Windows 98 on: the system C runtime's formatter
// (msvcrt.dll), the console handles and code pages, QueryPerformanceCounter, and the file
// system through KERNEL32's ANSI calls that Windows 98 has. The rest of the suite sees
// text in UTF-8: the label from the command line is converted from the code page it came
// in, and console output to the console's code page.
#include <windows.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "system.h"
#include "unicode_text.h"

std::string Format(const char* format, ...) {
    // msvcrt.dll's own formatter: mingw-w64's replacement uses instructions newer than the
    // Pentium's. It leaves the buffer unterminated when the text does not fit.
    char buffer[512];
    va_list args;
    va_start(args, format);
    _vsnprintf(buffer, sizeof buffer - 1, format, args);
    va_end(args);
    buffer[sizeof buffer - 1] = '\0';
    return buffer;
}

static bool IsAscii(const std::string& text) {
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

// Text in a code page as UTF-8, through UTF-16 (MultiByteToWideChar and
// WideCharToMultiByte, which Windows 98 has, CP_UTF8 included). False where the system
// cannot convert.
static bool ToUtf8(const std::string& text, UINT from, std::string* out) {
    if (text.empty()) return true;
    const int wide = MultiByteToWideChar(from, 0, text.data(), static_cast<int>(text.size()), NULL, 0);
    if (wide <= 0) return false;
    std::vector<wchar_t> buffer(static_cast<size_t>(wide));
    MultiByteToWideChar(from, 0, text.data(), static_cast<int>(text.size()), buffer.data(), wide);
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, buffer.data(), wide, NULL, 0, NULL, NULL);
    if (bytes <= 0) return false;
    out->assign(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, buffer.data(), wide, &(*out)[0], bytes, NULL, NULL);
    return true;
}

// Windows NT makes the ANSI command line from its UTF-16 one with the ANSI code page;
// Windows 95, 98 and ME keep the bytes as typed into the console, in its input code page.
static UINT CommandLineCodePage() {
    OSVERSIONINFOA v;
    std::memset(&v, 0, sizeof v);
    v.dwOSVersionInfoSize = sizeof v;
    if (GetVersionExA(&v) && v.dwPlatformId == VER_PLATFORM_WIN32_NT) return CP_ACP;
    const UINT console = GetConsoleCP();
    return console != 0 ? console : CP_ACP;
}

std::string CommandLineText(const std::string& argument) {
    std::string text;
    if (IsAscii(argument) || !ToUtf8(argument, CommandLineCodePage(), &text)) return argument;
    return text;
}

// UTF-8 text as the console shows it: in its output code page, character by character.
// A character the code page lacks becomes '?', as many as the columns it would take, so
// that the table's columns, laid out by display width, stay aligned: "??" for a Japanese
// character on a Western console.
static std::string ConsoleBytes(const std::string& text) {
    const UINT page = GetConsoleOutputCP();
    if (IsAscii(text) || page == CP_UTF8) return text;
    std::string out;
    for (size_t at = 0; at < text.size();) {
        uint32_t ch = 0;
        const size_t length = Utf8Sequence(text, at, &ch);
        if (length <= 1) {  // ASCII, the same in every console code page; or a stray byte
            out += length == 1 ? text[at] : '?';
            ++at;
            continue;
        }
        // The character in UTF-16: one unit, or a surrogate pair beyond U+FFFF.
        wchar_t wide[2] = {static_cast<wchar_t>(ch), 0};
        int units = 1;
        if (ch >= 0x10000) {
            wide[0] = static_cast<wchar_t>(0xD800 + ((ch - 0x10000) >> 10));
            wide[1] = static_cast<wchar_t>(0xDC00 + ((ch - 0x10000) & 0x3FF));
            units = 2;
        }
        char bytes[8];
        BOOL defaulted = FALSE;
        const int n = page == 0 ? 0
                                : WideCharToMultiByte(page, 0, wide, units, bytes, sizeof bytes, "?",
                                                      &defaulted);
        if (n > 0 && !defaulted) {
            out.append(bytes, static_cast<size_t>(n));
        } else {
            const int width = CharacterWidth(ch);
            out.append(static_cast<size_t>(width > 0 ? width : 1), '?');
        }
        at += length;
    }
    return out;
}

// Text with the line ends Windows programs write, CR LF; to a console in its code page,
// to a file or a pipe in UTF-8.
static void WriteHandle(DWORD which, const std::string& text) {
    const HANDLE handle = GetStdHandle(which);
    if (handle == NULL || handle == INVALID_HANDLE_VALUE) return;
    DWORD mode = 0;
    const std::string shown = GetConsoleMode(handle, &mode) ? ConsoleBytes(text) : text;
    std::string out;
    out.reserve(shown.size() + shown.size() / 32);
    for (char c : shown) {
        if (c == '\n') out += '\r';
        out += c;
    }
    DWORD written = 0;
    for (size_t done = 0; done < out.size(); done += written) {
        if (!WriteFile(handle, out.data() + done, static_cast<DWORD>(out.size() - done), &written,
                       NULL) ||
            written == 0)
            return;
    }
}

void WriteOutput(const std::string& text) { WriteHandle(STD_OUTPUT_HANDLE, text); }
void WriteError(const std::string& text) { WriteHandle(STD_ERROR_HANDLE, text); }

// Nothing on Windows: the heap is left as msvcrt.dll keeps it.
void ReleaseFreeMemory() {}

// One call after another: the program is built without guards on function-local statics,
// and Windows 98 machines have one processor.
void ForEachIndex(size_t count, void (*work)(void* context, size_t index), void* context) {
    for (size_t i = 0; i < count; ++i) work(context, i);
}

const char* const kClockName = "QueryPerformanceCounter";

double ClockSeconds() {
    static double seconds_per_count = 0;
    LARGE_INTEGER count;
    if (seconds_per_count == 0) {
        LARGE_INTEGER frequency;
        // Every PC that runs Windows 95 or later has a performance counter (on Windows 98
        // the 1.19 MHz timer chip at the least); the tick counter is the last resort.
        if (!QueryPerformanceFrequency(&frequency) || frequency.QuadPart <= 0)
            return GetTickCount() / 1000.0;
        seconds_per_count = 1.0 / static_cast<double>(frequency.QuadPart);
    }
    QueryPerformanceCounter(&count);
    return static_cast<double>(count.QuadPart) * seconds_per_count;
}

// GetThreadTimes counts in whole scheduler ticks (10 to 16 ms), too coarse for renders of
// a fraction of a second, and Windows 98 has none: the wall clock serves alone.
const char* const kProcessorClockName = "";

double ThreadProcessorSeconds() { return -1; }

PathKind KindOfPath(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return kPathMissing;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? kPathFolder : kPathFile;
}

bool IsPathSeparator(char c) { return c == '/' || c == '\\'; }

// The reasons the suite meets most, in English whatever the system's language (its own
// messages would not be plain ASCII on every Windows); the number for any other.
static std::string ErrorText(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND: return "file not found";
        case ERROR_PATH_NOT_FOUND: return "path not found";
        case ERROR_ACCESS_DENIED: return "access denied";
        case ERROR_WRITE_PROTECT: return "write-protected";
        case ERROR_SHARING_VIOLATION: return "the file is in use";
        case ERROR_HANDLE_DISK_FULL:
        case ERROR_DISK_FULL: return "disk full";
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS: return "a file of that name exists";
        case ERROR_INVALID_NAME: return "invalid name";
        case ERROR_FILENAME_EXCED_RANGE: return "file name too long";
        default: return "Windows error " + std::to_string(error);
    }
}

static std::string ProcessNumber() { return std::to_string(GetCurrentProcessId()); }

// What Ctrl-C, Ctrl-Break or closing the console must not leave behind: the temporary
// (or probe) file being written, and, between the two renames of a replacement, the old
// file under its backup name. Fixed buffers: the handler runs on a thread of its own.
static char g_temporary_file[4096], g_backup_file[4096], g_target_file[4096];

static void Remember(char* buffer, const std::string& path) {
    buffer[0] = '\0';
    if (path.size() < sizeof g_temporary_file) std::memcpy(buffer, path.c_str(), path.size() + 1);
}

// 1 once the first Ctrl-C or Ctrl-Break only asks the run to stop; 2 once it has asked.
static volatile LONG g_interrupt_state = 0;

// Writes a text from the console's handler thread, straight to the standard error handle
// (WriteFile: the C runtime's streams are not for two threads at once).
static void WriteFromHandler(const char* text) {
    const HANDLE handle = GetStdHandle(STD_ERROR_HANDLE);
    if (handle == NULL || handle == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(handle, text, static_cast<DWORD>(std::strlen(text)), &written, NULL);
}

static BOOL WINAPI RemoveTemporaryFileAndStop(DWORD event) {
    const bool interrupt = event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
    if (interrupt && g_interrupt_state == 1) {
        g_interrupt_state = 2;
        // Said at once, on a line of its own where a status line is being rewritten.
        if (ErrorIsTerminal()) WriteFromHandler("\r\n");
        WriteFromHandler(kStopAfterRenderNote);
        WriteFromHandler("\r\n");
        return TRUE;  // handled: the run stops after the render under way
    }
    if (g_temporary_file[0]) DeleteFileA(g_temporary_file);
    if (g_backup_file[0] && GetFileAttributesA(g_target_file) == INVALID_FILE_ATTRIBUTES)
        MoveFileA(g_backup_file, g_target_file);
    // Ctrl-C and Ctrl-Break end the process with the status Windows gives them (Wine's own
    // handler would exit with 0); the system's handler ends it on the other events.
    if (interrupt) StopAsInterrupted();
    return FALSE;
}

void RemoveTemporaryFileOnInterrupt() { SetConsoleCtrlHandler(RemoveTemporaryFileAndStop, TRUE); }

void FinishRenderOnInterrupt(bool on) {
    if (g_interrupt_state == (on ? 0 : 1)) g_interrupt_state = on ? 1 : 0;
}

bool InterruptRequested() { return g_interrupt_state == 2; }

// The status Windows gives a console program ended by Ctrl-C.
void StopAsInterrupted() { ExitProcess(0xC000013Au); }

bool ErrorIsTerminal() {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

std::string TemporaryFileName(const std::string& file) { return file + ".tmp-" + ProcessNumber(); }

std::string TryCreateFile(const std::string& path) {
    Remember(g_temporary_file, path);
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, NULL, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, NULL);
    const DWORD error = GetLastError();
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
        DeleteFileA(path.c_str());
    }
    Remember(g_temporary_file, "");
    return file == INVALID_HANDLE_VALUE ? ErrorText(error) : "";
}

std::string CreateFolder(const std::string& folder) {
    if (CreateDirectoryA(folder.c_str(), NULL)) return "";
    const DWORD error = GetLastError();
    if (KindOfPath(folder) == kPathFolder) return "";
    return ErrorText(error);
}

std::string OperatingSystemName() {
    OSVERSIONINFOA v;
    std::memset(&v, 0, sizeof v);
    v.dwOSVersionInfoSize = sizeof v;
    if (!GetVersionExA(&v)) return "Windows";
    // Windows 95, 98 and ME keep the build number in the low word.
    const bool nt = v.dwPlatformId == VER_PLATFORM_WIN32_NT;
    const unsigned long build = nt ? v.dwBuildNumber : (v.dwBuildNumber & 0xFFFFu);
    std::string name = Format("Windows %s%lu.%lu build %lu", nt ? "NT " : "", v.dwMajorVersion,
                              v.dwMinorVersion, build);
    // The service pack ("Service Pack 3", or " A" for Windows 98 Second Edition), if any.
    std::string extra = v.szCSDVersion;
    while (!extra.empty() && extra[0] == ' ') extra.erase(0, 1);
    for (char& c : extra) {
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) c = '?';
    }
    return extra.empty() ? name : name + " " + extra;
}

// The calls that Windows 98 lacks are looked up at run time, so that the program still
// loads there. Function pointers go through a cast of their own: FARPROC names none of
// these types.
template <typename Function>
static Function Lookup(const char* name) {
    const FARPROC found = GetProcAddress(GetModuleHandleA("kernel32.dll"), name);
    Function function;
    static_assert(sizeof function == sizeof found, "function pointers of one size");
    std::memcpy(&function, &found, sizeof function);
    return function;
}

std::string PinToCurrentProcessor() {
    OSVERSIONINFOA v;
    std::memset(&v, 0, sizeof v);
    v.dwOSVersionInfoSize = sizeof v;
    if (GetVersionExA(&v) && v.dwPlatformId != VER_PLATFORM_WIN32_NT)
        return "not pinned: Windows 95, 98 and ME use one processor";
    typedef DWORD_PTR(WINAPI * SetMask)(HANDLE, DWORD_PTR);
    typedef DWORD(WINAPI * CurrentNumber)(void);
    typedef BOOL(WINAPI * ProcessMask)(HANDLE, PDWORD_PTR, PDWORD_PTR);
    const SetMask set_mask = Lookup<SetMask>("SetThreadAffinityMask");
    if (!set_mask) return "not pinned: the system has no SetThreadAffinityMask";
    // The processor this thread runs on (Windows Vista on); before that, the first the
    // process may use.
    const CurrentNumber current = Lookup<CurrentNumber>("GetCurrentProcessorNumber");
    unsigned processor = 0;
    if (current) {
        processor = current();
    } else {
        const ProcessMask process_mask = Lookup<ProcessMask>("GetProcessAffinityMask");
        DWORD_PTR allowed = 0, system = 0;
        if (process_mask && process_mask(GetCurrentProcess(), &allowed, &system) && allowed) {
            while (!(allowed & (static_cast<DWORD_PTR>(1) << processor))) ++processor;
        }
    }
    if (processor >= 8 * sizeof(DWORD_PTR))
        return Format("not pinned: processor %u is beyond the affinity mask", processor);
    if (!set_mask(GetCurrentThread(), static_cast<DWORD_PTR>(1) << processor))
        return "not pinned: " + ErrorText(GetLastError());
    return Format("pinned to processor %u", processor);
}

// Windows tells nothing about the processor that CPUID does not (its registry entries
// need ADVAPI32).
std::string SystemCpuField(const char*) { return ""; }

// Writes the whole file under a temporary name and flushes it to the disk; closes it.
static std::string WriteWholeFile(const std::string& name, const std::string& contents) {
    const HANDLE file = CreateFileA(name.c_str(), GENERIC_WRITE, 0, NULL, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE) return ErrorText(GetLastError());
    DWORD error = 0;
    DWORD written = 0;
    for (size_t done = 0; done < contents.size() && error == 0; done += written) {
        if (!WriteFile(file, contents.data() + done, static_cast<DWORD>(contents.size() - done),
                       &written, NULL))
            error = GetLastError();
        else if (written == 0)
            error = ERROR_DISK_FULL;
    }
    if (error == 0 && !FlushFileBuffers(file)) error = GetLastError();
    if (!CloseHandle(file) && error == 0) error = GetLastError();
    if (error == 0) return "";
    DeleteFileA(name.c_str());
    return ErrorText(error);
}

// The DOS device names: NUL, CON, AUX, PRN, COM1 to COM9 and LPT1 to LPT9, in any case, in
// any folder and with any extension ("C:\out\nul.json" is NUL), and anything under \\.\.
// The system opens the device for them, whatever the folder holds.
static bool IsDeviceName(const std::string& path) {
    if (path.compare(0, 4, "\\\\.\\") == 0) return true;
    size_t start = path.size();
    while (start > 0 && !IsPathSeparator(path[start - 1]) && path[start - 1] != ':') --start;
    std::string name;
    for (size_t i = start; i < path.size() && path[i] != '.'; ++i) {
        const char c = path[i];
        name += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    while (!name.empty() && name.back() == ' ') name.pop_back();
    if (name == "NUL" || name == "CON" || name == "AUX" || name == "PRN") return true;
    return name.size() == 4 && (name.compare(0, 3, "COM") == 0 || name.compare(0, 3, "LPT") == 0) &&
           name[3] >= '1' && name[3] <= '9';
}

std::string ResolveOutput(const std::string& path, OutputTarget* target) {
    target->file = path;
    target->way = path == "-" ? kOutputStandard : IsDeviceName(path) ? kOutputDirect : kOutputReplace;
    if (target->way == kOutputReplace && KindOfPath(path) == kPathFolder)
        return "'" + path + "' is a folder, not a file";
    return "";
}

// Opening the device is the check: Windows 98 has no other.
std::string CanWriteInto(const std::string& file) {
    const HANDLE handle = CreateFileA(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      NULL, OPEN_EXISTING, 0, NULL);
    if (handle == INVALID_HANDLE_VALUE) return ErrorText(GetLastError());
    CloseHandle(handle);
    return "";
}

static DWORD WriteAll(HANDLE handle, const std::string& contents) {
    DWORD written = 0;
    for (size_t done = 0; done < contents.size(); done += written) {
        if (!WriteFile(handle, contents.data() + done, static_cast<DWORD>(contents.size() - done),
                       &written, NULL))
            return GetLastError();
        if (written == 0) return ERROR_DISK_FULL;
    }
    return 0;
}

// Straight into a device or standard output, byte for byte: nothing created or renamed.
static std::string WriteInto(const std::string& path, const OutputTarget& target,
                             const std::string& contents) {
    DWORD error = 0;
    if (target.way == kOutputStandard) {
        const HANDLE handle = GetStdHandle(STD_OUTPUT_HANDLE);
        error = handle == NULL || handle == INVALID_HANDLE_VALUE ? ERROR_INVALID_HANDLE
                                                                 : WriteAll(handle, contents);
    } else {
        const HANDLE handle = CreateFileA(path.c_str(), GENERIC_WRITE,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING, 0,
                                          NULL);
        if (handle == INVALID_HANDLE_VALUE) {
            error = GetLastError();
        } else {
            error = WriteAll(handle, contents);
            CloseHandle(handle);
        }
    }
    if (error == 0) return "";
    return "cannot write '" + (path == "-" ? std::string("standard output") : path) + "': " +
           ErrorText(error);
}

// Windows 98 has neither MoveFileExA nor ReplaceFileA, and MoveFileA does not replace an
// existing file. So the new contents are written completely under a temporary name first;
// then the old file, if any, is renamed to a backup name, the new one is renamed to the
// target, and the backup is deleted. Should the second rename fail, the backup is renamed
// back. Every file the target's name ever shows is complete: the old one, or the new one.
// For a moment between the two renames the name shows nothing; a program stopped there
// leaves the old contents under the backup name and the new ones under the temporary name.
static std::string ReplaceWhole(const std::string& path, const std::string& contents) {
    const std::string temp = TemporaryFileName(path);
    const std::string backup = path + ".old-" + ProcessNumber();
    Remember(g_temporary_file, temp);
    std::string error = WriteWholeFile(temp, contents);
    DWORD code = 0;
    if (error.empty() && !MoveFileA(temp.c_str(), path.c_str())) {
        code = GetLastError();
        if (KindOfPath(path) == kPathFile) {
            Remember(g_target_file, path);
            Remember(g_backup_file, backup);
            if (!MoveFileA(path.c_str(), backup.c_str())) {
                code = GetLastError();
            } else if (MoveFileA(temp.c_str(), path.c_str())) {
                code = 0;
            } else {
                code = GetLastError();
                MoveFileA(backup.c_str(), path.c_str());
            }
            Remember(g_backup_file, "");
            if (code == 0) DeleteFileA(backup.c_str());
        }
        if (code != 0) {
            DeleteFileA(temp.c_str());
            error = ErrorText(code);
        }
    }
    Remember(g_temporary_file, "");
    return error.empty() ? "" : "cannot write '" + path + "': " + error;
}

// Through the C library (msvcrt.dll's fopen and fread); opening a folder fails.
int ReadFileBytes(const std::string& path, size_t most, std::string* contents) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return errno;
    int error = 0;
    char buffer[65536];
    while (contents->size() < most) {
        const size_t room = most - contents->size();
        const size_t want = room < sizeof buffer ? room : sizeof buffer;
        const size_t got = std::fread(buffer, 1, want, f);
        contents->append(buffer, got);
        if (got < want) {
            if (std::ferror(f)) error = errno ? errno : EIO;
            break;
        }
    }
    std::fclose(f);
    return error;
}

std::string WriteFileAtomically(const std::string& path, const std::string& contents) {
    OutputTarget target;
    const std::string error = ResolveOutput(path, &target);
    if (!error.empty()) return "cannot write '" + path + "': " + error;
    if (target.way != kOutputReplace) return WriteInto(path, target, contents);
    return ReplaceWhole(path, contents);
}
