/*
 * Runs child programs with their output going to files in a temporary folder, and holds the file
 * and folder helpers that tests share. Child::start forks and executes, running and wait collect
 * the exit status, and out and err read the files, both during the run and after it. Once reaped_
 * is set the pid is not signalled or waited for again, because the system may give it to another
 * process.
 */
#include "tests/support/process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "server/clock.h"

extern char** environ;

Child::~Child() {
    if (pid_ > 0 && !reaped_) {
        kill(pid_, SIGKILL);
        // Waiting after the kill leaves no zombie, and the folder is removed only after the child
        // has ended.
        waitpid(pid_, &status_, 0);
    }
    if (!dir_.empty()) removeTree(dir_);
}

bool Child::start(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv,
                  const std::string& workDir) {
    // A Child used again: end and reap the previous process, so that
    // running() and wait() answer for the new one.
    if (pid_ > 0 && !reaped_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status_, 0);
    }
    if (!dir_.empty()) removeTree(dir_);
    pid_ = -1;
    reaped_ = false;
    status_ = 0;
    dir_ = makeTempDir("child");
    std::vector<std::string> env;
    for (char** e = environ; *e; e++) env.emplace_back(*e);
    // Each setting replaces an inherited one of the same name; "A=" or a bare "A" only removes it.
    // The comparison includes the "=", so setting A leaves AB alone.
    for (const std::string& kv : extraEnv) {
        std::string name = kv.substr(0, kv.find('='));
        std::erase_if(env, [&](const std::string& e) { return e.compare(0, name.size() + 1, name + "=") == 0; });
        if (kv.size() > name.size() + 1) env.push_back(kv);
    }
    // These arrays point into argv and env, which must stay unchanged until execve. They are built
    // before the fork, so the child has little left to do but system calls.
    std::vector<char*> cargv, cenv;
    for (const std::string& a : argv) cargv.push_back(const_cast<char*>(a.c_str()));
    cargv.push_back(nullptr);
    for (const std::string& e : env) cenv.push_back(const_cast<char*>(e.c_str()));
    cenv.push_back(nullptr);
    const std::string outPath = dir_ + "/out", errPath = dir_ + "/err";

    pid_ = fork();
    if (pid_ < 0) return false;
    if (pid_ == 0) {
        int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int devnull = open("/dev/null", O_RDONLY);
        dup2(devnull, 0);
        dup2(out, 1);
        dup2(err, 2);
        if (!workDir.empty() && chdir(workDir.c_str()) != 0) _exit(126);
        // A process group of its own lets wait kill whatever the child has started along with it.
        setpgid(0, 0);
        execve(cargv[0], cargv.data(), cenv.data());
        // start has already returned true in the parent, so a program that cannot be executed
        // shows up as exit code 127, and a bad workDir as 126. _exit skips the exit handlers and
        // the buffered output inherited from the test process.
        _exit(127);
    }
    return true;
}

bool Child::running() {
    if (pid_ <= 0 || reaped_) return false;
    // waitpid returns 0 while the child runs. The status can be collected only once, so status_
    // keeps it for wait.
    if (waitpid(pid_, &status_, WNOHANG) == pid_) reaped_ = true;
    return !reaped_;
}

// Polls every 2 ms until the child ends or the time is up. The output written so far is returned
// even after a timeout.
ChildResult Child::wait(double timeoutSeconds) {
    ChildResult r;
    const double deadline = secondsNow() + timeoutSeconds;
    while (running()) {
        if (secondsNow() > deadline) {
            // The group exists only once the child has reached setpgid, so the pid itself is
            // killed as well.
            kill(-pid_, SIGKILL);
            kill(pid_, SIGKILL);
            waitpid(pid_, &status_, 0);
            reaped_ = true;
            r.timedOut = true;
            break;
        }
        usleep(2000);
    }
    if (reaped_) {
        if (WIFEXITED(status_)) {
            r.exited = true;
            r.exitCode = WEXITSTATUS(status_);
        } else if (WIFSIGNALED(status_)) {
            r.signal = WTERMSIG(status_);
        }
    }
    r.out = out();
    r.err = err();
    return r;
}

void Child::signal(int sig) {
    if (pid_ > 0 && !reaped_) kill(pid_, sig);
}

std::string Child::out() const { return dir_.empty() ? "" : readFile(dir_ + "/out"); }
std::string Child::err() const { return dir_.empty() ? "" : readFile(dir_ + "/err"); }

ChildResult runChild(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv,
                     double timeoutSeconds, const std::string& workDir) {
    Child c;
    if (!c.start(argv, extraEnv, workDir)) return {};
    return c.wait(timeoutSeconds);
}

std::string makeTempDir(const std::string& prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    // mkdtemp replaces the X's in place and so needs a writable, zero-terminated buffer.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back(0);
    if (!mkdtemp(buf.data())) return "";
    return buf.data();
}

void removeTree(const std::string& path) {
    // With an error code, a failed removal does not throw, which matters because the destructor of
    // Child calls this.
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
}

// A file that cannot be opened reads as an empty string.
std::string readFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

bool writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(f);
}

bool fileExists(const std::string& path) { return std::filesystem::exists(path); }

std::string selfExecutable() {
    std::error_code ec;
    return std::filesystem::read_symlink("/proc/self/exe", ec).string();
}

std::string testEnv(const char* name, const std::string& fallback) {
    const char* v = std::getenv(name);
    // A variable that is set but empty counts as not set.
    return v && *v ? v : fallback;
}

// What the game reads among the run folder's top-level entries: all but the
// programs and the settings files.
static bool isGameData(const std::filesystem::directory_entry& entry) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const std::string name = entry.path().filename().string();
    if (name == "settings" || name == "keybinds") return false;
    const fs::perms p = entry.status(ec).permissions();
    // Only regular files are tested for the execute bit, since folders normally carry it too.
    return !(entry.is_regular_file(ec) && (p & fs::perms::owner_exec) != fs::perms::none);
}

void linkGameFiles(const std::string& dir) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path run = testEnv("ROWDROP_RUN_DIR");
    for (const fs::directory_entry& entry : fs::directory_iterator(run, ec))
        if (isGameData(entry)) fs::create_symlink(entry.path(), fs::path(dir) / entry.path().filename(), ec);
}

std::vector<std::string> gameDataFiles() {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path run = testEnv("ROWDROP_RUN_DIR");
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(run, ec)) {
        if (!isGameData(entry)) continue;
        if (!entry.is_directory(ec)) {
            names.push_back(entry.path().filename().string());
            continue;
        }
        // Files in subfolders are listed relative to the run folder, as in "rd/coin_red.png".
        for (const fs::directory_entry& inner : fs::recursive_directory_iterator(entry.path(), ec))
            if (inner.is_regular_file(ec)) names.push_back(inner.path().lexically_relative(run).string());
    }
    // Directory iteration has no fixed order, so sorting makes the list repeatable.
    std::sort(names.begin(), names.end());
    return names;
}
