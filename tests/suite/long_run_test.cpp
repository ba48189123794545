// The built bench-suite on long runs: its status line on a terminal and in a pipe, a time
// limit too short, and Ctrl-C (SIGINT) in the middle of a run.
#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "json_reader.h"
#include "suite_run.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> Entries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// Starts the suite in `folder` with `args`; its standard output goes to out.txt there.
// `err_fd` becomes its standard error; returns its process id.
pid_t StartSuite(const std::vector<std::string>& args, const fs::path& folder, int err_fd) {
    const pid_t pid = fork();
    if (pid == 0) {
        const int out = open((folder / "out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || chdir(folder.c_str()) != 0) _exit(127);
        dup2(out, 1);
        dup2(err_fd, 2);
        std::vector<char*> argv = {const_cast<char*>(BENCH_SUITE_PATH)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(BENCH_SUITE_PATH, argv.data());
        _exit(127);
    }
    return pid;
}

int CountOf(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// The suite run to the end with `args`: its exit code and standard error.
RunResult RunToEnd(const std::vector<std::string>& args, const fs::path& folder) {
    std::string command = Quoted(BENCH_SUITE_PATH);
    for (const std::string& a : args) command += " " + Quoted(a);
    command += " >" + Quoted((folder / "out.txt").string()) + " 2>" + Quoted((folder / "err.txt").string());
    const int raw = std::system(command.c_str());
    RunResult r{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFile(folder / "out.txt"),
                ReadFile(folder / "err.txt")};
    fs::remove(folder / "out.txt");
    fs::remove(folder / "err.txt");
    return r;
}

struct Stopped {
    int wait_status = 0;
    std::string err;
};

// Runs the suite with its standard error on a pipe and sends it SIGINT `count` times
// (a moment apart, so that the second is not merged into the first) once its standard
// error holds `trigger` and `delay_us` more have passed.
Stopped RunAndInterrupt(const std::vector<std::string>& args, const fs::path& folder,
                        const std::string& trigger, int count, useconds_t delay_us = 0) {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    const pid_t pid = StartSuite(args, folder, fds[1]);
    close(fds[1]);
    Stopped s;
    bool sent = false;
    char buffer[4096];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        s.err.append(buffer, static_cast<size_t>(n));
        if (!sent && s.err.find(trigger) != std::string::npos) {
            sent = true;
            if (delay_us > 0) usleep(delay_us);
            for (int i = 0; i < count; ++i) {
                if (i > 0) usleep(300000);
                kill(pid, SIGINT);
            }
        }
    }
    close(fds[0]);
    waitpid(pid, &s.wait_status, 0);
    EXPECT_TRUE(sent) << "never saw '" << trigger << "' in: " << s.err;
    return s;
}

const std::vector<std::string> kFiveRounds = {
    "--kernels", "x87a,x87b", "--regions", "whole", "--runs", "5", "--warmup", "0", "--seed", "7",
    "--json", "r.json", "--markdown", "r.md", "--html", "r.html", "--csv", "r.csv"};

// The first Ctrl-C once the third round is under way: the render under way finishes, and
// every output is written from the rounds before the one the run stopped in, says so, and
// can be read by merge and --compare. The signal is sent as the third round's first line
// comes; the run stops in the third round or, when the signal is slow to arrive, a later
// one, and everything must agree with the round it names.
TEST(SuiteLongRun, InterruptFromTheThirdRoundKeepsTheRoundsDone) {
    const fs::path folder = MakeTempFolder();
    const Stopped s = RunAndInterrupt(kFiveRounds, folder, "[round 3/5]", 1);
    ASSERT_TRUE(WIFEXITED(s.wait_status)) << s.err;
    EXPECT_EQ(WEXITSTATUS(s.wait_status), 4) << s.err;
    int stopped = 0;
    for (int k = 3; k <= 5; ++k)
        if (s.err.find("interrupted in round " + std::to_string(k) + " of 5: the outputs hold the " +
                       std::to_string(k - 1) + " rounds done") != std::string::npos)
            stopped = k;
    ASSERT_NE(stopped, 0) << "not stopped in round 3, 4 or 5 keeping the rounds before it: " << s.err;
    const int done = stopped - 1;
    bool ok = false;
    const Json doc = JsonParse(ReadFile(folder / "r.json"), &ok);
    ASSERT_TRUE(ok);
    const Json& settings = doc["settings"];
    EXPECT_EQ(settings["runs"].number, done);
    EXPECT_EQ(settings["interrupted"]["rounds_done"].number, done);
    EXPECT_EQ(settings["interrupted"]["rounds_planned"].number, 5);
    int timed = 0;
    for (const Json& r : doc["results"].items) {
        if (!r["available"].boolean) continue;
        ++timed;
        EXPECT_EQ(r["seconds"]["samples"].items.size(), static_cast<size_t>(done)) << r["program"].text;
    }
    EXPECT_EQ(timed, 2);
    ASSERT_EQ(doc["empty_kernel_sweep"].items.size(), 1u);
    EXPECT_EQ(doc["empty_kernel_sweep"].items[0]["runs"].number, done * 5);  // 5 a round
    const std::string marker = "INTERRUPTED: stopped in round " + std::to_string(stopped) +
                               " of 5; the figures come from the " + std::to_string(done) + " rounds done";
    for (const char* file : {"out.txt", "r.md", "r.html"})
        EXPECT_NE(ReadFile(folder / file).find(marker), std::string::npos) << file;
    // The CSV: the header and one line per program, each with the marker.
    EXPECT_EQ(CountOf(ReadFile(folder / "r.csv"), "\r\n"), 1 + 2);
    EXPECT_EQ(CountOf(ReadFile(folder / "r.csv"), "," + marker + "\r\n"), 2) << ReadFile(folder / "r.csv");

    // merge and --compare read it and say it was interrupted.
    CopyAsAnotherMachine(folder / "r.json", folder / "r2.json");
    const std::string merge = Quoted(BENCH_SUITE_PATH) + " merge " + Quoted((folder / "r.json").string()) +
                              " " + Quoted((folder / "r2.json").string()) + " --markdown " +
                              Quoted((folder / "m.md").string()) + " --html " +
                              Quoted((folder / "m.html").string()) + " --csv " +
                              Quoted((folder / "m.csv").string()) + " >" +
                              Quoted((folder / "merge.txt").string()) + " 2>&1";
#if defined(BENCH_PORTABLE_KERNELS)
    // Merge sets a portable build's results apart (they are not the assembly kernels) and
    // refuses two of them; the assembly build checks the marker in merge's table.
    EXPECT_NE(std::system(merge.c_str()), 0);
    EXPECT_EQ(CountOf(Unwrapped(ReadFile(folder / "merge.txt")), "portable C++ kernels"), 2)
        << ReadFile(folder / "merge.txt");
#else
    EXPECT_EQ(std::system(merge.c_str()), 0);
    // Each of the two results once in the table, the Markdown and the HTML; in the CSV on
    // each result's line of each program.
    const struct {
        const char* file;
        int count;
    } merged[] = {{"merge.txt", 2}, {"m.md", 2}, {"m.html", 2}, {"m.csv", 2 * 2}};
    for (const auto& m : merged)
        EXPECT_EQ(CountOf(Unwrapped(ReadFile(folder / m.file)), marker), m.count)
            << m.file << ": " << ReadFile(folder / m.file);
#endif
    const std::string compare = Quoted(BENCH_SUITE_PATH) +
                                " --kernels x87a --regions whole --runs 1 --warmup 0 --compare " +
                                Quoted((folder / "r.json").string()) + " >" +
                                Quoted((folder / "compare.txt").string()) + " 2>&1";
    EXPECT_EQ(std::system(compare.c_str()), 0);
    EXPECT_NE(Unwrapped(ReadFile(folder / "compare.txt")).find("the base: " + marker), std::string::npos)
        << ReadFile(folder / "compare.txt");
    fs::remove_all(folder);
}

// Ctrl-C before a round is done keeps nothing; a second Ctrl-C ends the run at once, in
// the middle of a render (in the sequential order the program's next run follows). Either
// way the run ends as SIGINT ends a program and leaves no file, temporary or not. Both
// draw the detail view, whose render (about 2 s) leaves the signals ample time to arrive
// on a busy machine before the round, or the render, could end.
TEST(SuiteLongRun, InterruptWithNothingToKeepOrTwiceWritesNothing) {
    const struct {
        const char* order;
        const char* trigger;
        int count;
        const char* said;  // what standard error says, or "" for nothing in particular
    } cases[] = {
        {"interleaved", "[round 1/5]", 1, "interrupted in the first round: no round was done, nothing to keep, nothing written"},
        {"sequential", "[round 2/5]", 2, ""},
    };
    for (const auto& c : cases) {
        const fs::path folder = MakeTempFolder();
        std::vector<std::string> args = kFiveRounds;
        std::replace(args.begin(), args.end(), std::string("whole"), std::string("detail"));
        args.insert(args.end(), {"--order", c.order});
        const Stopped s = RunAndInterrupt(args, folder, c.trigger, c.count);
        EXPECT_TRUE(WIFSIGNALED(s.wait_status) && WTERMSIG(s.wait_status) == SIGINT)
            << c.trigger << ": " << s.err;
        EXPECT_NE(Unwrapped(s.err).find(c.said), std::string::npos) << s.err;
        EXPECT_EQ(s.err.find("the outputs hold"), std::string::npos) << s.err;
        EXPECT_EQ(Entries(folder), std::vector<std::string>{"out.txt"}) << c.trigger;
        fs::remove_all(folder);
    }
}

// Ctrl-C during the last render: the render completes the last round, so the run is
// whole. It ends as a finished run does (exit code 0, no interrupted marker), not as one
// stopped "in round 2 of 1". Seed 3 puts the empty-kernel sweep first in the one round.
// The sweep's line comes just before the run looks for a Ctrl-C, so the signal is sent
// 0.5 s after it, well inside the detail render (about 2 s) that follows.
TEST(SuiteLongRun, InterruptInTheLastRenderKeepsTheWholeRun) {
    const fs::path folder = MakeTempFolder();
    const Stopped s = RunAndInterrupt({"--kernels", "x87a", "--regions", "detail", "--runs", "1",
                                       "--warmup", "0", "--seed", "3", "--json", "r.json"},
                                      folder, "[round 1/1] empty-kernel sweep", 1, 500000);
    ASSERT_TRUE(WIFEXITED(s.wait_status)) << s.err;
    EXPECT_EQ(WEXITSTATUS(s.wait_status), 0) << s.err;
    EXPECT_NE(s.err.find("[round 1/1] bench-x87a-detail: run 1/1"), std::string::npos) << s.err;
    EXPECT_NE(s.err.find("Ctrl-C came during the last render"), std::string::npos) << s.err;
    EXPECT_EQ(s.err.find("interrupted in round"), std::string::npos) << s.err;
    bool ok = false;
    const Json doc = JsonParse(ReadFile(folder / "r.json"), &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(doc["settings"]["runs"].number, 1);
    EXPECT_FALSE(doc["settings"].Has("interrupted")) << ReadFile(folder / "r.json");
    EXPECT_EQ(ReadFile(folder / "out.txt").find("INTERRUPTED"), std::string::npos);
    fs::remove_all(folder);
}

// The first Ctrl-C is acknowledged at once, by the signal handler, while the render goes
// on: the note stands before the line the render's end brings, once, on a line of its
// own. On a terminal (a pseudo-terminal, Ctrl-C typed into it) the status line is showing
// and keeps its text, the note starts the next line; in a pipe (SIGINT sent) no empty
// line comes before it. The signal goes 0.5 s into the last render (seed 3 puts the
// empty-kernel sweep first), which takes about 2 s here. How long the note took is
// printed, not checked.
TEST(SuiteLongRun, FirstInterruptIsAcknowledgedAtOnce) {
    const std::vector<std::string> args = {"--kernels", "x87a", "--regions", "detail", "--runs", "1",
                                           "--warmup", "1", "--seed", "3"};
    const std::string note = "bench-suite: stopping after this render; Ctrl-C again to stop now";
    for (const bool terminal : {true, false}) {
        SCOPED_TRACE(terminal ? "terminal" : "pipe");
        const fs::path folder = MakeTempFolder();
        int reader = -1;
        pid_t pid = -1;
        if (terminal) {
            pid = forkpty(&reader, nullptr, nullptr, nullptr);
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                std::vector<char*> argv = {const_cast<char*>(BENCH_SUITE_PATH)};
                for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
                argv.push_back(nullptr);
                execv(BENCH_SUITE_PATH, argv.data());
                _exit(127);
            }
        } else {
            int fds[2];
            ASSERT_EQ(pipe(fds), 0);
            pid = StartSuite(args, folder, fds[1]);
            close(fds[1]);
            reader = fds[0];
        }
        std::string err;
        std::chrono::steady_clock::time_point sent, acknowledged;
        bool was_sent = false, was_acknowledged = false;
        char buffer[4096];
        for (ssize_t n; (n = read(reader, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR);) {
            if (n <= 0) continue;
            err.append(buffer, static_cast<size_t>(n));
            if (!was_sent && err.find("[round 1/1] empty-kernel sweep") != std::string::npos) {
                usleep(500000);
                was_sent = true;
                sent = std::chrono::steady_clock::now();
                if (terminal) {
                    EXPECT_EQ(write(reader, "\x03", 1), 1);  // Ctrl-C typed
                } else {
                    kill(pid, SIGINT);
                }
            }
            if (was_sent && !was_acknowledged && err.find(note) != std::string::npos) {
                was_acknowledged = true;
                acknowledged = std::chrono::steady_clock::now();
            }
        }
        close(reader);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(was_sent) << err;
        ASSERT_TRUE(was_acknowledged) << err;
        std::printf("note: %s: the note came %.2f ms after the Ctrl-C\n", terminal ? "terminal" : "pipe",
                    std::chrono::duration<double, std::milli>(acknowledged - sent).count());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << err;
        const size_t at = err.find(note);
        EXPECT_EQ(CountOf(err, note), 1) << err;
        EXPECT_LT(at, err.find("[round 1/1] bench-x87a-detail: run 1/1")) << err;
        EXPECT_NE(err.find("Ctrl-C came during the last render"), std::string::npos) << err;
        if (terminal) {
            // The status line, the echoed ^C, then the note on the next line.
            const size_t line = err.rfind("\rround 1 of 1, ", at);
            ASSERT_NE(line, std::string::npos) << err;
            EXPECT_EQ(err.substr(line, at - line).find('\n'), at - line - 1) << err;
            EXPECT_EQ(err.substr(at - 4, 4), "^C\r\n") << err;
        } else {
            ASSERT_GE(at, 2u);
            EXPECT_EQ(err[at - 1], '\n') << err;  // after a whole line, not after an empty one
            EXPECT_NE(err[at - 2], '\n') << err;
        }
        fs::remove_all(folder);
    }
}

// The status line: on a terminal (a pseudo-terminal here) rewritten in place with a
// carriage return; redirected, plain lines with no control character at all.
TEST(SuiteLongRun, StatusLineOnATerminalAndInAPipe) {
    const std::vector<std::string> args = {"--kernels", "x87a", "--regions", "whole",
                                           "--runs", "2", "--warmup", "1"};
    const fs::path folder = MakeTempFolder();
    int master = -1;
    const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        std::vector<char*> argv = {const_cast<char*>(BENCH_SUITE_PATH)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(BENCH_SUITE_PATH, argv.data());
        _exit(127);
    }
    std::string terminal;
    char buffer[4096];
    for (ssize_t n; (n = read(master, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR);) {
        if (n > 0) terminal.append(buffer, static_cast<size_t>(n));
    }
    close(master);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << terminal;
    EXPECT_NE(terminal.find("\rround 1 of 2, "), std::string::npos) << terminal;
    EXPECT_NE(terminal.find("\rround 2 of 2, 100 % done, about 0 s left"), std::string::npos) << terminal;

    const int err = open((folder / "err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(err, 0);
    const pid_t piped = StartSuite(args, folder, err);
    close(err);
    waitpid(piped, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const std::string plain = ReadFile(folder / "err.txt");
    EXPECT_NE(plain.find("\nround 1 of 2, "), std::string::npos) << plain;
    for (char ch : plain) EXPECT_TRUE(ch == '\n' || (ch >= ' ' && ch <= '~')) << static_cast<int>(ch);
    fs::remove_all(folder);
}

// A time limit that leaves no room for the rounds a verdict needs: said before any timed
// run, with nothing written. Where the references alone show it (four references of about
// a second here, each render taken as a quarter of its reference at the least), before
// the warm-up.
TEST(SuiteLongRun, TimeLimitTooShortIsSaidBeforeAnyTimedRun) {
    const struct {
        const char* regions;
        const char* not_reached;  // what standard error must not show
    } cases[] = {{"whole", "[round "}, {"detail,whole", "[warm-up "}};
    for (const auto& c : cases) {
        const fs::path folder = MakeTempFolder();
        const RunResult r = RunToEnd({"--kernels", "x87a,x87b", "--regions", c.regions, "--time-limit",
                                      "1s", "--json", (folder / "r.json").string()},
                                    folder);
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_NE(r.err.find("--time-limit 1 s: too short"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("a verdict needs 5"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("no selection of kernels and regions fits it"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find(c.not_reached), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(folder / "r.json"));
        fs::remove_all(folder);
    }
}

}  // namespace
