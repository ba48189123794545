// bench-suite writes exactly where it is pointed: through symbolic links, straight into
// devices, FIFOs and standard output, never replacing them; a failed write leaves the
// target as it was. And it reads any file given to --compare without aborting. Every case
// runs the built program. Devices are nodes made in a temporary folder, never the
// system's own, so that a fault here cannot damage the machine.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "json_reader.h"
#include "catalogue.h"
#include "comparison.h"
#include "machine.h"
#include "merge.h"
#include "options.h"
#include "picture.h"
#include "run_outputs.h"
#include "result_file.h"
#include "result_json.h"
#include "run.h"
#include "stats.h"
#include "system.h"
#include "suite_run.h"

namespace {

namespace fs = std::filesystem;

// The quickest run: one kernel on one region, once.
const std::vector<std::string> kQuick = {"--kernels", "x87b", "--regions", "detail",
                                         "--runs", "1", "--warmup", "0"};

// Runs bench-suite with `args` after kQuick (through `wrap` when given).
RunResult RunQuick(const std::vector<std::string>& args, const CommandWrap& wrap = nullptr) {
    std::vector<std::string> all = kQuick;
    all.insert(all.end(), args.begin(), args.end());
    return RunSuite(all, wrap);
}

// Lets a process waiting to open a FIFO go on, when the program never opened its end.
void ReleaseFifo(const fs::path& fifo, int flags) {
    const int fd = open(fifo.c_str(), flags | O_NONBLOCK);
    if (fd >= 0) close(fd);
}

bool IsResult(const std::string& text) {
    bool ok = false;
    const Json doc = JsonParse(text, &ok);
    return ok && doc["results"].items.size() == 1 &&
           doc["results"].items[0]["program"].text == "bench-x87b-detail";
}

// Where a link points; "" when the path is not a link (any more).
std::string LinkTarget(const fs::path& link) {
    std::error_code error;
    return fs::read_symlink(link, error).string();
}

bool IsTable(const std::string& text) {
    return text.find("bench-x87b-detail  ") != std::string::npos &&
           text.find("ns/iter") != std::string::npos;
}

// A character device node in `folder` with the device number of an existing one; false
// (and a note) when this process may not make nodes.
bool MakeNode(const fs::path& node, dev_t device) {
    if (mknod(node.c_str(), S_IFCHR | 0600, device) == 0) return true;
    std::printf("note: cannot make device nodes here (%s)\n", std::strerror(errno));
    return false;
}

// Each case: what is at the output path before the run, the run, and what must hold
// after it. `folder` is a fresh temporary folder; `result` the path given to --json.
struct PathCase {
    const char* what;
    std::function<bool(const fs::path& folder, std::string* result)> prepare;  // false: skip
    std::vector<std::string> extra;  // more options after --json RESULT ("-": none)
    std::function<void(const fs::path& folder, const RunResult& run)> check;
    // Makes the shell command that runs the program (`command`), when it needs more.
    std::function<std::string(const fs::path& folder, const std::string& command)> wrap = nullptr;
};

TEST(SuiteOutputPaths, EachKindOfTargetIsWrittenWhereItPoints) {
    std::string fifo_bytes;  // what the FIFO's other end read
    std::thread reader;
    const PathCase cases[] = {
        {"symbolic link: kept, the file it points to replaced, its permission bits kept",
         [](const fs::path& f, std::string* result) {
             fs::create_directory(f / "results");
             std::ofstream(f / "results" / "k6-2.json") << "old";
             fs::permissions(f / "results" / "k6-2.json", fs::perms(0640));
             fs::create_symlink("results/k6-2.json", f / "latest.json");
             *result = (f / "latest.json").string();
             return true;
         },
         {},
         [](const fs::path& f, const RunResult& run) {
             EXPECT_EQ(run.status, 0) << run.err;
             EXPECT_TRUE(fs::is_symlink(f / "latest.json"));
             EXPECT_EQ(LinkTarget(f / "latest.json"), "results/k6-2.json");
             EXPECT_TRUE(IsResult(ReadFile(f / "results" / "k6-2.json")));
             EXPECT_EQ(fs::status(f / "results" / "k6-2.json").permissions(), fs::perms(0640));
             EXPECT_EQ(FolderEntries(f / "results"), std::vector<std::string>{"k6-2.json"});
             EXPECT_EQ(FolderEntries(f), (std::vector<std::string>{"latest.json", "results"}));
         }},
        {"dangling link: its target is made",
         [](const fs::path& f, std::string* result) {
             fs::create_symlink("new.json", f / "latest.json");
             *result = (f / "latest.json").string();
             return true;
         },
         {},
         [](const fs::path& f, const RunResult& run) {
             EXPECT_EQ(run.status, 0) << run.err;
             EXPECT_TRUE(fs::is_symlink(f / "latest.json"));
             EXPECT_TRUE(IsResult(ReadFile(f / "new.json")));
             EXPECT_EQ(FolderEntries(f), (std::vector<std::string>{"latest.json", "new.json"}));
         }},
        {"dangling link into a missing folder: refused before any work",
         [](const fs::path& f, std::string* result) {
             fs::create_symlink("gone/new.json", f / "latest.json");
             *result = (f / "latest.json").string();
             return true;
         },
         {},
         [](const fs::path& f, const RunResult& run) {
             EXPECT_EQ(run.status, 2);
             EXPECT_NE(Unwrapped(run.err).find("is a link to '" + (f / "gone/new.json").string() +
                                    "': folder '" + (f / "gone").string() + "' does not exist"),
                       std::string::npos)
                 << run.err;
             EXPECT_EQ(run.err.find(": reference: "), std::string::npos) << run.err;
             EXPECT_EQ(FolderEntries(f), std::vector<std::string>{"latest.json"});
         }},
        {"FIFO read by another process: written into, stays a FIFO",
         [&reader, &fifo_bytes](const fs::path& f, std::string* result) {
             EXPECT_EQ(mkfifo((f / "fifo").c_str(), 0600), 0);
             *result = (f / "fifo").string();
             reader = std::thread([f, &fifo_bytes] { fifo_bytes = ReadFile(f / "fifo"); });
             return true;
         },
         {},
         [&reader, &fifo_bytes](const fs::path& f, const RunResult& run) {
             ReleaseFifo(f / "fifo", O_WRONLY);
             reader.join();
             EXPECT_EQ(run.status, 0) << run.err;
             EXPECT_TRUE(IsResult(fifo_bytes)) << fifo_bytes;
             EXPECT_TRUE(fs::is_fifo(fs::symlink_status(f / "fifo")));
             EXPECT_EQ(FolderEntries(f), std::vector<std::string>{"fifo"});
         }},
        {"character device (a node of the controlling terminal, made here): receives the "
         "bytes, stays a device",
         [](const fs::path& f, std::string* result) {
             *result = (f / "tty").string();
             return MakeNode(f / "tty", makedev(5, 0));
         },
         {},
         [](const fs::path& f, const RunResult& run) {
             EXPECT_EQ(run.status, 0) << run.err;
             // The terminal's log: the table, the progress and the JSON, with CR LF ends.
             std::string seen = ReadFile(f / "typescript");
             for (size_t at; (at = seen.find("\r\n")) != std::string::npos;) seen.erase(at, 1);
             // The JSON: from its first line, "{" alone, to its last, "}" alone.
             const size_t start = seen.find("\n{\n") + 1;
             const size_t end = seen.find("\n}\n", start);
             ASSERT_TRUE(start != 0 && end != std::string::npos) << seen;
             EXPECT_TRUE(IsResult(seen.substr(start, end + 3 - start))) << seen;
             EXPECT_TRUE(fs::is_character_file(fs::symlink_status(f / "tty")));
             EXPECT_EQ(FolderEntries(f), (std::vector<std::string>{"tty", "typescript"}));
         },
         // Run in a terminal of its own that logs everything written to it.
         [](const fs::path& f, const std::string& command) {
             return "script -qec " + Quoted(command) + " " + Quoted((f / "typescript").string()) +
                    " </dev/null";
         }},
        {"full device (a node made here): exit 1 with the system's reason, stays a device",
         [](const fs::path& f, std::string* result) {
             *result = (f / "full").string();
             return MakeNode(f / "full", makedev(1, 7));
         },
         {},
         [](const fs::path& f, const RunResult& run) {
             EXPECT_EQ(run.status, 1);
             EXPECT_NE(Unwrapped(run.err).find("cannot write '" + (f / "full").string() +
                                    "': No space left on device"),
                       std::string::npos)
                 << run.err;
             EXPECT_TRUE(IsTable(run.out)) << run.out;
             EXPECT_TRUE(fs::is_character_file(fs::symlink_status(f / "full")));
             EXPECT_EQ(FolderEntries(f), std::vector<std::string>{"full"});
         }},
        {"a link to this process's standard output (what /dev/stdout is): JSON on standard "
         "output, the table on standard error, the link kept",
         [](const fs::path& f, std::string* result) {
             fs::create_symlink("/proc/self/fd/1", f / "stdout");
             *result = (f / "stdout").string();
             return true;
         },
         {"--markdown", "r.md"},
         [](const fs::path& f, const RunResult& run) {
             EXPECT_EQ(run.status, 0) << run.err;
             EXPECT_TRUE(IsResult(run.out)) << run.out;
             EXPECT_TRUE(IsTable(run.err)) << run.err;
             EXPECT_EQ(LinkTarget(f / "stdout"), "/proc/self/fd/1");
             EXPECT_EQ(FolderEntries(f), std::vector<std::string>{"stdout"});
         }},
        {"the system's /dev/stdout, as an ordinary user (who cannot replace it): JSON on "
         "standard output, the table on standard error, no check that fails for /dev",
         [](const fs::path&, std::string* result) {
             *result = "/dev/stdout";
             return geteuid() != 0 || fs::exists("/usr/bin/setpriv");
         },
         {},
         [](const fs::path&, const RunResult& run) {
             EXPECT_EQ(run.status, 0) << run.err;
             EXPECT_TRUE(IsResult(run.out)) << run.out;
             EXPECT_TRUE(IsTable(run.err)) << run.err;
         },
         [](const fs::path&, const std::string& command) {
             return geteuid() != 0 ? command
                                   : "setpriv --reuid=65534 --regid=65534 --clear-groups " + command;
         }},
        {"'-': JSON on standard output, the table on standard error",
         [](const fs::path&, std::string* result) {
             *result = "-";
             return true;
         },
         {},
         [](const fs::path& f, const RunResult& run) {
             EXPECT_EQ(run.status, 0) << run.err;
             EXPECT_TRUE(IsResult(run.out)) << run.out;
             EXPECT_TRUE(IsTable(run.err)) << run.err;
             EXPECT_TRUE(FolderEntries(f).empty());
         }},
        {"two outputs on standard output: refused before any work",
         [](const fs::path& f, std::string* result) {
             fs::create_symlink("/proc/self/fd/1", f / "stdout");
             *result = (f / "stdout").string();
             return true;
         },
         {"--html", "-"},
         [](const fs::path& f, const RunResult& run) {
             EXPECT_EQ(run.status, 2);
             EXPECT_NE(Unwrapped(run.err).find("only one of --json, --markdown, --html, --csv and --bbcode can "
                                    "go to standard output"),
                       std::string::npos)
                 << run.err;
             EXPECT_TRUE(run.out.empty()) << run.out;
             EXPECT_EQ(FolderEntries(f), std::vector<std::string>{"stdout"});
         }},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path folder = MakeTempFolder("bench-suite-paths");
        std::string result;
        if (!c.prepare(folder, &result)) {
            std::printf("skipped: %s\n", c.what);
            fs::remove_all(folder);
            continue;
        }
        std::vector<std::string> args = {"--json", result};
        for (const std::string& e : c.extra) {
            args.push_back(e == "r.md" ? (folder / e).string() : e);
        }
        // The case with --markdown: that file is written too, and then removed.
        const RunResult run =
            c.wrap ? RunQuick(args, [&](const std::string& command) { return c.wrap(folder, command); })
                   : RunQuick(args);
        if (fs::exists(folder / "r.md")) {
            EXPECT_NE(ReadFile(folder / "r.md").find("| bench-x87b-detail |"), std::string::npos);
            fs::remove(folder / "r.md");
        }
        c.check(folder, run);
        fs::remove_all(folder);
    }
}

// A write that fails part-way leaves the old file as it was and no temporary file: a file
// size limit (1 KiB, below any result), and a full disk (a 4 KiB file system of its own,
// mounted in a private namespace, which the old file fills).
TEST(SuiteOutputPaths, FailedWriteLeavesTheTargetAsItWas) {
    const struct {
        const char* what;
        std::string before;  // shell words in front of the program; "{}": the folder
        const char* reason;
    } cases[] = {
        {"file size limit", "ulimit -f 1;", "File too large"},
        {"full disk",
         "unshare -m sh -c 'mount -t tmpfs -o size=4k tmpfs \"$1\" && printf old > \"$1/r.json\" "
         "&& shift && exec \"$@\"' sh {}",
         "No space left on device"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path folder = MakeTempFolder("bench-suite-paths");
        const fs::path result = folder / "r.json";
        std::ofstream(result) << "old";
        std::string before = c.before;
        const size_t at = before.find("{}");
        if (at != std::string::npos) {
            if (std::system("unshare -m true 2>/dev/null") != 0) {
                std::printf("skipped: %s (no private mount namespace here)\n", c.what);
                fs::remove_all(folder);
                continue;
            }
            before.replace(at, 2, Quoted(folder.string()));
        }
        const RunResult run = RunQuick({"--json", result.string()},
                                      [&](const std::string& command) { return before + " " + command; });
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_NE(Unwrapped(run.err).find("cannot write '" + result.string() + "': " + c.reason),
                  std::string::npos)
            << run.err;
        // The table began (under the size limit the captured standard output is cut too).
        EXPECT_EQ(run.out.compare(0, 12, "bench-suite "), 0) << run.out;
        EXPECT_EQ(ReadFile(result), "old");
        EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{"r.json"});
        fs::remove_all(folder);
    }
}

// --compare reads at most a fixed size: an endless file, a larger one or a folder gets a
// message and exit code 2 before any rendering, with nothing written; a pipe is read.
TEST(SuiteOutputPaths, CompareReadsAnyFileWithoutAborting) {
    const fs::path folder = MakeTempFolder("bench-suite-paths");
    const fs::path big = folder / "big.json", fifo = folder / "base.fifo", out = folder / "r.json";
    // A well-formed result padded past the limit with spaces.
    std::ofstream(big) << "{\"machine\": {\"processor\": \"K6\"}, \"results\": []"
                       << std::string(kMaxResultFileBytes, ' ') << "}";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        std::string base;
        std::string message;
    } refused[] = {
        {"/dev/zero", "cannot read '/dev/zero': it holds more than 4 MiB"},
        {big.string(), "cannot read '" + big.string() + "': it holds more than 4 MiB"},
        {folder.string(), "cannot read '" + folder.string() + "': it is a folder"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.base);
        const RunResult run = RunQuick({"--compare", c.base, "--json", out.string()});
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(Unwrapped(run.err).find("--compare: " + c.message), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find(": reference: "), std::string::npos) << run.err;
        EXPECT_TRUE(run.out.empty()) << run.out;
        EXPECT_EQ(FolderEntries(folder), (std::vector<std::string>{"base.fifo", "big.json"}));
    }
    // A pipe: another process writes the base while the suite reads it.
    std::thread writer([&fifo] {
        std::ofstream(fifo) << "{\"machine\": {\"processor\": \"K6\"}, \"results\": [{\"program\": "
                               "\"bench-x87b-detail\", \"available\": true, \"iterations\": 100, "
                               "\"seconds\": {\"median\": 2, \"min\": 1, \"max\": 3}}]}";
    });
    std::signal(SIGPIPE, SIG_IGN);
    const RunResult run = RunQuick({"--compare", fifo.string(), "--json", out.string()});
    ReleaseFifo(fifo, O_RDONLY);
    writer.join();
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("compared with " + fifo.string() + ": processor K6"), std::string::npos)
        << run.out;
    fs::remove_all(folder);
}

// An output is written first under its temporary name (TemporaryFileName): a name that is
// legal on its own but too long with that suffix is refused by the check before any work,
// exit code 2 and nothing written; one that still fits with it is written. A new --images
// folder whose own name is too long is refused alike.
TEST(SuiteOutputPaths, NameTooLongWithItsTemporarySuffixIsRefusedBeforeAnyWork) {
    const fs::path folder = MakeTempFolder("bench-suite-paths");
    const std::vector<std::string> options = {"--json", "--markdown", "--html", "--csv"};
    for (const std::string& option : options) {
        SCOPED_TRACE(option);
        // 250 bytes: under the usual 255-byte limit of a name, over it with ".tmp-" and a
        // process number.
        const fs::path file = folder / (option.substr(2) + std::string(250 - option.size() + 2, 'n'));
        ASSERT_EQ(file.filename().string().size(), 250u);
        const RunResult run = RunQuick({option, file.string()});
        EXPECT_EQ(run.status, 2) << run.err;
        EXPECT_NE(Squeezed(run.err).find(Squeezed(option + ": cannot write '" + file.string() +
                                                   "' (through the temporary file '" + file.string() + ".tmp-")),
                  std::string::npos)
            << run.err;
        EXPECT_NE(Unwrapped(run.err).find(std::strerror(ENAMETOOLONG)), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find(": reference: "), std::string::npos) << run.err;
        EXPECT_TRUE(run.out.empty()) << run.out;
        EXPECT_TRUE(FolderEntries(folder).empty());
    }
    const fs::path images = folder / std::string(256, 'i');
    RunResult run = RunQuick({"--images", images.string()});
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_NE(Squeezed(run.err).find(Squeezed("--images: cannot create '" + images.string() + "': " +
                                              std::strerror(ENAMETOOLONG))),
              std::string::npos)
        << run.err;
    EXPECT_EQ(run.err.find(": reference: "), std::string::npos) << run.err;
    EXPECT_TRUE(FolderEntries(folder).empty());

    // 240 bytes leave room for ".tmp-" and a process number of up to 10 digits.
    std::vector<std::string> args, names;
    for (const std::string& option : options) {
        names.push_back(option.substr(2) + std::string(240 - option.size() + 2, 'y'));
        args.insert(args.end(), {option, (folder / names.back()).string()});
    }
    run = RunQuick(args);
    EXPECT_EQ(run.status, 0) << run.err;
    names.push_back(names[2] + "-files");  // the page's pictures
    std::sort(names.begin(), names.end());
    EXPECT_EQ(FolderEntries(folder), names);
    EXPECT_TRUE(IsResult(ReadFile(folder / names[3])));  // csv..., html..., html...-files, json...
    fs::remove_all(folder);
}

}  // namespace
