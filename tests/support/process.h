// Child processes for tests: programs that end the process (fatal paths),
// the real game and lobby server binaries, and command-line tools.
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

struct ChildResult {
    bool exited = false;    // ended by exit(); exitCode is valid
    int exitCode = -1;      // low 8 bits, as the system reports them
    int signal = 0;         // the signal that ended it, if any
    bool timedOut = false;  // killed because it overran the timeout
    std::string out, err;   // everything it wrote on standard output and error
};

// A running child. Output goes to files in a private directory, so a chatty
// child can never block on a full pipe.
class Child {
public:
    Child() = default;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child();  // kills a child still running

    // argv[0] is the program path. extraEnv entries are "NAME=value" added to
    // (or replacing in) the current environment; "NAME=" with nothing after
    // the '=' removes NAME. workDir empty: the current directory.
    bool start(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv = {},
               const std::string& workDir = "");
    bool running();
    // Waits up to timeoutSeconds; kills (SIGKILL) and reports timedOut after.
    ChildResult wait(double timeoutSeconds);
    void signal(int sig);
    pid_t pid() const { return pid_; }
    std::string out() const;  // output so far
    std::string err() const;

private:
    pid_t pid_ = -1;
    std::string dir_;
    bool reaped_ = false;
    int status_ = 0;
};

ChildResult runChild(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv = {},
                     double timeoutSeconds = 60, const std::string& workDir = "");

// A fresh empty directory under the system's temporary folder; removed (with
// everything in it) by removeTree.
std::string makeTempDir(const std::string& prefix = "rowdrop");
void removeTree(const std::string& path);
std::string readFile(const std::string& path);
bool writeFile(const std::string& path, const std::string& bytes);
bool fileExists(const std::string& path);

// Path of this test executable's own binary.
std::string selfExecutable();
// Value of an environment variable set by the build for tests
// (ROWDROP_SOURCE_DIR, ROWDROP_RUN_DIR), or fallback.
std::string testEnv(const char* name, const std::string& fallback = "");

// Fills dir with symbolic links to what the game reads from the build's
// ready-to-run folder (pictures, font, licence text): everything there but
// the programs and the "settings" and "keybinds" files. A game started in
// dir therefore starts without saved settings.
void linkGameFiles(const std::string& dir);
// The same files, walked down into the run folder's own folders: the name
// of every file the game reads there, relative to it ("rd/splash.png"),
// sorted.
std::vector<std::string> gameDataFiles();
