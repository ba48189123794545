// A console program linked like bench-suite.exe that replaces an earlier result with the
// suite's WriteFileAtomically while the second of its two renames goes wrong: it fails, or
// (in a child process) the process stops right there, or gets Ctrl-C there. The earlier
// result must stay: in place after the failure and after Ctrl-C (the suite's handler puts
// it back), under the backup name after the stop.
// Usage: replace_check FOLDER (the folder is made; it must not exist yet).
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "system.h"

namespace {

bool g_stop_at_second_rename = false;
bool g_interrupt_at_second_rename = false;

using MoveFileFunction = BOOL(WINAPI*)(LPCSTR, LPCSTR);

// The second rename: the new contents, under their temporary name, onto the target while
// the target's name shows nothing (the earlier file is under its backup name).
bool IsSecondRename(LPCSTR from, LPCSTR to) {
    return std::strstr(from, ".tmp-") != nullptr && GetFileAttributesA(to) == INVALID_FILE_ATTRIBUTES;
}

BOOL WINAPI TestMoveFile(LPCSTR from, LPCSTR to) {
    if (IsSecondRename(from, to)) {
        if (g_stop_at_second_rename) ExitProcess(3);
        if (g_interrupt_at_second_rename) {
            // Ctrl-C to this process group; the handler runs on a thread of its own.
            GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
            Sleep(10000);
            ExitProcess(4);  // the interrupt never came
        }
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    const MoveFileFunction real = reinterpret_cast<MoveFileFunction>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "MoveFileA")));
    return real(from, to);
}

int g_failures = 0;

void Print(const std::string& text) {
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()),
              &written, NULL);
}

void Check(bool ok, const std::string& what) {
    Print((ok ? "ok   " : "FAIL ") + what + "\n");
    if (!ok) ++g_failures;
}

std::string ReadAll(const std::string& path) {
    std::string text;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return "(none)";
    char buffer[256];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    std::fclose(f);
    return text;
}

void WriteAll(const std::string& path, const std::string& text) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    const HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        const std::string name = found.cFileName;
        if (name != "." && name != "..") names.push_back(name);
    } while (FindNextFileA(find, &found));
    FindClose(find);
    return names;
}

const char kEarlier[] = "{\"the user's earlier result\": true}\n";
const char kNew[] = "{\"the new result\": true}\n";

}  // namespace

// Every MoveFileA of the suite's code calls through this pointer: the program's own
// definition of the import's address is taken before kernel32's import library, so the
// suite's code runs as shipped.
extern "C" MoveFileFunction g_move_file_import __asm__("__imp__MoveFileA@8");
MoveFileFunction g_move_file_import = TestMoveFile;

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "stop") == 0) {
        g_stop_at_second_rename = true;
        WriteFileAtomically(std::string(argv[2]) + "\\r.json", kNew);
        return 0;  // not reached: the process stops at the second rename
    }
    if (argc == 3 && std::strcmp(argv[1], "interrupt") == 0) {
        g_interrupt_at_second_rename = true;
        RemoveTemporaryFileOnInterrupt();
        WriteFileAtomically(std::string(argv[2]) + "\\r.json", kNew);
        return 0;
    }
    if (argc != 2) return 2;
    const std::string folder = argv[1];
    const std::string failing = folder + "\\failing", stopped = folder + "\\stopped";
    if (!CreateDirectoryA(folder.c_str(), NULL) || !CreateDirectoryA(failing.c_str(), NULL) ||
        !CreateDirectoryA(stopped.c_str(), NULL)) {
        Print("cannot make the folders under " + folder + "\n");
        return 2;
    }

    // The second rename fails: the earlier result is renamed back, the new one removed.
    WriteAll(failing + "\\r.json", kEarlier);
    const std::string error = WriteFileAtomically(failing + "\\r.json", kNew);
    Check(error.find("cannot write") == 0, "a failed second rename is reported: " + error);
    Check(ReadAll(failing + "\\r.json") == kEarlier, "the earlier result is in place");
    const std::vector<std::string> left = Entries(failing);
    Check(left.size() == 1 && left[0] == "r.json",
          "nothing else is left: " + std::to_string(left.size()) + " files");

    // The process stops between the renames: the earlier result stays under the backup
    // name, the new one under the temporary name; nothing is lost.
    WriteAll(stopped + "\\r.json", kEarlier);
    char self[MAX_PATH];
    GetModuleFileNameA(NULL, self, MAX_PATH);
    std::string command = std::string("\"") + self + "\" stop \"" + stopped + "\"";
    STARTUPINFOA startup;
    std::memset(&startup, 0, sizeof startup);
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process;
    DWORD code = 0;
    if (CreateProcessA(NULL, &command[0], NULL, NULL, FALSE, 0, NULL, NULL, &startup, &process)) {
        WaitForSingleObject(process.hProcess, 60000);
        GetExitCodeProcess(process.hProcess, &code);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    Check(code == 3, "the child stopped at the second rename (exit code " + std::to_string(code) + ")");
    std::string backup, temporary;
    for (const std::string& name : Entries(stopped)) {
        if (name.compare(0, 11, "r.json.old-") == 0) backup = ReadAll(stopped + "\\" + name);
        if (name.compare(0, 11, "r.json.tmp-") == 0) temporary = ReadAll(stopped + "\\" + name);
    }
    Check(backup == kEarlier, "the earlier result is under the backup name r.json.old-N");
    Check(temporary == kNew, "the new result is under the temporary name r.json.tmp-N");
    Check(Entries(stopped).size() == 2, "and the target's name shows nothing");
    // Ctrl-C between the renames: the suite's console handler puts the earlier result
    // back and removes the new one.
    const std::string interrupted = folder + "\\interrupted";
    CreateDirectoryA(interrupted.c_str(), NULL);
    WriteAll(interrupted + "\\r.json", kEarlier);
    std::string interrupt = std::string("\"") + self + "\" interrupt \"" + interrupted + "\"";
    code = 0;
    // A console of its own, for the Ctrl-C it sends itself.
    if (CreateProcessA(NULL, &interrupt[0], NULL, NULL, FALSE, CREATE_NEW_CONSOLE, NULL, NULL,
                       &startup, &process)) {
        WaitForSingleObject(process.hProcess, 60000);
        GetExitCodeProcess(process.hProcess, &code);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    // The system's handler ends the process after the suite's (Wine with exit code 0,
    // Windows with STATUS_CONTROL_C_EXIT); 4 means the interrupt never came.
    Check(code != 4, "the child was ended by Ctrl-C (exit code " + std::to_string(code) + ")");
    Check(ReadAll(interrupted + "\\r.json") == kEarlier,
          "after Ctrl-C the earlier result is back in place");
    const std::vector<std::string> after = Entries(interrupted);
    Check(after.size() == 1 && after[0] == "r.json",
          "and nothing else is left: " + std::to_string(after.size()) + " files");
    Print(std::to_string(g_failures) + " checks failed\n");
    return g_failures == 0 ? 0 : 1;
}
